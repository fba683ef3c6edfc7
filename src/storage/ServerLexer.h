#pragma once

#include <QString>
#include <QStringView>

namespace quil::db {

// How the server's lexer reads a statement text written in the file engine's dialect: which
// token begins at a position and where it ends. Literals, quoted names and comments are found
// as PostgreSQL finds them ('...' with '' escapes, E'...' with backslash escapes and its
// continuation over a line break, $tag$...$tag$, "...", -- and nested /* */), assuming
// standard_conforming_strings = on. Bracketed names ("[To]") are the file engine's: the
// translation makes quoted names of them before the server reads the text.
class ServerLexer {
public:
    enum class Kind {
        String,          // '...', also after a prefix such as B, X, N or U&
        EscapeString,    // E'...' (from the E)
        QuotedName,      // "..."
        BracketName,     // [...]
        LineComment,     // -- up to the line break
        BlockComment,    // /* ... */, nested
        DollarString,    // $tag$...$tag$
        ServerParameter, // $1
        Placeholder,     // ? or ?N, the file engine's parameter
        Word,            // an unquoted name or keyword
        Other,           // one character of anything else
    };
    struct Token {
        Kind kind = Kind::Other;
        qsizetype begin = 0;
        qsizetype end = 0;  // one past the token
        bool closed = true; // false for a literal, name or comment left open: it ends the text
    };

    explicit ServerLexer(QStringView text) : s_(text) {}
    // The token that begins at `i` (< the text's size).
    Token At(qsizetype i) const;
    QStringView Text() const { return s_; }

    // The character classes of the server's lexer. Every character outside ASCII is a letter
    // there, as every byte of its UTF-8 form is.
    static bool IsLetter(char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
    }
    static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    // What continues an unquoted name (note the dollar sign).
    static bool IsIdentifierPart(char16_t c) { return IsLetter(c) || IsDigit(c) || c == u'$'; }
    static bool IsHorizontalSpace(char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\f' || c == u'\v';
    }
    static bool IsNewline(char16_t c) { return c == u'\n' || c == u'\r'; }
    static bool IsSpace(char16_t c) { return IsHorizontalSpace(c) || IsNewline(c); }
    static char16_t Lower(char16_t c) {
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }

private:
    char16_t CharAt(qsizetype i) const { return i < s_.size() ? s_[i].unicode() : u'\0'; }
    Token String(qsizetype i, qsizetype quote, bool backslashEscapes) const;
    qsizetype ContinuedString(qsizetype j) const;
    Token Doubled(qsizetype i) const;
    Token LineComment(qsizetype i) const;
    Token BlockComment(qsizetype i) const;
    Token Dollar(qsizetype i) const;
    Token Bracket(qsizetype i) const;
    Token Placeholder(qsizetype i) const;
    Token Word(qsizetype i) const;

    QStringView s_;
};

} // namespace quil::db
