#include "Clock.h"
#include "DefectDoc.h"
#include "base/ContextTrace.h"
#include "defects/ExportQuery.h"
#include "export/ListExport.h"
#include "storage/DbErrors.h"

namespace quil {

void CDefectDoc::StartCountdown(Countdown countdown, bool on, std::optional<int> seconds) {
    keeper_.StartCountdown(countdown, on, seconds);
}

void CDefectDoc::OnCountdown(Countdown countdown) {
    if (!user_.IsLoggedIn())
        return;
    // A refresh under an open dialog could change the defect the dialog is about. A tick that
    // cannot act now acts as soon as the dialog or the work that held it off has ended.
    if (!keeper_.MayRun(countdown) ||
        (countdown == Countdown::RefreshList && keeper_.IsDialogOpen())) {
        keeper_.Defer(countdown);
        return;
    }
    if (countdown == Countdown::RefreshList) {
        keeper_.StartCountdown(Countdown::RefreshList, false);
        try {
            RefreshInBackground();
        } catch (...) {
            // However this refresh ended (the database away, say), the next one is due.
            StartCountdown(Countdown::RefreshList, true);
            throw;
        }
        StartCountdown(Countdown::RefreshList, true);
    } else if (countdown == Countdown::CloseConnection && !keeper_.IsKeptOpen() &&
               current_.Save(false)) {
        // A form greyed without a word looks like a program that hangs.
        closedForIdleness_ = keeper_.IsConnected() && current_.IsLoaded();
        CloseDatabase();
        keeper_.StartCountdown(Countdown::CloseConnection, false);
    }
}

void CDefectDoc::RefreshInBackground() {
    const bool wasConnected = keeper_.IsConnected();
    const bool closedForIdleness = closedForIdleness_;
    // The refresh is not the user's activity: it must not postpone the closing.
    const ScopedCount background = keeper_.InBackground();
    if (current_.Save(false)) {
        list_.FillFilterCombo();
        list_.FillViewCombo();
        list_.Refresh(false);
    }
    if (!wasConnected) {
        // Closed again only with the whole list read.
        list_.FinishLoading();
        // The form keeps saying why it is greyed while it shows a defect, also one the
        // refresh made current.
        closedForIdleness_ = closedForIdleness && list_.Model().RowOf(current_.Id()) >= 0;
        CloseDatabase();
    }
}

void CDefectDoc::ReopenAfterIdleClose() {
    if (!user_.IsLoggedIn())
        return;
    ContextGuard context("reopening the database");
    // Still greyed for idleness when the database cannot be reached: the next click tries again.
    GetConnection();
    closedForIdleness_ = false;
    current_.Reload();
    // The status bar said why the form was greyed; now it counts the list again.
    list_.UpdateCountText();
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
    if (!unread_.Test(GetConnection(), user_.Id()))
        return false;
    frame_.NewEntries(settings_.User().NotifyOfChanges != 0);
    return true;
}

void CDefectDoc::ExportList(const QString& path, const ExportProgress& progress) {
    ContextGuard context("exporting list to file");
    list_.Refresh();
    // The progress shown while writing lets timers run; the connection stays as it is.
    const ScopedCount busy = keeper_.Busy();
    const ScopedCount keepOpen = keeper_.KeepOpen();
    const ListWhere where = list_.CurrentWhere();
    // Unlike the list, the export has no fallback: an invalid filter fails it.
    CHResult valid = where.valid ? hr::Ok : db::RefuseCondition(db::UnbalancedReason());
    valid.Check();
    WriteListExport(GetConnection(), ExportQueryText(where), where.condition, path, progress,
                    where.params);
}

} // namespace quil
