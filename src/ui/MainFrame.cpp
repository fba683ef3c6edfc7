/*
 * The program's main window. It puts a placeholder in the central area and builds File and Help
 * menus whose actions run through QuilApplication::RunCommand. It saves and restores the window's
 * placement in the shared local settings: CapturePlacement writes it when the window closes, and
 * ApplyStoredPlacement reads it back when the settings were loaded and hold a placement.
 */
#include "ui/MainFrame.h"

#include "AboutDialog.h"
#include "QuilApplication.h"
#include "app/LocalSettings.h"
#include "app/QuilApp.h"
#include "base/CommandIds.h"
#include "base/Messages.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>

namespace quil {
namespace {

// An id without an entry gives an empty menu text.
QString MenuText(int commandId) {
    const CommandText* command = FindCommandText(commandId);
    return command ? QString::fromUtf8(command->menuText) : QString();
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(MessageText(57344));
    resize(900, 600);

    // The document's list and form views take this place once a database is open.
    auto* placeholder = new QLabel(this);
    placeholder->setObjectName(QStringLiteral("documentArea"));
    setCentralWidget(placeholder);

    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    AddCommand(fileMenu, cmd::RemoveLocalSettings, "removeLocalSettings",
               &CMainFrame::RemoveLocalSettingsCommand);
    fileMenu->addSeparator();
    AddCommand(fileMenu, cmd::AppExit, "quit", &CMainFrame::Quit)->setShortcut(QKeySequence::Quit);

    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    AddCommand(helpMenu, cmd::AppAbout, "about", &CMainFrame::ShowAbout);
}

// Each action takes its text from the command table and calls its member function through
// RunCommand. The action is returned so the caller can add a shortcut, as Quit does.
QAction* CMainFrame::AddCommand(QMenu* menu, int commandId, const char* objectName,
                                void (CMainFrame::*handler)()) {
    QAction* action = menu->addAction(MenuText(commandId));
    action->setObjectName(QString::fromUtf8(objectName));
    connect(action, &QAction::triggered, this, [this, handler] {
        QuilApplication::RunCommand([this, handler] { (this->*handler)(); });
    });
    return action;
}

void CMainFrame::Quit() {
    close();
}

void CMainFrame::ApplyStoredPlacement() {
    const LocalSettings& settings = TheLocalSettings();
    // A length of 0 means no placement was ever captured; CapturePlacement always sets it to
    // kSize.
    if (!settings.loaded || settings.placement.length == 0)
        return;
    const WindowPlacement& placement = settings.placement;
    // The normal rectangle is set first and the maximized state added after it, so leaving the
    // maximized state returns to the stored rectangle. A stored Minimized state is not reapplied.
    setGeometry(placement.NormalRect());
    if (placement.showCommand == WindowPlacement::Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::CapturePlacement() {
    WindowPlacement& placement = TheLocalSettings().placement;
    placement.length = WindowPlacement::kSize;
    placement.showCommand = isMaximized()   ? WindowPlacement::Maximized
                            : isMinimized() ? WindowPlacement::Minimized
                                            : WindowPlacement::Normal;
    // While maximized, normalGeometry gives the rectangle to return to; geometry is used when that
    // is not valid.
    placement.SetNormalRect(normalGeometry().isValid() ? normalGeometry() : geometry());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The placement is stored before the close is accepted.
    CapturePlacement();
    event->accept();
}

void CMainFrame::ShowAbout() {
    CAboutDialog dialog(this);
    dialog.exec();
}

void CMainFrame::RemoveLocalSettingsCommand() {
    // The store is owned here and released when the command ends.
    const std::unique_ptr<QSettings> store = CQuilApp::OpenDefaultStore();
    RemoveLocalSettings(TheLocalSettings(), *store);
}

} // namespace quil
