#pragma once

#include "base/CommandIds.h"
#include "document/DocumentFrame.h"
#include "workstation/LocalSettings.h"

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;

namespace quil {

class CDefectDoc;
class CDefectListView;
class CSendProgressDialog;
class CDefectView;
class FrameCommands;
class MainFrameCommands;
class GlobalHotkey;
class TrayIconController;
class TrayIconSink;
class UserPrompt;
struct LocalSettings;

// The program's one top-level window: menus, toolbar and the view/filter bar, the list above
// the form, the status bar, the tray icon and the global hotkey. It is the document's frame:
// it runs the document's timers and shows what the document reports.
class CMainFrame : public QMainWindow, public DocumentFrame {
    Q_OBJECT
public:
    CMainFrame(UserPrompt& prompt, LocalSettings& settings, QWidget* parent = nullptr);
    // The tray icon goes to the given notification area (tests pass their own).
    CMainFrame(UserPrompt& prompt, LocalSettings& settings, std::unique_ptr<TrayIconSink> traySink,
               QWidget* parent = nullptr);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Builds the bars and the two panes on the document; the views attach on InitialUpdate.
    void SetDocument(CDefectDoc* doc);
    // After the database was opened: the list loads and the form shows the current defect.
    void InitialUpdate();
    // Applies the stored placement on the first show, when the settings were loaded.
    void ApplyStoredPlacement();
    // Where the workstation's settings are written (the administration command, "Remove local
    // settings"); without a store nothing is written.
    void SetSettingsStore(SettingsStoreOpener openStore) { openStore_ = std::move(openStore); }
    const SettingsStoreOpener& SettingsStore() const { return openStore_; }
    // How the window asks the user, and this workstation's settings it shows and keeps.
    UserPrompt& Prompter() const { return prompt_; }
    LocalSettings& WorkstationSettings() const { return settings_; }

    QAction* Command(CommandId commandId) const;
    CDefectListView* ListView() const { return list_; }
    CDefectView* FormView() const { return form_; }
    TrayIconController& Tray() const { return *tray_; }

    // The tray icon on or off.
    void ShowTrayIcon(bool on);
    // The global hotkey was pressed: a new defect, unless a dialog is waiting for an answer.
    void OnHotkey();
    // The tray's "Open Quillon" (cmd::OpenQuillon): shows the window in its normal state.
    void ShowWindowCommand();
    // cmd::AppExit: ends the program, the tray included.
    void Quit();
    // cmd::DatabaseAdministration: closes the database, hides, and opens one again through the
    // administration dialog; without one the program ends.
    void ReopenThroughAdministration();
    // The status bar's user pane names who is logged in.
    void ShowCurrentUser();
    // A batch of mails runs under this progress dialog until EndMailBatch: meanwhile the
    // hotkey only shows the dialog, the background refresh waits, and a quit request stops the
    // batch after the mail in progress and is carried out once it has ended.
    void BeginMailBatch(CSendProgressDialog* progress);
    void EndMailBatch();

    // DocumentFrame
    bool HasMainWindow() const override { return true; }
    void StartTimer(int id, int milliseconds) override;
    void StopTimer(int id) override;
    void SetStatusText(const QString& text) override;
    void NewEntries(bool notify) override;
    void DatabaseOpened() override;
    void BringToFront() override;
    void PostOptionsCommand() override;
    void OpenSetupLists(LookupTableEditor& editor) override;
    void RegisterHotkey(int hotkey) override;
    bool ShiftKeyDown() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // MainFrame.cpp
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void CapturePlacement();
    bool CloseForGood();

    UserPrompt& prompt_;
    LocalSettings& settings_;
    FrameCommands* commands_;
    MainFrameCommands* handlers_ = nullptr;
    TrayIconController* tray_;
    GlobalHotkey* hotkey_;
    QPointer<CDefectDoc> doc_;
    SettingsStoreOpener openStore_;
    QSplitter* splitter_ = nullptr;
    CDefectListView* list_ = nullptr;
    CDefectView* form_ = nullptr;
    QMenu* columnsMenu_ = nullptr;
    QMenu* listMenu_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QLabel* messagePane_ = nullptr;
    QLabel* userPane_ = nullptr;
    std::map<int, QTimer*> timers_;
    bool askingNewEntries_ = false;
    bool quitting_ = false;
    QPointer<CSendProgressDialog> mailBatch_;
    bool quitAfterMailBatch_ = false;
};

} // namespace quil
