#pragma once

#include "base/UserPrompt.h"
#include "storage/ConnectionProvider.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace quil {

struct LocalSettings;

// Turns a "description|pattern|...||" filter into Qt's "description (pattern);;..." form;
// several patterns separated by ";" become one space-separated list.
QString QtFileFilter(const QString& filter);

// The core's questions asked with Qt's widgets.
class QtUserPrompt : public UserPrompt {
public:
    using ConnectionHook = std::function<void(ConnectionState state)>;
    using DialogHold = std::function<ScopedCount()>;

    // The administration dialog remembers this workstation's databases in its settings.
    explicit QtUserPrompt(LocalSettings& settings);
    ~QtUserPrompt() override;

    // The main window owns the dialogs and the retry dialog's flashing; null before it exists.
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    QWidget* MainWindow() const { return mainWindow_; }
    // Where the connection's state is shown; the main frame connects itself.
    void SetConnectionHook(ConnectionHook hook) { connectionHook_ = std::move(hook); }
    // Held while one of its dialogs waits for an answer; the document's, once there is one.
    void SetDialogHold(DialogHold hold) { dialogHold_ = std::move(hold); }

    int MessageBox(const QString& text, unsigned style) override;
    int DetailedMessageBox(const QString& text, const QString& details, unsigned style) override;
    HintAnswer Hint(const HintRequest& request) override;
    int RetryDialog(const RetryRequest& request) override;
    std::optional<QString> ChooseFile(const FileChoice& choice) override;
    int SelectWorkflow(int initialChoice) override;
    std::optional<QString> AdministrationDialog() override;
    LoginAnswer LoginDialog(const LoginRequest& request) override;
    std::optional<FirstUser> FirstUserDialog(const FirstUser& suggested) override;
    std::optional<int> SelectTemplate(const QStringList& subjects, int initialRow) override;
    std::optional<QString> AskPassword(const QString& displayAddress, const QString& user) override;
    void SetWaitCursor(bool on) override;
    bool HasMainWindow() const override { return !mainWindow_.isNull(); }
    void ReportConnection(ConnectionState state) override;
    void ShowTextFile(const QString& path) override;

private:
    // A dialog shows the normal pointer; the wait cursor comes back when it closes.
    class DialogCursor;
    void SuspendWaitCursor();
    void ResumeWaitCursor();

    LocalSettings& settings_;
    QPointer<QWidget> mainWindow_;
    ConnectionHook connectionHook_;
    DialogHold dialogHold_;
    int waitDepth_ = 0; // wait-cursor scopes open in the core
    int dialogDepth_ = 0;
    bool cursorApplied_ = false;
};

} // namespace quil
