#include "ServerCondition.h"

#include "ServerLexer.h"
#include "UserCondition.h"

#include <QSet>
#include <QStringList>

namespace quil::db {
namespace {

using Kind = ServerLexer::Kind;

// Keywords of the server's grammar that may stand before a parenthesis without calling a
// function. None of them can name a function there.
bool IsGrammarKeyword(const QString& word) {
    static const QSet<QString> keywords = [] {
        const QStringList words =
            QStringLiteral("all and any as between by case cast char character decimal distinct "
                           "else escape except exists from having ilike in intersect join like "
                           "limit not numeric offset on or select some then union using values "
                           "varchar when where")
                .split(QLatin1Char(' '));
        return QSet<QString>(words.begin(), words.end());
    }();
    return keywords.contains(word);
}

QString AsciiLower(QStringView text) {
    QString lower;
    lower.reserve(text.size());
    for (const QChar c : text)
        lower += QChar(ServerLexer::Lower(c.unicode()));
    return lower;
}

// The names read since the last token that can end a call's name, as the server will see them.
struct Callee {
    QString name;          // empty: what came last cannot be called
    bool quoted = false;   // its case counts
    QString qualifiedName; // the schema and name, when a dot came before it
};

class ConditionReader {
public:
    explicit ConditionReader(const QString& text) : lexer_(text) {}

    HRESULT Run() {
        const QStringView text = lexer_.Text();
        for (qsizetype i = 0; i < text.size();) {
            const ServerLexer::Token token = lexer_.At(i);
            i = token.end;
            if (!token.closed)
                return RefuseCondition(UnbalancedReason());
            if (const HRESULT read = Read(token, text.mid(token.begin, token.end - token.begin));
                Failed(read))
                return read;
        }
        return depth_ == 0 ? hr::Ok : RefuseCondition(UnbalancedReason());
    }

private:
    HRESULT Read(const ServerLexer::Token& token, QStringView text) {
        switch (token.kind) {
        case Kind::EscapeString:
            return RefuseCondition(QStringLiteral("a filter on a database server may not hold a "
                                                  "string with backslash escapes (E'...')"));
        case Kind::DollarString:
            return RefuseCondition(QStringLiteral(
                "a filter on a database server may not hold a dollar-quoted string ($$...$$)"));
        case Kind::LineComment:
            // It would swallow the parenthesis the program puts after the condition.
            return RefuseCondition(UnbalancedReason());
        case Kind::BlockComment:
            return hr::Ok; // between a name and its parenthesis it changes nothing
        case Kind::QuotedName:
            Name(text.mid(1, text.size() - 2)
                     .toString()
                     .replace(QStringLiteral("\"\""), QStringLiteral("\"")),
                 true);
            return hr::Ok;
        case Kind::BracketName:
            // The translation makes a quoted lower-case name of it.
            Name(text.mid(1, text.size() - 2).toString().toLower(), true);
            return hr::Ok;
        case Kind::Word:
            return Word(AsciiLower(text));
        case Kind::Other:
            return Other(text.front());
        default:
            Forget();
            return hr::Ok;
        }
    }

    HRESULT Word(const QString& word) {
        if (word == QLatin1String("recursive"))
            return RefuseCondition(RecursionReason());
        // After a dot a keyword is a name too ("pg_catalog.char").
        if (IsGrammarKeyword(word) && !afterDot_)
            Forget();
        else
            Name(word, false);
        return hr::Ok;
    }

    HRESULT Other(QChar c) {
        if (ServerLexer::IsSpace(c.unicode()))
            return hr::Ok;
        if (c == u'.') {
            qualifier_ = callee_.name.isEmpty() ? QStringLiteral("?") : callee_.name;
            callee_ = {};
            afterDot_ = true;
            return hr::Ok;
        }
        if (c == u'(') {
            if (const HRESULT called = Call(); Failed(called))
                return called;
            ++depth_;
        } else if (c == u')' && --depth_ < 0) {
            return RefuseCondition(UnbalancedReason());
        }
        Forget();
        return hr::Ok;
    }

    // A parenthesis after a name: a call of the function by that name.
    HRESULT Call() const {
        if (callee_.name.isEmpty())
            return hr::Ok;
        if (!callee_.qualifiedName.isEmpty())
            return RefuseCondition(ForbiddenFunctionReason(callee_.qualifiedName));
        const bool allowed = callee_.quoted ? ConditionFunctions().contains(callee_.name)
                                            : ConditionMayCall(callee_.name);
        return allowed ? hr::Ok : RefuseCondition(ForbiddenFunctionReason(callee_.name));
    }

    void Name(const QString& name, bool quoted) {
        callee_ = {name, quoted, afterDot_ ? qualifier_ + QLatin1Char('.') + name : QString()};
        afterDot_ = false;
    }

    void Forget() {
        callee_ = {};
        afterDot_ = false;
    }

    ServerLexer lexer_;
    int depth_ = 0;
    Callee callee_;
    QString qualifier_;
    bool afterDot_ = false;
};

} // namespace

HRESULT CheckServerCondition(const QString& condition) {
    return ConditionReader(condition).Run();
}

} // namespace quil::db
