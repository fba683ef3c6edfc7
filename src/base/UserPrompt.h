#pragma once

#include "base/ConnectionState.h"
#include "base/MessageIds.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace quil {

// Message-box styles and answers. The numbers are those the program's texts and hint list
// are written against (the hint dialog picks its buttons from the low four bits).
namespace mb {
constexpr unsigned Ok = 0x0;
constexpr unsigned OkCancel = 0x1;
constexpr unsigned YesNoCancel = 0x3;
constexpr unsigned YesNo = 0x4;
constexpr unsigned RetryCancel = 0x5;
constexpr unsigned ButtonMask = 0xF;
constexpr unsigned IconError = 0x10;
constexpr unsigned IconQuestion = 0x20;
constexpr unsigned IconWarning = 0x30;
constexpr unsigned IconInformation = 0x40;
constexpr unsigned IconMask = 0xF0;
constexpr unsigned DefaultSecond = 0x100; // the second button is the default
constexpr unsigned SetForeground = 0x10000;
} // namespace mb

namespace answer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Retry = 4;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace answer

struct HintRequest {
    MessageId messageId{};
    QString text;
    QString firstButton;
    int firstResult = answer::Ok;
    QString secondButton; // empty: only one button
    int secondResult = answer::Cancel;
    bool initiallyChecked = false;
};

struct HintAnswer {
    int result = answer::Ok;
    bool doNotShowAgain = false;
};

enum class RetryIcon { Information, Error };

struct RetryRequest {
    int countdownSeconds = 180;
    QString message; // empty: the dialog's own text
    RetryIcon icon = RetryIcon::Information;
    int ownerFlashCount = 0;
    bool hideWithOwner = true;
    bool ownedByMainWindow = false;
};

struct FileChoice {
    // Folder: an existing folder, for settings that name one; the filter does not apply.
    enum class Mode { Open, Save, Folder };
    Mode mode = Mode::Open;
    QString initialName;
    QString filter; // "*.quil|*.quil|*.mdb|*.mdb||" style
    QString defaultSuffix;
    bool overwritePrompt = false;
    bool executablesOnly = false; // only programs this user may run are offered
};

// The login dialog's list: the entries in the order shown, each with the stakeholder id it
// stands for (-1 for "<add user...>"), and the entry selected at start (-1 for none).
struct LoginRequest {
    struct Entry {
        QString text;
        int data = 0;
    };
    std::vector<Entry> entries;
    int selected = -1;
};

// The first user of a database that has none yet, as typed into the form.
struct FirstUser {
    QString name;
    QString loginName;
    QString email;
    bool operator==(const FirstUser&) const = default;
};

struct LoginAnswer {
    static constexpr int kAdministration = 1055;
    int result = answer::Cancel; // answer::Ok, answer::Cancel or kAdministration
    int selected = -1;           // the entry selected at OK, -1 for none
};

// Everything the core asks of the person at the screen, and the few frame services it needs.
// The widgets implement it; tests use a scripted fake; command-line tools answer from options.
class UserPrompt {
public:
    virtual ~UserPrompt() = default;

    // Shows a message box; returns one of the answer codes.
    virtual int MessageBox(const QString& text, unsigned style) = 0;
    // The message box of a numbered message.
    int ShowMessage(MessageId messageId, unsigned style);
    // A message box whose details (a failure's codes and records) open on request; empty
    // details show none.
    virtual int DetailedMessageBox(const QString& text, const QString& details, unsigned style) = 0;
    virtual HintAnswer Hint(const HintRequest& request) = 0;
    // Returns answer::Retry, answer::Cancel, or 4 when the countdown ran out.
    virtual int RetryDialog(const RetryRequest& request) = 0;
    virtual std::optional<QString> ChooseFile(const FileChoice& choice) = 0;
    // The workflow selection; returns the index of the chosen built-in workflow.
    virtual int SelectWorkflow(int initialChoice) = 0;
    // The database administration dialog; the chosen file when it ended with "&Open".
    virtual std::optional<QString> AdministrationDialog() = 0;
    virtual LoginAnswer LoginDialog(const LoginRequest& request) = 0;
    // The form for the first user of a database without one, opened with the suggestion;
    // what was typed at OK, or nothing on Cancel.
    virtual std::optional<FirstUser> FirstUserDialog(const FirstUser& suggested) = 0;
    // The template selection: the subjects in order; the chosen row, or nothing on Cancel.
    virtual std::optional<int> SelectTemplate(const QStringList& subjects, int initialRow) = 0;
    // The password of a database server that asked for one and got none from libpq's own
    // sources; nothing on Cancel. The answer serves one connection and is never kept.
    virtual std::optional<QString> AskPassword(const QString& displayAddress,
                                               const QString& user) = 0;

    virtual void SetWaitCursor(bool on) = 0;
    virtual bool HasMainWindow() const = 0;
    // The state of the database connection, for the main window to show.
    virtual void ReportConnection(ConnectionState state) = 0;
    // Opens a text file in the desktop's viewer without taking the focus.
    virtual void ShowTextFile(const QString& path) = 0;
};

// The prompt in force for the process. Without one installed, a non-interactive prompt
// prints messages to standard error and takes the first button.
UserPrompt& Prompt();
// Installs a prompt (nullptr: the non-interactive one); returns the one it replaces.
UserPrompt* SetPrompt(UserPrompt* prompt);

// Puts a prompt in force for the life of the object, then the one that was in force before.
class PromptScope {
public:
    explicit PromptScope(UserPrompt& prompt) : previous_(SetPrompt(&prompt)) {}
    ~PromptScope() { SetPrompt(previous_); }
    PromptScope(const PromptScope&) = delete;
    PromptScope& operator=(const PromptScope&) = delete;

private:
    UserPrompt* previous_;
};

int ShowMessage(MessageId messageId, unsigned style);

// Shows the wait cursor for the life of the object; a dialog in between suspends it.
class WaitCursor {
public:
    WaitCursor() { Restore(); }
    ~WaitCursor() { Suspend(); }
    void Suspend() {
        if (shown_)
            Prompt().SetWaitCursor(false);
        shown_ = false;
    }
    void Restore() {
        if (!shown_)
            Prompt().SetWaitCursor(true);
        shown_ = true;
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown_ = false;
};

} // namespace quil
