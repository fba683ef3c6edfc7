#pragma once

#include "base/CommandIds.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QDialog;
class QMenu;

namespace quil {

struct FileChoice;
class CDefectDoc;
class CMainFrame;
class EditCommands;

// The main window's commands: each runs its handler under the command guard and is enabled as
// the document and the focused control allow. Holds the handlers of the commands that act on
// the document, the list, the files and the settings; those about the window itself (showing,
// quitting, reopening through the administration dialog) stay with the frame.
class MainFrameCommands : public QObject {
    Q_OBJECT
public:
    explicit MainFrameCommands(CMainFrame& frame);
    ~MainFrameCommands() override;
    MainFrameCommands(const MainFrameCommands&) = delete;
    MainFrameCommands& operator=(const MainFrameCommands&) = delete;

    void SetDocument(CDefectDoc* doc);
    void UpdateCommandStates();
    // Fills a "&Columns" menu with the view's columns, each toggling its column.
    void FillColumnsMenu(QMenu* menu);
    void ShowAbout();

private:
    void Route(CommandId commandId, std::function<void()> handler);
    void UpdateEditCommands();
    void NextPane();
    void SetupListsCommand();
    void OrganizeFiltersCommand();
    void OptionsCommand();
    void ExportCommand();
    void Homepage();
    void RemoveLocalSettingsCommand();
    // The user guide, at the section about the control that has the focus (or at its start).
    void ShowHelp(bool aboutFocus);
    // Runs one of the window's own dialogs; meanwhile the refresh and the hotkey wait for it.
    int RunDialog(QDialog& dialog);

    CMainFrame& frame_;
    EditCommands* editCommands_;
    QPointer<CDefectDoc> doc_;
};

// The export's save dialog: its three formats, "txt" when none is typed, and the question
// before an existing file is replaced.
FileChoice ExportFileChoice();

} // namespace quil
