#pragma once

#include "DefectRecord.h"
#include "LookupLists.h"

#include <QDate>
#include <QString>
#include <vector>

namespace quil {

// Appends "date\tstatus (user)\tcomment\n" to the defect's history: the date in the locale's
// short form, "???" for a status or user that no list entry carries. A history that would not
// fit its 8000-character buffer stays as it was and the function returns false.
bool TryAddHistoryEntry(DefectRecord& record, qint32 statusId, const QString& comment,
                        const LookupLists& lists, qint32 loggedInId, const QDate& today);
// The same where the entry must fit: a full history fails with an assertion.
void AddHistoryEntry(DefectRecord& record, qint32 statusId, const QString& comment,
                     const LookupLists& lists, qint32 loggedInId, const QDate& today);
// Why an entry was not added to a full history.
QString HistoryFullText();

// The "(user)" part of one history entry, as the history page colours it.
struct HistoryUserPart {
    int start;
    int length;
};

// Finds the user part of every entry: between the two tabs of an entry, from the last "("
// before the second tab up to it, when the text before that tab ends in ")".
std::vector<HistoryUserPart> FindHistoryUserParts(const QString& history);

} // namespace quil
