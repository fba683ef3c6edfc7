#include "ui/frame/MainFrame.h"

#include "FrameCommands.h"
#include "GlobalHotkey.h"
#include "MainFrameCommands.h"
#include "MyDialogBar.h"
#include "TrayIconController.h"
#include "TrayState.h"
#include "base/CommandIds.h"
#include "base/DatabaseAddress.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "document/DefectDoc.h"
#include "ui/common/CheckListMenu.h"
#include "ui/common/QuilApplication.h"
#include "ui/defect/DefectListView.h"
#include "ui/defect/DefectView.h"
#include "ui/defect/SendProgressDialog.h"
#include "ui/dialogs/SetupListsDialog.h"
#include "workstation/LocalSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <utility>

namespace quil {

CMainFrame::CMainFrame(UserPrompt& prompt, LocalSettings& settings, QWidget* parent)
    : CMainFrame(prompt, settings, nullptr, parent) {}

CMainFrame::CMainFrame(UserPrompt& prompt, LocalSettings& settings,
                       std::unique_ptr<TrayIconSink> traySink, QWidget* parent)
    : QMainWindow(parent), prompt_(prompt), settings_(settings), commands_(new FrameCommands(this)),
      tray_(traySink ? new TrayIconController(std::move(traySink), this)
                     : new TrayIconController(this)),
      hotkey_(new GlobalHotkey(this)) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(MessageText(msg::ApplicationTitle));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillon.svg")));
    resize(960, 680);
    // The program may live on in the tray with no window shown; it ends only on Exit.
    QApplication::setQuitOnLastWindowClosed(false);

    handlers_ = new MainFrameCommands(*this);
    BuildToolBar();
    BuildMenus();
    BuildStatusBar();

    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("trayMenu"));
    trayMenu_->addAction(QStringLiteral("About Quillon..."), handlers_, [this] {
        QuilApplication::RunCommand([this] { handlers_->ShowAbout(); });
    });
    trayMenu_->addSeparator();
    QAction* trayNew = trayMenu_->addAction(QStringLiteral("&New defect..."));
    connect(trayNew, &QAction::triggered, Command(cmd::NewDefect), &QAction::trigger);
    trayMenu_->addAction(Command(cmd::OpenQuillon));
    QAction* trayQuit = trayMenu_->addAction(QStringLiteral("&Quit"));
    connect(trayQuit, &QAction::triggered, Command(cmd::AppExit), &QAction::trigger);
    tray_->SetContextMenu(trayMenu_);
    connect(tray_, &TrayIconController::leftClicked, Command(cmd::OpenQuillon), &QAction::trigger);
    // The icon is remembered as normal and appears once a database is open.
    tray_->SetTrayState(tray::Normal);

    // The hotkey starts a new defect as Ctrl+N does, once the event loop gets to it.
    connect(hotkey_, &GlobalHotkey::pressed, this, &CMainFrame::OnHotkey, Qt::QueuedConnection);
}

CMainFrame::~CMainFrame() {
    // The commands stop following the focus and the document before the window goes.
    delete handlers_;
    handlers_ = nullptr;
    // The views leave the document before it goes, and the document goes while the frame it
    // reports to is still whole.
    delete splitter_;
    delete doc_.data();
}

QAction* CMainFrame::Command(CommandId commandId) const {
    return commands_->Action(commandId);
}

void CMainFrame::BuildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setIconSize(QSize(16, 16));
    constexpr CommandId kSeparator{}; // no command has the number 0
    for (CommandId id :
         {cmd::NewDefect, cmd::SaveRecord, cmd::DeleteRecord, cmd::SendMail, cmd::EditCut,
          cmd::EditCopy, cmd::EditPaste, kSeparator, cmd::FirstRecord, cmd::PreviousRecord,
          cmd::NextRecord, cmd::LastRecord, kSeparator, cmd::AppAbout, cmd::ContextHelp}) {
        if (id == kSeparator)
            bar->addSeparator();
        else
            bar->addAction(Command(id));
    }
}

void CMainFrame::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(Command(cmd::DatabaseAdministration));
    file->addAction(Command(cmd::Export));
    file->addAction(Command(cmd::SendMail));
    file->addSeparator();
    file->addAction(Command(cmd::AppExit));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(Command(cmd::EditUndo));
    edit->addAction(Command(cmd::EditRedo));
    edit->addSeparator();
    for (CommandId id : {cmd::EditCut, cmd::EditCopy, cmd::EditPaste})
        edit->addAction(Command(id));

    QMenu* record = menuBar()->addMenu(QStringLiteral("&Record"));
    for (CommandId id : {cmd::FirstRecord, cmd::PreviousRecord, cmd::NextRecord, cmd::LastRecord})
        record->addAction(Command(id));
    record->addSeparator();
    for (CommandId id : {cmd::SaveRecord, cmd::NewDefect, cmd::UndoAllChanges, cmd::DeleteRecord})
        record->addAction(Command(id));
    record->addSeparator();
    record->addAction(Command(cmd::MarkRead));
    record->addAction(Command(cmd::MarkUnread));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* toolbar = findChild<QToolBar*>(QStringLiteral("toolBar"))->toggleViewAction();
    toolbar->setText(CommandMenuText(cmd::Toolbar));
    view->addAction(toolbar);
    QAction* statusBarSwitch = view->addAction(CommandMenuText(cmd::StatusBar));
    statusBarSwitch->setCheckable(true);
    statusBarSwitch->setChecked(true);
    connect(statusBarSwitch, &QAction::toggled, this,
            [this](bool on) { statusBar()->setVisible(on); });
    view->addAction(Command(cmd::Split));
    view->addSeparator();
    view->addAction(Command(cmd::OrganizeViews));
    view->addAction(Command(cmd::OrganizeFilters));
    view->addMenu(ColumnsMenu(QStringLiteral("columnsMenu")));

    QMenu* setup = menuBar()->addMenu(QStringLiteral("&Setup"));
    setup->addAction(Command(cmd::SetupLists));
    setup->addAction(Command(cmd::Options));
    setup->addAction(Command(cmd::RemoveLocalSettings));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(Command(cmd::HelpTopics));
    help->addSeparator();
    help->addAction(Command(cmd::AppAbout));
    help->addAction(Command(cmd::Homepage));

    // The list's own menu: Delete, the unhandled Filter... and the columns.
    listMenu_ = new QMenu(this);
    listMenu_->setObjectName(QStringLiteral("listMenu"));
    QAction* listDelete = listMenu_->addAction(QStringLiteral("&Delete \t Ctrl+D"));
    connect(listDelete, &QAction::triggered, Command(cmd::DeleteRecord), &QAction::trigger);
    connect(Command(cmd::DeleteRecord), &QAction::enabledChanged, listDelete, &QAction::setEnabled);
    listMenu_->addAction(Command(cmd::FilterDialog));
    listMenu_->addMenu(ColumnsMenu(QStringLiteral("listColumnsMenu")));
    // A right click on the header offers the columns alone.
    headerMenu_ = ColumnsMenu(QStringLiteral("headerMenu"));

    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, handlers_, &MainFrameCommands::UpdateCommandStates);
}

QMenu* CMainFrame::ColumnsMenu(const QString& name) {
    // The user ticks several columns in a row: the menu stays open meanwhile.
    auto* menu = new CheckListMenu(QStringLiteral("&Columns"), this);
    menu->setObjectName(name);
    connect(menu, &QMenu::aboutToShow, handlers_,
            [this, menu] { handlers_->FillColumnsMenu(menu); });
    return menu;
}

void CMainFrame::BuildStatusBar() {
    messagePane_ = new QLabel(this);
    messagePane_->setObjectName(QStringLiteral("messagePane"));
    userPane_ = new QLabel(this);
    userPane_->setObjectName(QStringLiteral("userPane"));
    userPane_->setMinimumWidth(140);
    userPane_->setEnabled(false);
    // A long message is cut rather than widening the window.
    messagePane_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(messagePane_, 1);
    statusBar()->addPermanentWidget(userPane_);
}

void CMainFrame::SetDocument(CDefectDoc* doc) {
    doc_ = doc;
    auto* bar = new QToolBar(QStringLiteral("Views and filters"), this);
    bar->setObjectName(QStringLiteral("dialogBarHost"));
    auto* selectors = new CMyDialogBar(*doc, bar);
    bar->addWidget(selectors);
    // The selectors get a row of their own below the buttons.
    addToolBarBreak();
    addToolBar(bar);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("splitter"));
    list_ = new CDefectListView(*doc, splitter_);
    list_->SetContextMenu(listMenu_);
    connect(selectors, &CMyDialogBar::leftForList, list_, [this] { list_->setFocus(); });
    list_->SetHeaderMenu(headerMenu_);
    form_ = new CDefectView(*doc, prompt_, splitter_);
    splitter_->addWidget(list_);
    splitter_->addWidget(form_);
    splitter_->setChildrenCollapsible(false);
    // The list is what one reads most: it gets at least half the height, and a handle one
    // sees and grabs to change that.
    splitter_->setHandleWidth(7);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({height() / 2, height() / 2});
    setCentralWidget(splitter_);

    handlers_->SetDocument(doc);
}

void CMainFrame::InitialUpdate() {
    // The form reads its defect first: the list then loads while the window is shown.
    form_->InitialUpdate();
    list_->InitialUpdate();
    userPane_->setEnabled(true);
    handlers_->UpdateCommandStates();
}

void CMainFrame::ShowCurrentUser() {
    if (userPane_ && doc_)
        userPane_->setText(doc_->CurrentUserText());
}

void CMainFrame::ReopenThroughAdministration() {
    if (!doc_->ConfirmClose())
        return;
    if (!settings_.skipSettingsSaveOnExit) {
        CapturePlacement();
        SaveLocalSettings(settings_, openStore_);
    }
    hide();
    if (doc_->NewDocument()) {
        form_->InitialUpdate();
        list_->InitialUpdate();
        ShowWindowCommand();
        return;
    }
    // Without a database the program ends, and leaves the stored settings as they are.
    settings_.skipSettingsSaveOnExit = true;
    quitting_ = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::ApplyStoredPlacement() {
    const std::optional<WindowPlacement> placement = StoredPlacement(settings_);
    if (!placement)
        return;
    setGeometry(placement->NormalRect());
    if (placement->showCommand == WindowPlacement::Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::CapturePlacement() {
    settings_.placement.Capture(isMaximized()   ? WindowPlacement::Maximized
                                : isMinimized() ? WindowPlacement::Minimized
                                                : WindowPlacement::Normal,
                                normalGeometry().isValid() ? normalGeometry() : geometry());
    settings_.mainWindowIsVisible = isVisible() ? 1 : 0;
}

// ---- the document's frame ----

void CMainFrame::StartTimer(int id, int milliseconds) {
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] {
            if (doc_)
                QuilApplication::RunCommand([this, id] { doc_->OnCountdown(Countdown(id)); });
        });
    }
    timer->start(milliseconds);
}

void CMainFrame::StopTimer(int id) {
    const auto found = timers_.find(id);
    if (found != timers_.end())
        found->second->stop();
}

void CMainFrame::SetStatusText(const QString& text) {
    messagePane_->setText(text);
}

void CMainFrame::NewEntries(bool notify) {
    tray_->SetTrayState(tray::StartBlinking, QStringLiteral("new entries"));
    // A second report while the question is open only blinks the icon again.
    if (!notify || askingNewEntries_)
        return;
    askingNewEntries_ = true;
    const int answer = prompt_.MessageBox(MessageText(msg::ReadNewEntries),
                                          mb::YesNo | mb::IconInformation | mb::SetForeground);
    askingNewEntries_ = false;
    if (answer == answer::Yes)
        ShowWindowCommand();
}

void CMainFrame::DatabaseOpened() {
    // Which team's database this window shows, as desktop windows name their file.
    if (doc_)
        setWindowTitle(QStringLiteral("%1 - %2").arg(ShortDatabaseName(doc_->DatabasePath()),
                                                     MessageText(msg::ApplicationTitle)));
    ShowTrayIcon(settings_.systray);
}

void CMainFrame::BringToFront() {
    if (isHidden() || isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void CMainFrame::PostOptionsCommand() {
    // Queued: the sheet opens once the opening that asked for it has finished.
    QMetaObject::invokeMethod(Command(cmd::Options), &QAction::trigger, Qt::QueuedConnection);
}

void CMainFrame::OpenSetupLists(LookupTableEditor& editor) {
    // A failure inside is shown and ends the dialog; the login that opened it goes on.
    QuilApplication::RunCommand([this, &editor] {
        CSetupListsDialog dialog(editor, this);
        dialog.exec();
    });
}

bool CMainFrame::ShiftKeyDown() const {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void CMainFrame::BeginMailBatch(CSendProgressDialog* progress) {
    mailBatch_ = progress;
    quitAfterMailBatch_ = false;
}

void CMainFrame::EndMailBatch() {
    mailBatch_ = nullptr;
    if (std::exchange(quitAfterMailBatch_, false))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// ---- tray icon and hotkey ----

void CMainFrame::ShowTrayIcon(bool on) {
    tray_->ShowTrayIcon(on);
}

void CMainFrame::RegisterHotkey(int hotkey) {
    hotkey_->Register(hotkey); // a failed registration is not reported
}

void CMainFrame::OnHotkey() {
    if (!doc_)
        return;
    // While a dialog waits for an answer, the hotkey only shows that dialog: a new defect
    // started inside it would run a second one, or replace the defect it is about.
    if (doc_->Keeper().IsDialogOpen()) {
        QWidget* waiting = mailBatch_ ? mailBatch_.data() : QApplication::activeModalWidget();
        if (waiting) {
            waiting->raise();
            waiting->activateWindow();
        }
        return;
    }
    Command(cmd::NewDefect)->trigger();
}

void CMainFrame::ShowWindowCommand() {
    settings_.mainWindowIsVisible = 1;
    tray_->SetTrayState(tray::Normal);
    showNormal();
    raise();
    activateWindow();
}

// ---- closing ----

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (mailBatch_) {
        // Closing now would save and read defects under the batch's feet (a quit, a logout):
        // the batch stops after the mail in progress, then the close is carried out.
        quitAfterMailBatch_ = true;
        mailBatch_->RequestStop();
        event->ignore();
        return;
    }
    if (!quitting_) {
        // Hidden only into a notification area that exists: elsewhere nothing but the hotkey
        // would bring the window back. There neither hint is true: the window does not hide,
        // and the tray is already switched on.
        const bool intoTray = tray_->CanHoldWindow();
        const QList<int>& silenced = settings_.hints;
        if (!silenced.contains(Number(msg::HidingInTray)) &&
            !silenced.contains(Number(msg::TrayIconOffer)) && (intoTray || !tray_->IsShown()))
            ShowHint(intoTray ? msg::HidingInTray : msg::TrayIconOffer, mb::Ok, answer::Ok, false);
        if (intoTray) {
            // The program keeps running in the tray.
            hide();
            event->ignore();
            return;
        }
    }
    quitting_ = false;
    if (!CloseForGood()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

bool CMainFrame::CloseForGood() {
    CapturePlacement();
    // A failure while closing keeps the program open.
    bool accepted = !doc_;
    if (doc_)
        QuilApplication::RunCommand([this, &accepted] { accepted = doc_->ConfirmClose(); });
    if (!accepted) {
        // Quit from the tray while hidden: the user must see what was refused.
        if (isHidden())
            ShowWindowCommand();
        return false;
    }
    ShowTrayIcon(false);
    return true;
}

void CMainFrame::Quit() {
    quitting_ = true;
    close();
}

} // namespace quil
