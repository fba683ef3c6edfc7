/*
 * Keeps one document's database path and session, and reopens the session on demand.
 * GetDataConnection returns the session while it still answers. Otherwise it closes the session
 * and loops: it checks for a maintenance lock, tries to open, and shows the retry dialog, until a
 * session opens or the user cancels, which throws database_unavailable. Within one call,
 * ownerFlashCount_ links the background-retry report to the later success report.
 */
#include "DataConnection.h"

#include "MaintenanceFiles.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"

namespace quil {
namespace {
constexpr int kRetryCountdownSeconds = 180;
} // namespace

DataConnection::DataConnection(const QString& path) {
    SetDatabaseFileName(path);
}

void DataConnection::SetDatabaseFileName(const QString& path) {
    // With 14 added, a path of 245 characters passes (259 < 260) and one of 246 is refused,
    // matching kMaxPathLength; a null path and a server address skip the length test.
    ContextGuard context("setting database filename");
    // The limit leaves room for the names of the files beside a database file; a server
    // address has none.
    check::precondition(path.isNull() || IsServerAddress(path) || path.size() + 14 < 260,
                        "the path to the database is too long.");
    path_ = path;
}

db::Session& DataConnection::GetDataConnection(RetryMode mode) {
    ContextGuard context("GetDataConnection");
    // This is reset on every call and falls to 0 only when this call reports a background retry to
    // the main window, so Connected is reported only after such a retry.
    ownerFlashCount_ = 20;
    if (connected_ && session_.StillAnswers())
        return session_;
    // A server that went away under an open session is reached again as at opening: with the
    // retry dialog, while the work in the form waits.
    CloseConnection();

    for (;;) {
        QString lockMessage;
        // It starts as locked, so a database already marked for maintenance is never opened; the
        // check fills lockMessage.
        HRESULT result = LockedResult;
        if (!IsLockedForMaintenance(path_, lockMessage)) {
            result = session_.Open(path_);
            // A failed open is checked for the lock once more, since maintenance may have begun
            // between the two checks.
            if (Failed(result) && IsLockedForMaintenance(path_, lockMessage))
                result = LockedResult;
            else if (result == LockedResult)
                lockMessage = QStringLiteral("an administrator is maintaining the database on "
                                             "the server");
        }
        if (Succeeded(result) && result != LockedResult) {
            if (ownerFlashCount_ == 0 && Prompt().HasMainWindow())
                Prompt().ReportConnection(ConnectionState::Connected);
            connected_ = true;
            return session_;
        }
        session_.Close();

        // A locked database always gets the dialog, even when the caller asked for no retry.
        if (result == LockedResult && mode == RetryMode::NoRetry)
            mode = RetryMode::InteractiveRetry;
        if (mode == RetryMode::NoRetry)
            throw database_unavailable(result);

        const bool ownedByMainWindow = Prompt().HasMainWindow();
        if (mode == RetryMode::BackgroundRetry && ownedByMainWindow) {
            ownerFlashCount_ = 0;
            Prompt().ReportConnection(ConnectionState::Retrying);
        }
        RetryRequest request;
        request.countdownSeconds = kRetryCountdownSeconds;
        request.message = result == LockedResult ? FormatMessage(msg::DatabaseLocked, lockMessage)
                                                 : MessageText(msg::DatabaseUnreachable);
        request.icon = RetryIcon::Error;
        request.ownerFlashCount = ownerFlashCount_;
        request.hideWithOwner = mode == RetryMode::BackgroundRetry;
        request.ownedByMainWindow = ownedByMainWindow;
        if (Prompt().RetryDialog(request) == answer::Cancel)
            throw database_unavailable(result);
    }
}

void DataConnection::CloseConnection() {
    session_.Close();
    connected_ = false;
}

} // namespace quil
