#pragma once

#include "base/UserPrompt.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace quil {

// Turns a "description|pattern|...||" filter into Qt's "description (pattern);;..." form;
// several patterns separated by ";" become one space-separated list.
QString QtFileFilter(const QString& filter);

// The core's questions asked with Qt's widgets.
class QtUserPrompt : public UserPrompt {
public:
    using TrayHook = std::function<void(tray::State state, QString tooltip)>;

    QtUserPrompt();
    ~QtUserPrompt() override;

    // The main window owns the dialogs and the retry dialog's flashing; null before it exists.
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    QWidget* MainWindow() const { return mainWindow_; }
    // The notification-area icon, connected by the main frame.
    void SetTrayHook(TrayHook hook) { trayHook_ = std::move(hook); }

    int MessageBox(const QString& text, unsigned style) override;
    int DetailedMessageBox(const QString& text, const QString& details, unsigned style) override;
    HintAnswer Hint(const HintRequest& request) override;
    int RetryDialog(const RetryRequest& request) override;
    std::optional<QString> ChooseFile(const FileChoice& choice) override;
    int SelectWorkflow(int initialChoice) override;
    std::optional<QString> AdministrationDialog() override;
    LoginAnswer LoginDialog(const LoginRequest& request) override;
    std::optional<int> SelectTemplate(const QStringList& subjects, int initialRow) override;
    std::optional<QString> AskPassword(const QString& displayAddress, const QString& user) override;
    void SetWaitCursor(bool on) override;
    bool HasMainWindow() const override { return !mainWindow_.isNull(); }
    void SetTrayState(tray::State state, const QString& tooltip) override;
    void ShowTextFile(const QString& path) override;

private:
    // A dialog shows the normal pointer; the wait cursor comes back when it closes.
    class DialogCursor;
    void SuspendWaitCursor();
    void ResumeWaitCursor();

    QPointer<QWidget> mainWindow_;
    TrayHook trayHook_;
    int waitDepth_ = 0; // wait-cursor scopes open in the core
    int dialogDepth_ = 0;
    bool cursorApplied_ = false;
};

} // namespace quil
