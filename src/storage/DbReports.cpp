#include "DbReports.h"

#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"

namespace quil {
namespace {

// Rolls back a transaction that was begun and not committed when the scope ends.
class TransactionScope {
public:
    explicit TransactionScope(db::Session& session) : session_(session) {}
    ~TransactionScope() {
        if (open_)
            session_.Abort();
    }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    void Began() { open_ = true; }
    // A commit that failed leaves the transaction open; the scope rolls it back.
    HRESULT Commit() {
        const HRESULT committed = session_.Commit();
        open_ = Failed(committed) && session_.InTransaction();
        return committed;
    }

private:
    db::Session& session_;
    bool open_ = false;
};

} // namespace

int ReportDbError(HRESULT result) {
    if (Succeeded(result))
        return answer::Ok;
    const bool changedByOther = result == hr::RowChangedByOtherUser;
    const QString text =
        FormatMessage(changedByOther ? msg::ConflictDiscardChanges : msg::DatabaseError,
                      static_cast<unsigned long>(unsigned(result.Code())));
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
        // Whatever leaves the attempt, an open write transaction is rolled back: left open, it
        // would keep every other workstation out of the file until the connection closes.
        TransactionScope transaction(session);
        try {
            if (useTransaction) {
                CHResult begun = session.BeginTransaction();
                begun.Check();
                transaction.Began();
            }
            const bool done = operation(session);
            if (!useTransaction)
                succeeded = done;
            else if (done)
                succeeded = Succeeded(transaction.Commit());
        } catch (CHResult& failure) {
            failure.MarkHandled();
        }
    }
    return succeeded;
}

} // namespace quil
