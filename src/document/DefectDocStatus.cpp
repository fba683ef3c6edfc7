#include "DefectDoc.h"

#include "Clock.h"
#include "defects/HistoryLog.h"
#include "storage/AutomationDate.h"

namespace quil {
namespace {

// Entering this status stamps the defect's closed date.
constexpr qint32 kClosedStatus = 10;

} // namespace

void CDefectDoc::ApplyStatusChange(qint32 newStatus, const QString& comment) {
    const double now = clock_.NowDate();
    // The entry comes first: a history that is full refuses it and the status stays.
    AddHistoryEntry(record_, newStatus, comment, lookups_, loggedInId_,
                    FromAutomationDate(now).date());
    record_.StatusID = newStatus;
    record_.Closed = newStatus == kClosedStatus ? now : DefectRecord::EmptyDate;
}

double CDefectDoc::NowDate() const {
    return clock_.NowDate();
}

} // namespace quil
