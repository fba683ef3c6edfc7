/*
 * Reads and rewrites the " [saves N]" suffix with one shared pattern anchored at the subject's
 * end.
 */
#include "SaveCounter.h"

#include <QRegularExpression>

namespace quil::bench {
namespace {

const QRegularExpression& Suffix() {
    static const QRegularExpression suffix(QStringLiteral(" \\[saves (\\d+)\\]$"));
    return suffix;
}

} // namespace

qint64 SaveCount(const QString& subject) {
    const QRegularExpressionMatch match = Suffix().match(subject);
    // A subject without the suffix counts 0; "crash [saves 7]" gives 7.
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

QString WithSaveCount(const QString& subject, qint64 count) {
    const QRegularExpressionMatch match = Suffix().match(subject);
    // Keeps the text before the match, so "crash [saves 7]" with 8 becomes "crash [saves 8]".
    const QString base = match.hasMatch() ? subject.left(match.capturedStart()) : subject;
    return base + QStringLiteral(" [saves %1]").arg(count);
}

} // namespace quil::bench
