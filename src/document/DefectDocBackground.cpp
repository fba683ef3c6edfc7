#include "Clock.h"
#include "DefectDoc.h"
#include "base/ContextTrace.h"
#include "defects/ExportQuery.h"
#include "export/ListExport.h"
#include "storage/SqliteSupport.h"

namespace quil {

void CDefectDoc::StartCountdown(int countdown, bool on, std::optional<int> seconds) {
    countdowns_.SetMinutes(settings_.AutoCloseDB, settings_.AutoRefreshList);
    countdowns_.Start(countdown, on, seconds);
}

void CDefectDoc::TouchCountdown(int countdown) {
    countdowns_.Touch(countdown);
}

void CDefectDoc::OnCountdown(int countdown) {
    if (!loggedIn_ || busy_ > 0 || countdowns_.IsSuspended(countdown))
        return;
    if (countdown == 2) {
        countdowns_.Start(2, false, std::nullopt);
        const bool wasConnected = connection_.IsConnected();
        const bool closedForIdleness = closedForIdleness_;
        {
            // The refresh is not the user's activity: it must not postpone the closing.
            CounterGuard background(useCount);
            if (SaveRecord(false)) {
                FillFilterCombo();
                FillViewCombo();
                RefreshList(false);
            }
            if (!wasConnected) {
                // The form keeps saying why it is greyed while it shows a defect, also one
                // the refresh made current.
                closedForIdleness_ = closedForIdleness && model_.RowOf(currentDefectId_) >= 0;
                CloseDatabase();
            }
        }
        StartCountdown(2, true);
    } else if (countdown == 1 && keepOpenCount == 0 && SaveRecord(false)) {
        // A form greyed without a word looks like a program that hangs.
        closedForIdleness_ = connection_.IsConnected() && recordLoaded_;
        CloseDatabase();
        countdowns_.Start(1, false, std::nullopt);
    }
}

void CDefectDoc::ReopenAfterIdleClose() {
    if (!loggedIn_)
        return;
    ContextGuard context("reopening the database");
    closedForIdleness_ = false;
    GetConnection();
    ReloadCurrentRecord();
    // The status bar said why the form was greyed; now it counts the list again.
    UpdateCountText();
}

QString CDefectDoc::IdleCloseText(int minutes) {
    return minutes == 1
               ? QStringLiteral("The connection to the database was closed after 1 minute "
                                "without use.")
               : QStringLiteral("The connection to the database was closed after %1 minutes "
                                "without use.")
                     .arg(minutes);
}

bool CDefectDoc::TestForNewUnreadEntries() {
    if (!unread_.Test(GetConnection(), loggedInId_))
        return false;
    frame_.NewEntries(settings_.NotifyOfChanges != 0);
    return true;
}

void CDefectDoc::ExportList(const QString& path, const ExportProgress& progress) {
    ContextGuard context("exporting list to file");
    RefreshList();
    // The progress shown while writing lets timers run; the connection stays as it is.
    CounterGuard busy(busy_);
    CounterGuard keepOpen(keepOpenCount);
    const ListWhere where = CurrentListWhere();
    // Unlike the list, the export has no fallback: an invalid filter fails it.
    CHResult valid = where.valid ? hr::Ok
                                 : db::FailWithText(hr::CommandTextError,
                                                    QStringLiteral("the parentheses of the filter "
                                                                   "do not balance"));
    valid.Check();
    WriteListExport(GetConnection(), ExportQueryText(where), path, progress);
}

} // namespace quil
