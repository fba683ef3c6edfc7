#pragma once

#include <QMainWindow>

class QAction;
class QMenu;

namespace quil {

// The main frame. It carries the commands that need no document: About, Remove local
// settings and Quit; the document's views take the central area.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);

    // Applies the stored placement on the first show, when the settings were loaded.
    void ApplyStoredPlacement();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Adds a menu command whose failures are reported before they reach Qt's code.
    QAction* AddCommand(QMenu* menu, int commandId, const char* objectName,
                        void (CMainFrame::*handler)());
    void Quit();
    void CapturePlacement();
    void ShowAbout();
    void RemoveLocalSettingsCommand();
};

} // namespace quil
