/*
 * Builds one line per history entry and appends it to a defect's history text when the text still
 * fits its buffer, and finds the "(user)" spans in such a text again. The entry shape
 * "date\tstatus (user)\tcomment\n" links both halves: TryAddHistoryEntry writes it, with names
 * resolved through the lookup lists, and FindHistoryUserParts walks a history by its tabs and
 * newlines. AddHistoryEntry is the same append, where a refusal raises an assertion with the text
 * HistoryFullText also returns.
 */
#include "HistoryLog.h"

#include "base/Check.h"
#include "base/ContextTrace.h"

#include <QLocale>

namespace quil {
namespace {

// The history shares the size of the other long texts: the characters and a terminating zero.
constexpr qsizetype kHistoryBuffer = limits::kLongText + 1;

} // namespace

namespace {
const char* const kHistoryFull = "History buffer too small to store comment information. Create "
                                 "a new database entry instead.";
} // namespace

bool TryAddHistoryEntry(DefectRecord& record, qint32 statusId, const QString& comment,
                        const LookupLists& lists, qint32 loggedInId, const QDate& today) {
    const StatusEntry* status = FindStatus(lists, statusId);
    const StakeholderEntry* user = FindStakeholder(lists, loggedInId);
    const QString unknown = QStringLiteral("???");
    // One pass over the pattern, so that a "%1" typed into the comment stays as it is.
    const QString entry =
        QStringLiteral("%1\t%2 (%3)\t%4\n")
            .arg(QLocale().toString(today, QLocale::ShortFormat), status ? status->name : unknown,
                 user ? StakeholderDisplayName(*user) : unknown, comment);
    // The extra one keeps room for the terminating zero, so an entry is refused when it would fill
    // the buffer exactly. For example, with a buffer of 10, a history of 5 characters and an entry
    // of 4: 5 + 4 + 1 = 10 is not below 10, so the history stays as it was.
    if (record.History.length() + entry.length() + 1 >= kHistoryBuffer)
        return false;
    record.History += entry;
    // A history read as null now has a value to store.
    if (record.State(DefectField::History) == FieldState::Null)
        record.State(DefectField::History) = FieldState::Present;
    return true;
}

void AddHistoryEntry(DefectRecord& record, qint32 statusId, const QString& comment,
                     const LookupLists& lists, qint32 loggedInId, const QDate& today) {
    // While the guard lives, the assertion below is reported under this description of what was
    // being done.
    ContextGuard context("add a history entry to a defect");
    check::assertion(TryAddHistoryEntry(record, statusId, comment, lists, loggedInId, today),
                     kHistoryFull);
}

QString HistoryFullText() {
    return QString::fromLatin1(kHistoryFull);
}

std::vector<HistoryUserPart> FindHistoryUserParts(const QString& history) {
    std::vector<HistoryUserPart> parts;
    qsizetype position = 0;
    for (;;) {
        // Each pass reads one entry: the first tab ends the date, the second starts the comment.
        const qsizetype afterDate = history.indexOf(QLatin1Char('\t'), position);
        if (afterDate < 0)
            break;
        const qsizetype beforeComment = history.indexOf(QLatin1Char('\t'), afterDate + 1);
        if (beforeComment < 0)
            break;
        // The backward search stops at the first tab, so the "(" must lie in the status-and-user
        // field. Because it walks back from the ")", a status such as "Wait (QA)" still yields
        // only the last group: in "Wait (QA) (ann)" the span found is "(ann)".
        if (beforeComment > 0 && history[beforeComment - 1] == QLatin1Char(')')) {
            for (qsizetype open = beforeComment - 1; open >= 0; --open) {
                if (history[open] == QLatin1Char('\t'))
                    break;
                if (history[open] == QLatin1Char('(')) {
                    // The length counts both parentheses. For "d\tOpen (ann)\tx\n" the second tab
                    // is at 12 and the "(" at 7, giving start 7 and length 5, which is "(ann)".
                    parts.push_back({int(open), int(beforeComment - open)});
                    break;
                }
            }
        }
        // The next search starts after this newline, so a tab inside the comment is never taken
        // for a field separator.
        const qsizetype lineEnd = history.indexOf(QLatin1Char('\n'), beforeComment + 1);
        // A last entry with no newline still had its user part recorded above; only the scan ends
        // here.
        if (lineEnd < 0)
            break;
        position = lineEnd + 1;
    }
    return parts;
}

} // namespace quil
