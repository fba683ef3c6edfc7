#include "DbReports.h"

#include "Result.h"
#include "app/Messages.h"
#include "app/UserPrompt.h"

namespace quil {

int ReportDbError(HRESULT result) {
    if (Succeeded(result))
        return answer::Ok;
    const bool changedByOther = result == hr::RowChangedByOtherUser;
    const QString text =
        FormatMessage(changedByOther ? 126 : 127, static_cast<unsigned long>(unsigned(result)));
    return Prompt().MessageBox(text, changedByOther ? mb::OkCancel : mb::Ok);
}

bool RunInTransaction(const std::function<bool(db::Session&)>& operation, db::Session& session,
                      bool useTransaction, int retrySeconds) {
    constexpr int kMaxAttempts = 8;
    WaitCursor waitCursor;
    bool succeeded = false;
    for (int attempt = 1; !succeeded && attempt <= kMaxAttempts; ++attempt) {
        if (attempt > 1) {
            RetryRequest request;
            request.countdownSeconds = retrySeconds;
            request.icon = RetryIcon::Information;
            request.ownerFlashCount = 0;
            request.hideWithOwner = true;
            request.ownedByMainWindow = Prompt().HasMainWindow();
            waitCursor.Suspend();
            if (Prompt().RetryDialog(request) == answer::Cancel)
                return false;
            waitCursor.Restore();
        }
        bool started = false;
        try {
            if (useTransaction) {
                CHResult begun = session.BeginTransaction();
                begun.Check();
                started = true;
            }
            const bool done = operation(session);
            if (!useTransaction) {
                succeeded = done;
            } else {
                started = false;
                const HRESULT ended = done ? session.Commit() : session.Abort();
                // A commit that failed leaves the transaction open; the next attempt starts anew.
                if (Failed(ended) && session.InTransaction())
                    session.Abort();
                succeeded = Succeeded(ended);
            }
        } catch (CHResult& failure) {
            failure.MarkHandled();
            if (started)
                session.Abort();
        }
    }
    return succeeded;
}

} // namespace quil
