#include "ServerDialect.h"

#include <QStringView>

#include <algorithm>

namespace quil::db {
namespace {

// The character classes of PostgreSQL's lexer (scan.l). Every character outside ASCII is a
// letter there, as every byte of its UTF-8 form is.
bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
// ident_cont: what continues an unquoted identifier (note the dollar sign).
bool IsIdentifierPart(char16_t c) {
    return IsLetter(c) || IsDigit(c) || c == u'$';
}
bool IsHorizontalSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\v';
}
bool IsNewline(char16_t c) {
    return c == u'\n' || c == u'\r';
}
bool IsSpace(char16_t c) {
    return IsHorizontalSpace(c) || IsNewline(c);
}
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

class Translator {
public:
    explicit Translator(const QString& sql)
        : s_(reinterpret_cast<const char16_t*>(sql.constData())), n_(sql.size()) {
        out_.reserve(n_ + n_ / 8 + 16);
    }

    QString Run() {
        qsizetype i = 0;
        while (i < n_) {
            const char16_t c = s_[i];
            if (c == u'\'')
                i = SkipString(i, false);
            else if (c == u'"')
                i = SkipDoubled(i, u'"');
            else if (c == u'-' && At(i + 1) == u'-')
                i = SkipLineComment(i);
            else if (c == u'/' && At(i + 1) == u'*')
                i = SkipBlockComment(i);
            else if (c == u'$')
                i = SkipDollar(i);
            else if (c == u'[')
                i = TranslateBracket(i);
            else if (c == u'?')
                i = TranslateParameter(i);
            else if (IsLetter(c))
                i = Word(i);
            else
                ++i;
        }
        Flush(n_);
        return out_;
    }

private:
    char16_t At(qsizetype i) const { return i < n_ ? s_[i] : u'\0'; }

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

    // '...' with '' escapes; with backslash escapes too after E, and then continued over a
    // line break by a following '...' (quotecontinue), as the server reads it.
    qsizetype SkipString(qsizetype i, bool backslashEscapes) {
        qsizetype j = i + 1;
        while (j < n_) {
            const char16_t c = s_[j];
            if (c == u'\\' && backslashEscapes) {
                j += 2;
            } else if (c == u'\'') {
                if (At(j + 1) == u'\'') {
                    j += 2;
                    continue;
                }
                ++j;
                if (!backslashEscapes)
                    return j;
                const qsizetype next = ContinuedString(j);
                if (next < 0)
                    return j;
                j = next;
            } else {
                ++j;
            }
        }
        return n_; // unterminated: the rest passes unchanged
    }

    // After the closing quote at j - 1: the position after the opening quote of a string the
    // server joins to it (white space holding a line break, -- comments allowed), or -1.
    qsizetype ContinuedString(qsizetype j) const {
        bool newline = false;
        while (j < n_) {
            const char16_t c = s_[j];
            if (IsNewline(c)) {
                newline = true;
                ++j;
            } else if (IsHorizontalSpace(c)) {
                ++j;
            } else if (c == u'-' && At(j + 1) == u'-') {
                while (j < n_ && !IsNewline(s_[j]))
                    ++j;
            } else {
                break;
            }
        }
        return newline && At(j) == u'\'' ? j + 1 : -1;
    }

    // "..." with "" escapes.
    qsizetype SkipDoubled(qsizetype i, char16_t quote) const {
        qsizetype j = i + 1;
        while (j < n_) {
            if (s_[j] == quote) {
                if (At(j + 1) != quote)
                    return j + 1;
                j += 2;
            } else {
                ++j;
            }
        }
        return n_;
    }

    qsizetype SkipLineComment(qsizetype i) const {
        qsizetype j = i + 2;
        while (j < n_ && !IsNewline(s_[j]))
            ++j;
        return j;
    }

    // The server's block comments nest.
    qsizetype SkipBlockComment(qsizetype i) const {
        int depth = 1;
        qsizetype j = i + 2;
        while (j < n_) {
            if (s_[j] == u'/' && At(j + 1) == u'*') {
                ++depth;
                j += 2;
            } else if (s_[j] == u'*' && At(j + 1) == u'/') {
                j += 2;
                if (--depth == 0)
                    return j;
            } else {
                ++j;
            }
        }
        return n_;
    }

    // At a dollar sign that begins a token: $N, a $tag$...$tag$ string or the sign alone.
    qsizetype SkipDollar(qsizetype i) const {
        qsizetype j = i + 1;
        if (IsDigit(At(j))) {
            while (IsDigit(At(j)))
                ++j;
            return j;
        }
        if (j < n_ && IsLetter(s_[j])) {
            while (j < n_ && (IsLetter(s_[j]) || IsDigit(s_[j])))
                ++j;
        }
        if (At(j) != u'$')
            return i + 1;
        const QStringView delimiter(s_ + i, j + 1 - i);
        const qsizetype close = QStringView(s_, n_).indexOf(delimiter, j + 1);
        return close < 0 ? n_ : close + delimiter.size();
    }

    // [Name] becomes "name"; an unterminated bracket passes unchanged with the rest.
    qsizetype TranslateBracket(qsizetype i) {
        const qsizetype close = QStringView(s_, n_).indexOf(u']', i + 1);
        if (close < 0)
            return n_;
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
        copied_ = close + 1;
        if (At(close + 1) == u'"')
            out_.append(u' ');
        return close + 1;
    }

    // ? and ?N become $N, numbered as SQLite numbers them.
    qsizetype TranslateParameter(qsizetype i) {
        qsizetype j = i + 1;
        while (IsDigit(At(j)))
            ++j;
        const bool spaceBefore = IsIdentifierPart(LastOut(i));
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
        if (j < n_ && IsIdentifierPart(s_[j]))
            out_.append(u' ');
        return j;
    }

    // An unquoted word: E'...' begins a string with backslash escapes, LIKE becomes ILIKE.
    qsizetype Word(qsizetype i) {
        qsizetype j = i + 1;
        while (j < n_ && IsIdentifierPart(s_[j]))
            ++j;
        const qsizetype length = j - i;
        if (length == 1 && Lower(s_[i]) == u'e' && At(j) == u'\'')
            return SkipString(j, true);
        if (length == 4 && Lower(s_[i]) == u'l' && Lower(s_[i + 1]) == u'i' &&
            Lower(s_[i + 2]) == u'k' && Lower(s_[i + 3]) == u'e' && !AfterDot(i)) {
            Flush(i);
            out_.append(s_[i] == u'l' ? u'i' : u'I');
        }
        return j;
    }

    // Whether the word at i names a column ("t.like"), where LIKE is no keyword.
    bool AfterDot(qsizetype i) const {
        while (i > 0 && IsSpace(s_[i - 1]))
            --i;
        return i > 0 && s_[i - 1] == u'.';
    }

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
