#pragma once

#include <functional>

namespace quil {

// Keeps the program alive across failures that escape the message loop: the first one is
// reported and closes the main window (msg::CannotContinue), the second quits with exit code 1, any
// later one is only reported until the loop ends. A database that could not be reached (the user
// cancelled the retry dialog) is no failure of the program and ends nothing.
class MessageLoopGuard {
public:
    struct Hooks {
        std::function<void()> destroyMainWindow; // ends the loop normally
        std::function<void(int)> postQuit;       // asks the loop to end with this code
    };

    explicit MessageLoopGuard(Hooks hooks) : hooks_(std::move(hooks)) {}

    // Runs the loop until it returns normally; returns its exit code.
    int Run(const std::function<int()>& loop);

    // Reports the exception being handled; call only from within a catch block. Unknown
    // exceptions are rethrown after the report, which ends the process.
    void HandleCurrentException();

    int State() const { return state_; }

private:
    Hooks hooks_;
    int state_ = 0;
};

// Runs one user command (a menu command, a timer, a row gaining the focus). A database failure
// is reported with the engine's message and the operations it passed through, and the program
// goes on: the file may be busy or away for a moment, and the user's work is still in the
// window. A cancelled retry dialog ends the command quietly: the user has just answered it.
// Every other failure goes to the message-loop guard set by the application, or, without one,
// is reported alone.
void RunCommandGuarded(const std::function<void()>& command);
void SetCommandFailureGuard(MessageLoopGuard* guard);

// Runs one handler of a dialog that edits shared records (the organize dialogs): a
// broken contract of its operation (a record deleted by another workstation meanwhile) is
// shown with the operation contexts and the dialog goes on; everything else is handled as by
// RunCommandGuarded.
void RunDialogGuarded(const std::function<void()>& handler);

// Runs one handler of the database administration dialog so that a failure in it is shown and
// the dialog goes on running.
void RunAdministrationGuarded(const std::function<void()>& handler);

// Start-up's guard: status 1 with the operation's result, or status 3 after a caught and
// reported failure.
struct GuardedOutcome {
    int status = 3;
    bool result = false;
};
GuardedOutcome RunGuarded(const std::function<bool()>& operation);

} // namespace quil
