/*
 * Builds the subject and body of defect notification mails from a DefectRecord and the
 * LookupLists, and turns recipient texts into address lists. The body expands a template's %name%
 * tokens into column texts by walking its UTF-8 bytes. Splitting and joining addresses both go
 * through MailAddressSet, so they share one way of separating and deduplicating.
 */
#include "MailComposition.h"

#include "base/MessageIds.h"
#include "base/Messages.h"
#include "defects/DefectColumns.h"
#include "defects/DefectRecord.h"
#include "defects/LookupLists.h"

#include <QRegularExpression>
#include <optional>

namespace quil {

namespace {

const QString kCommentSeparator = QStringLiteral("\n\n") + QString(60, QLatin1Char('-')) + "\n";

QByteArray ErrorMarker(const QByteArray& name) {
    return "[ERROR: token %" + name + "% is invalid]";
}

// Without a homepage of the team's own the footer names no address: one on the sender's
// computer would mean nothing to the readers.
QString Footer(const QString& homepage) {
    const QString footer =
        FormatText(QStringLiteral("\n\n%s\nthis message was generated automatically by\n'%s'"),
                   QString(43, QLatin1Char('-')), MessageText(msg::ApplicationTitle));
    return homepage.isEmpty() ? footer : footer + QStringLiteral(" - ") + homepage;
}

// The column whose name equals the token's, ignoring case; nothing for an unknown name.
std::optional<int> TokenColumn(const QByteArray& name) {
    for (int column = 0; column < kColumnCount; ++column) {
        // Compares UTF-8 bytes case-insensitively and returns the first matching column; each
        // token costs a pass over all kColumnCount names.
        if (ColumnName(column)->toUtf8().compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return std::nullopt;
}

} // namespace

QString ComposeMailSubject(const DefectRecord& record, const LookupLists& lists) {
    const StatusEntry* status = FindStatus(lists, record.StatusID);
    // The id fills %1 first; status and subject go into %2 and %3 in one call, so a status name
    // containing "%3" is not replaced by the subject.
    return QStringLiteral("[Quillon] %1:%2 '%3'")
        .arg(record.Defect_ID)
        .arg(status ? status->name : QString(), record.Subject);
}

QString ComposeMailBody(const QString& comment, const QString& mailTemplate,
                        const DefectRecord& record, const LookupLists& lists,
                        const QString& homepage) {
    QByteArray body;
    if (!comment.isEmpty())
        body = comment.toUtf8() + kCommentSeparator.toUtf8();
    // "%" is one byte in UTF-8 and never part of another character, so the walk over bytes
    // sees the same tokens as one over characters.
    const QByteArray walked = mailTemplate.toUtf8();
    qsizetype at = 0;
    while (at < walked.size()) {
        // Bytes are copied one at a time; a multi-byte character is split across steps and
        // rejoined by fromUtf8 at the end.
        if (walked[at] != '%') {
            body += walked[at++];
            continue;
        }
        // Tested before the search for a closing "%", so "100%%" gives "100%" and "%%" is never
        // read as an empty token.
        if (at + 1 < walked.size() && walked[at + 1] == '%') {
            body += '%';
            at += 2;
            continue;
        }
        const qsizetype closing = walked.indexOf('%', at + 1);
        // A "%" without a partner, including one at the template's very end, writes the marker
        // with an empty name and drops the rest of the template; the footer still follows.
        if (closing < 0) {
            body += ErrorMarker(QByteArray());
            break;
        }
        const QByteArray name = walked.mid(at + 1, closing - at - 1);
        const std::optional<int> column = TokenColumn(name);
        if (!column) {
            body += ErrorMarker(name);
            break;
        }
        body += ColumnText(record, *column, -1, lists).toUtf8();
        at = closing + 1;
    }
    return QString::fromUtf8(body) + Footer(homepage);
}

MailRecipients ResolveMailRecipients(const DefectRecord& record, const LookupLists& lists,
                                     const QString& explicitRecipients) {
    if (!explicitRecipients.isEmpty())
        return {explicitRecipients};
    const StakeholderEntry* addressee = FindStakeholder(lists, record.ToID);
    // Only an id without a stakeholder entry sets addresseeMissing; a stakeholder with an empty
    // address yields nobody, which is no error.
    if (!addressee)
        return {QString(), true};
    return {addressee->email};
}

QStringList MailAddressSet(const QString& addresses) {
    static const QRegularExpression separators(QStringLiteral("[ ,;]"));
    QStringList set;
    // Duplicates compare case-insensitively and the first spelling stays: "a, A;;b" gives "a" and
    // "b".
    for (const QString& piece : addresses.split(separators, Qt::SkipEmptyParts))
        if (!set.contains(piece, Qt::CaseInsensitive))
            set.append(piece);
    return set;
}

std::vector<MailRecipient> SplitMailRecipients(const QString& addresses,
                                               RecipientClass recipientClass) {
    std::vector<MailRecipient> recipients;
    for (const QString& address : MailAddressSet(addresses))
        recipients.push_back({recipientClass, address, QStringLiteral("SMTP:") + address});
    return recipients;
}

QString JoinToolRecipients(const QString& addresses) {
    return MailAddressSet(addresses).join(QLatin1Char(','));
}

QString NormalizeLineEnds(const QString& text, const QString& lineEnd) {
    QString normalized = text;
    // The pairs go first, since replacing lone "\r" before them would make each pair two line
    // ends: "a\r\nb\rc\n" with "\r\n" becomes "a\r\nb\r\nc\r\n".
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (lineEnd != QStringLiteral("\n"))
        normalized.replace(QLatin1Char('\n'), lineEnd);
    return normalized;
}

} // namespace quil
