#include "ServerDialect.h"

#include "ServerLexer.h"

#include <QStringView>

#include <algorithm>

namespace quil::db {
namespace {

class Translator {
public:
    explicit Translator(const QString& sql)
        : lexer_(sql), s_(reinterpret_cast<const char16_t*>(sql.constData())), n_(sql.size()) {
        out_.reserve(n_ + n_ / 8 + 16);
    }

    QString Run() {
        qsizetype i = 0;
        while (i < n_) {
            const ServerLexer::Token token = lexer_.At(i);
            switch (token.kind) {
            case ServerLexer::Kind::BracketName:
                // An unterminated bracket passes unchanged with the rest.
                if (token.closed)
                    TranslateBracket(token);
                break;
            case ServerLexer::Kind::Placeholder:
                TranslateParameter(token);
                break;
            case ServerLexer::Kind::Word:
                TranslateLike(token);
                break;
            default:
                break;
            }
            i = token.end;
        }
        Flush(n_);
        return out_;
    }

private:
    // Copies the input up to `end` that has not been copied yet.
    void Flush(qsizetype end) {
        if (end > copied_)
            out_.append(QStringView(s_ + copied_, end - copied_));
        copied_ = end;
    }

    // The last character of the output as it will be, the input not yet copied included.
    char16_t LastOut(qsizetype i) const {
        if (i > copied_)
            return s_[i - 1];
        return out_.isEmpty() ? u'\0' : char16_t(out_.back().unicode());
    }

    // [Name] becomes "name".
    void TranslateBracket(const ServerLexer::Token& token) {
        const qsizetype i = token.begin;
        const qsizetype close = token.end - 1;
        const bool spaceBefore = LastOut(i) == u'"' || LastOut(i) == u'&';
        Flush(i);
        if (spaceBefore)
            out_.append(u' ');
        out_.append(u'"');
        const QString name = QStringView(s_ + i + 1, close - i - 1).toString().toLower();
        for (const QChar c : name) {
            out_.append(c);
            if (c == u'"')
                out_.append(c);
        }
        out_.append(u'"');
        copied_ = token.end;
        if (token.end < n_ && s_[token.end] == u'"')
            out_.append(u' ');
    }

    // ? and ?N become $N, numbered as SQLite numbers them.
    void TranslateParameter(const ServerLexer::Token& token) {
        const qsizetype i = token.begin;
        const qsizetype j = token.end;
        const bool spaceBefore = ServerLexer::IsIdentifierPart(LastOut(i));
        Flush(i);
        if (spaceBefore)
            out_.append(u' ');
        out_.append(u'$');
        const qsizetype digits = j - i - 1;
        if (digits == 0) {
            out_.append(QString::number(++largest_));
        } else if (digits <= 9) {
            const qint64 number = QStringView(s_ + i + 1, digits).toLongLong();
            largest_ = std::max(largest_, number);
            out_.append(QString::number(number));
        } else {
            out_.append(QStringView(s_ + i + 1, digits)); // out of range: the server says so
        }
        copied_ = j;
        if (j < n_ && ServerLexer::IsIdentifierPart(s_[j]))
            out_.append(u' ');
    }

    // The keyword LIKE becomes ILIKE.
    void TranslateLike(const ServerLexer::Token& token) {
        const qsizetype i = token.begin;
        if (token.end - i != 4 || ServerLexer::Lower(s_[i]) != u'l' ||
            ServerLexer::Lower(s_[i + 1]) != u'i' || ServerLexer::Lower(s_[i + 2]) != u'k' ||
            ServerLexer::Lower(s_[i + 3]) != u'e' || AfterDot(i))
            return;
        Flush(i);
        out_.append(s_[i] == u'l' ? u'i' : u'I');
    }

    // Whether the word at i names a column ("t.like"), where LIKE is no keyword.
    bool AfterDot(qsizetype i) const {
        while (i > 0 && ServerLexer::IsSpace(s_[i - 1]))
            --i;
        return i > 0 && s_[i - 1] == u'.';
    }

    ServerLexer lexer_;
    const char16_t* s_;
    qsizetype n_;
    qsizetype copied_ = 0;
    qint64 largest_ = 0;
    QString out_;
};

} // namespace

QString TranslateForServer(const QString& sql) {
    return Translator(sql).Run();
}

} // namespace quil::db
