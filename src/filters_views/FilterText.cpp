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
