#include "ServerLexer.h"

namespace quil::db {

ServerLexer::Token ServerLexer::At(qsizetype i) const {
    const char16_t c = s_[i].unicode();
    if (c == u'\'')
        return String(i, i, false);
    if (c == u'"')
        return Doubled(i);
    if (c == u'-' && CharAt(i + 1) == u'-')
        return LineComment(i);
    if (c == u'/' && CharAt(i + 1) == u'*')
        return BlockComment(i);
    if (c == u'$')
        return Dollar(i);
    if (c == u'[')
        return Bracket(i);
    if (c == u'?')
        return Placeholder(i);
    if (IsLetter(c))
        return Word(i);
    return {Kind::Other, i, i + 1};
}

// '...' with '' escapes from the quote at `quote`; with backslash escapes too after E, and
// then continued over a line break by a following '...' (quotecontinue), as the server reads
// it.
ServerLexer::Token ServerLexer::String(qsizetype i, qsizetype quote, bool backslashEscapes) const {
    const Kind kind = backslashEscapes ? Kind::EscapeString : Kind::String;
    const qsizetype n = s_.size();
    qsizetype j = quote + 1;
    while (j < n) {
        const char16_t c = s_[j].unicode();
        if (c == u'\\' && backslashEscapes) {
            j += 2;
        } else if (c == u'\'') {
            if (CharAt(j + 1) == u'\'') {
                j += 2;
                continue;
            }
            ++j;
            if (!backslashEscapes)
                return {kind, i, j};
            const qsizetype next = ContinuedString(j);
            if (next < 0)
                return {kind, i, j};
            j = next;
        } else {
            ++j;
        }
    }
    return {kind, i, n, false};
}

// After the closing quote at j - 1: the position after the opening quote of a string the
// server joins to it (white space holding a line break, -- comments allowed), or -1.
qsizetype ServerLexer::ContinuedString(qsizetype j) const {
    const qsizetype n = s_.size();
    bool newline = false;
    while (j < n) {
        const char16_t c = s_[j].unicode();
        if (IsNewline(c)) {
            newline = true;
            ++j;
        } else if (IsHorizontalSpace(c)) {
            ++j;
        } else if (c == u'-' && CharAt(j + 1) == u'-') {
            j = LineComment(j).end;
        } else {
            break;
        }
    }
    return newline && CharAt(j) == u'\'' ? j + 1 : -1;
}

// "..." with "" escapes.
ServerLexer::Token ServerLexer::Doubled(qsizetype i) const {
    const qsizetype n = s_.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (s_[j] == u'"') {
            if (CharAt(j + 1) != u'"')
                return {Kind::QuotedName, i, j + 1};
            j += 2;
        } else {
            ++j;
        }
    }
    return {Kind::QuotedName, i, n, false};
}

ServerLexer::Token ServerLexer::LineComment(qsizetype i) const {
    qsizetype j = i + 2;
    while (j < s_.size() && !IsNewline(s_[j].unicode()))
        ++j;
    return {Kind::LineComment, i, j};
}

// The server's block comments nest.
ServerLexer::Token ServerLexer::BlockComment(qsizetype i) const {
    const qsizetype n = s_.size();
    int depth = 1;
    qsizetype j = i + 2;
    while (j < n) {
        if (s_[j] == u'/' && CharAt(j + 1) == u'*') {
            ++depth;
            j += 2;
        } else if (s_[j] == u'*' && CharAt(j + 1) == u'/') {
            j += 2;
            if (--depth == 0)
                return {Kind::BlockComment, i, j};
        } else {
            ++j;
        }
    }
    return {Kind::BlockComment, i, n, false};
}

// At a dollar sign that begins a token: $N, a $tag$...$tag$ string or the sign alone.
ServerLexer::Token ServerLexer::Dollar(qsizetype i) const {
    const qsizetype n = s_.size();
    qsizetype j = i + 1;
    if (IsDigit(CharAt(j))) {
        while (IsDigit(CharAt(j)))
            ++j;
        return {Kind::ServerParameter, i, j};
    }
    if (j < n && IsLetter(s_[j].unicode())) {
        while (j < n && (IsLetter(s_[j].unicode()) || IsDigit(s_[j].unicode())))
            ++j;
    }
    if (CharAt(j) != u'$')
        return {Kind::Other, i, i + 1};
    const QStringView delimiter = s_.mid(i, j + 1 - i);
    const qsizetype close = s_.indexOf(delimiter, j + 1);
    if (close < 0)
        return {Kind::DollarString, i, n, false};
    return {Kind::DollarString, i, close + delimiter.size()};
}

ServerLexer::Token ServerLexer::Bracket(qsizetype i) const {
    const qsizetype close = s_.indexOf(u']', i + 1);
    if (close < 0)
        return {Kind::BracketName, i, s_.size(), false};
    return {Kind::BracketName, i, close + 1};
}

ServerLexer::Token ServerLexer::Placeholder(qsizetype i) const {
    qsizetype j = i + 1;
    while (IsDigit(CharAt(j)))
        ++j;
    return {Kind::Placeholder, i, j};
}

// An unquoted word; E'...' begins a string with backslash escapes.
ServerLexer::Token ServerLexer::Word(qsizetype i) const {
    qsizetype j = i + 1;
    while (j < s_.size() && IsIdentifierPart(s_[j].unicode()))
        ++j;
    if (j == i + 1 && Lower(s_[i].unicode()) == u'e' && CharAt(j) == u'\'')
        return String(i, j, true);
    return {Kind::Word, i, j};
}

} // namespace quil::db
