#pragma once

#include <QMainWindow>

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
    void CapturePlacement();
    void ShowAbout();
    void RemoveLocalSettingsCommand();
};

} // namespace quil
