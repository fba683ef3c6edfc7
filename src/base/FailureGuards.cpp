/*
 * Runs the message loop, commands, dialog handlers, administration and startup operations inside
 * handlers that report each failure to the user by its exception type. MessageLoopGuard::Run
 * restarts the loop after each handled exception. HandleCurrentException rethrows the exception in
 * flight to sort it, then steps state_ from 0 to 1 to 2, and each step calls its own hook.
 * RunCommandGuarded handles database failures itself and passes everything else to the guard set
 * by SetCommandFailureGuard, or to a guard made with no hooks. RunDialogGuarded wraps a handler in
 * RunCommandGuarded but reports assertion and precondition failures itself.
 */
#include "base/FailureGuards.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/FailureReport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"

#include <exception>

namespace quil {
namespace {
constexpr unsigned kFailureBoxStyle = mb::SetForeground | mb::IconError;
}

// Run ends only when the loop returns normally, with state_ 3, or when HandleCurrentException
// rethrows an exception of unknown type out of the catch block.
int MessageLoopGuard::Run(const std::function<int()>& loop) {
    for (;;) {
        try {
            const int exitCode = loop();
            state_ = 3;
            return exitCode;
        } catch (...) {
            HandleCurrentException();
        }
    }
}

void MessageLoopGuard::HandleCurrentException() {
    try {
        // The bare throw works only while a handler is active, so this method must be called from
        // inside a catch block.
        throw;
    } catch (const database_unavailable&) {
        // The user cancelled the retry dialog: the operation that needed the database failed,
        // and the program goes on without it. Its own faults end it, a database away never.
        return;
    } catch (CHResult& result) {
        result.MarkHandled();
        ReportUncheckedDbResult(result.RawValue(), kFailureBoxStyle);
    } catch (CBResult& result) {
        result.MarkHandled();
        const QString text = FormatText("Exception caught: CBResult error code: %08lx",
                                        static_cast<unsigned long>(result.ErrorCode()));
        WriteDumpFile(text, false);
        ShowFailureBox(text, kFailureBoxStyle);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        WriteDumpFile(text, false);
        ShowFailureBox(text, kFailureBoxStyle);
    } catch (...) {
        const QString text = QStringLiteral("unspecified exception");
        WriteDumpFile(text, true);
        ShowFailureBox(text, kFailureBoxStyle);
        // An exception of unknown type is reported and then rethrown, so it leaves Run and any
        // caller.
        throw;
    }

    // On the first failure state_ goes from 0 to 1: the user is told that the program cannot
    // continue, and the main window is destroyed if that hook is set. On the second, state_ goes
    // from 1 to 2 and quit is posted with code 1 if that hook is set. Failures after that only
    // report.
    if (state_ == 0) {
        state_ = 1;
        ShowMessage(msg::CannotContinue, mb::SetForeground);
        if (hooks_.destroyMainWindow)
            hooks_.destroyMainWindow();
    } else if (state_ == 1) {
        state_ = 2;
        if (hooks_.postQuit)
            hooks_.postQuit(1);
    }
}

namespace {
MessageLoopGuard* commandFailureGuard = nullptr;
} // namespace

void SetCommandFailureGuard(MessageLoopGuard* guard) {
    commandFailureGuard = guard;
}

void RunCommandGuarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const database_unavailable&) {
        // The user has seen the retry dialog and cancelled it: this command fails, and the
        // status bar and the tray say that the program works without its database.
    } catch (CHResult& result) {
        result.MarkHandled();
        ShowDbFailure(static_cast<HRESULT>(result.RawValue()),
                      QStringLiteral("exception raised:\r\n") + TakeContextTrace(true),
                      mb::Ok | mb::IconError);
    } catch (...) {
        // This covers CBResult, standard exceptions and unknown types, which therefore step the
        // registered guard's state.
        if (commandFailureGuard) {
            commandFailureGuard->HandleCurrentException();
            return;
        }
        // A guard made here with empty hooks reports the failure, and its steps call no hook.
        MessageLoopGuard reportOnly({});
        reportOnly.HandleCurrentException();
    }
}

void RunDialogGuarded(const std::function<void()>& handler) {
    // Assertion and precondition failures from a dialog are shown and swallowed, so they never
    // reach the loop guard's state; any other exception goes on to RunCommandGuarded.
    RunCommandGuarded([&handler] {
        try {
            handler();
        } catch (const check::assertion_failed& e) {
            ShowFailureBox(QString::fromUtf8(e.what()), mb::Ok | mb::IconError);
        } catch (const check::precondition_violated& e) {
            ShowFailureBox(QString::fromUtf8(e.what()), mb::Ok | mb::IconError);
        }
    });
}

// There is no catch-all here, so an exception of any other type leaves this function.
void RunAdministrationGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (CBResult& result) {
        result.MarkHandled();
        Prompt().MessageBox(FormatText("GetLastError returned %08lx\r\n%s",
                                       static_cast<unsigned long>(result.ErrorCode()),
                                       TakeContextTrace(true)),
                            mb::Ok);
    } catch (CHResult& result) {
        result.MarkHandled();
        ReportDbFailure(static_cast<HRESULT>(result.RawValue()),
                        QStringLiteral("exception raised:\r\n") + TakeContextTrace(true));
    } catch (const std::exception& e) {
        Prompt().MessageBox(QStringLiteral("exception raised:\r\n") +
                                FormatErrorReport(QString::fromUtf8(e.what())),
                            mb::Ok);
    }
}

GuardedOutcome RunGuarded(const std::function<bool()>& operation) {
    try {
        // The first member is 1 when the operation returned, and the second is its result.
        return {1, operation()};
    } catch (CBResult& result) {
        result.MarkHandled();
        Prompt().MessageBox(QStringLiteral("Operation failed - ") + TakeContextTrace(true), mb::Ok);
    } catch (CHResult& result) {
        result.MarkHandled();
        ReportDbFailure(static_cast<HRESULT>(result.RawValue()),
                        QStringLiteral("operation could not be completed. exiting now."));
    } catch (const std::exception& e) {
        ShowFailureBox(QString::fromUtf8(e.what()), kFailureBoxStyle);
    } catch (...) {
        Prompt().MessageBox(
            QStringLiteral("unspecified exception caught in CQuilApp::InitInstance"), mb::Ok);
    }
    // Every caught failure ends here with 3 and false, after its report.
    return {3, false};
}

} // namespace quil
