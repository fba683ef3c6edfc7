#include "FilterText.h"

namespace quil {
namespace {

// The index of the mark that closes the quoted part opened at `open`, or -1. Inside quotes a
// doubled quote stands for itself.
qsizetype ClosingMark(const QString& text, qsizetype open) {
    const QChar mark = text[open];
    const QChar close = mark == u'[' ? QChar(u']') : mark;
    for (qsizetype j = open + 1; j < text.size(); ++j) {
        if (text[j] != close)
            continue;
        if (mark != u'[' && j + 1 < text.size() && text[j + 1] == close) {
            ++j;
            continue;
        }
        return j;
    }
    return -1;
}

// What continues a name or a number in the file engine's reading: letters, digits, "_", "$"
// and every character outside ASCII.
bool IsNamePart(QChar c) {
    const char16_t u = c.unicode();
    return u >= 0x80 || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
           (u >= u'0' && u <= u'9') || u == u'_' || u == u'$';
}

bool IsEngineSpace(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The index after a parameter name that begins at `start` (":name", "@name", "$name", "#name",
// "$a::b" and the file engine's "$name(...)", whose parentheses and quotes belong to the
// name), or -1 for one the engine refuses.
qsizetype ParameterEnd(const QString& text, qsizetype start) {
    int nameParts = 0;
    qsizetype j = start + 1;
    while (j < text.size()) {
        if (IsNamePart(text[j])) {
            ++nameParts;
            ++j;
        } else if (text[j] == u'(' && nameParts > 0) {
            do
                ++j;
            while (j < text.size() && !IsEngineSpace(text[j]) && text[j] != u')');
            return j < text.size() && text[j] == u')' ? j + 1 : -1;
        } else if (text[j] == u':' && j + 1 < text.size() && text[j + 1] == u':') {
            j += 2;
        } else {
            break;
        }
    }
    return nameParts > 0 ? j : -1;
}

} // namespace

QString SubstituteKeywords(const QString& text, qint32 loggedInId) {
    QString result = text;
    return result.replace(QStringLiteral("@loggedInId"), QString::number(loggedInId),
                          Qt::CaseSensitive);
}

bool FilterTextIsBalanced(const QString& text) {
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            i = ClosingMark(text, i);
            if (i < 0)
                return false;
        } else if (c == u'$' || c == u'@' || c == u':' || c == u'#') {
            const qsizetype end = ParameterEnd(text, i);
            if (end < 0)
                return false;
            i = end - 1;
        } else if (IsNamePart(c)) {
            // A "$" inside a name begins no parameter.
            while (i + 1 < text.size() && IsNamePart(text[i + 1]))
                ++i;
        } else if (c == u'-' && next == u'-') {
            // A line comment would swallow the parenthesis the list puts after the condition.
            return false;
        } else if (c == u'/' && next == u'*') {
            i = text.indexOf(QStringLiteral("*/"), i + 2);
            if (i < 0)
                return false;
            ++i;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

} // namespace quil
