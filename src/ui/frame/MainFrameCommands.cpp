#include "ui/frame/MainFrame.h"

#include "EditCommands.h"
#include "FrameCommands.h"
#include "app/QuilApp.h"
#include "base/CommandIds.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "document/DefectDoc.h"
#include "filters_views/ListColumns.h"
#include "ui/common/QuilApplication.h"
#include "ui/defect/DefectListView.h"
#include "ui/defect/DefectView.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/OptionsSheet.h"
#include "workstation/LocalSettings.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QSettings>
#include <QUrl>

namespace quil {
namespace {

// Commands whose dialogs come with later work: present in the menus, never enabled.
constexpr int kNotYetAvailable[] = {cmd::SendMail,     cmd::OrganizeViews, cmd::OrganizeFilters,
                                    cmd::FilterDialog, cmd::HelpTopics,    cmd::ContextHelp,
                                    cmd::Help,         cmd::Split};

} // namespace

void CMainFrame::Route(int commandId, void (CMainFrame::*handler)()) {
    connect(Command(commandId), &QAction::triggered, this, [this, handler] {
        QuilApplication::RunCommand([this, handler] { (this->*handler)(); });
        UpdateCommandStates();
    });
}

void CMainFrame::ConnectCommands() {
    Route(cmd::NewDefect, &CMainFrame::NewDefect);
    Route(cmd::SaveRecord, &CMainFrame::SaveRecord);
    Route(cmd::UndoAllChanges, &CMainFrame::UndoAllChanges);
    Route(cmd::DeleteRecord, &CMainFrame::DeleteRecord);
    Route(cmd::MarkRead, &CMainFrame::MarkRead);
    Route(cmd::MarkUnread, &CMainFrame::MarkUnread);
    Route(cmd::FirstRecord, &CMainFrame::FirstRecord);
    Route(cmd::PreviousRecord, &CMainFrame::PreviousRecord);
    Route(cmd::NextRecord, &CMainFrame::NextRecord);
    Route(cmd::LastRecord, &CMainFrame::LastRecord);
    Route(cmd::Refresh, &CMainFrame::Refresh);
    Route(cmd::NextPane, &CMainFrame::NextPane);
    Route(cmd::PreviousPane, &CMainFrame::NextPane); // two panes: both ways lead to the other
    Route(cmd::SetupLists, &CMainFrame::SetupListsCommand);
    Route(cmd::Options, &CMainFrame::OptionsCommand);
    Route(cmd::DatabaseAdministration, &CMainFrame::DatabaseAdministration);
    Route(cmd::Export, &CMainFrame::ExportCommand);
    Route(cmd::Homepage, &CMainFrame::Homepage);
    Route(cmd::AppAbout, &CMainFrame::ShowAbout);
    Route(cmd::RemoveLocalSettings, &CMainFrame::RemoveLocalSettingsCommand);
    Route(cmd::OpenQuillon, &CMainFrame::ShowWindowCommand);
    Route(cmd::AppExit, &CMainFrame::Quit);
    // The edit commands act on the control that has the focus, and follow what it allows.
    editCommands_ = new EditCommands(this);
    connect(editCommands_, &EditCommands::changed, this, &CMainFrame::UpdateEditCommands);
    for (int id : {cmd::EditUndo, cmd::EditRedo, cmd::EditCut, cmd::EditCopy, cmd::EditPaste,
                   cmd::SelectAll}) {
        connect(Command(id), &QAction::triggered, this, [this, id] {
            QuilApplication::RunCommand([this, id] { editCommands_->Run(id); });
            UpdateEditCommands();
        });
    }
    UpdateEditCommands();
    for (int id : kNotYetAvailable)
        Command(id)->setEnabled(false);
}

void CMainFrame::UpdateCommandStates() {
    const bool loggedIn = doc_ && doc_->IsLoggedIn();
    const bool listed = loggedIn && list_;
    auto enable = [this](int id, bool on) { Command(id)->setEnabled(on); };
    enable(cmd::NewDefect, loggedIn);
    enable(cmd::SaveRecord, loggedIn && doc_->CanUndoOrSave());
    enable(cmd::UndoAllChanges, loggedIn && doc_->CanUndoOrSave());
    enable(cmd::DeleteRecord, listed && doc_->CanDelete());
    enable(cmd::MarkRead, loggedIn && doc_->CanMarkRead());
    enable(cmd::MarkUnread, loggedIn && doc_->CanMarkRead());
    enable(cmd::FirstRecord, listed && doc_->CanMoveTo(CDefectDoc::Move::First));
    enable(cmd::PreviousRecord, listed && doc_->CanMoveTo(CDefectDoc::Move::Previous));
    enable(cmd::NextRecord, listed && doc_->CanMoveTo(CDefectDoc::Move::Next));
    enable(cmd::LastRecord, listed && doc_->CanMoveTo(CDefectDoc::Move::Last));
    enable(cmd::Refresh, listed);
    enable(cmd::Export, listed);
    enable(cmd::SetupLists, doc_ && doc_->IsDatabaseOpen());
    enable(cmd::Options, loggedIn);
    enable(cmd::DatabaseAdministration, doc_ != nullptr);
    if (userPane_ && doc_)
        userPane_->setText(doc_->CurrentUserText());
    UpdateEditCommands();
}

void CMainFrame::UpdateEditCommands() {
    if (!editCommands_)
        return; // the window is going
    for (int id : {cmd::EditUndo, cmd::EditRedo, cmd::EditCut, cmd::EditCopy, cmd::EditPaste,
                   cmd::SelectAll})
        Command(id)->setEnabled(editCommands_->IsEnabled(id));
}

void CMainFrame::FillColumnsMenu(QMenu* menu) {
    menu->clear();
    if (!doc_ || !list_ || !doc_->IsLoggedIn())
        return;
    for (const ColumnsMenuItem& item : doc_->ColumnsMenu()) {
        QAction* action = menu->addAction(item.text);
        action->setCheckable(true);
        action->setChecked(item.checked);
        const int position = item.id - cmd::FirstColumn;
        connect(action, &QAction::triggered, this, [this, position] {
            QuilApplication::RunCommand([this, position] { doc_->OnToggleColumn(position); });
        });
    }
}

void CMainFrame::OptionsCommand() {
    // A stored mail method without a button, or an unreadable shared row, keeps it closed.
    const std::optional<OptionsValues> values = LoadOptions(*doc_, TheLocalSettings());
    if (!values)
        return;
    COptionsSheet sheet(*values, this);
    if (sheet.exec() != QDialog::Accepted)
        return;
    ApplyOptions(*doc_, TheLocalSettings(), sheet.Values(), [this](bool on) {
        ShowTrayIcon(on);
    }).Check();
}

void CMainFrame::NewDefect() {
    if (doc_)
        doc_->OnNewDefect();
}

void CMainFrame::SaveRecord() {
    doc_->SaveRecord(true);
}

void CMainFrame::UndoAllChanges() {
    doc_->ReloadCurrentRecord();
}

void CMainFrame::DeleteRecord() {
    doc_->DeleteSelectedDefects();
}

void CMainFrame::MarkRead() {
    doc_->SetReadState(CDefectDoc::ReadState::Read);
}

void CMainFrame::MarkUnread() {
    doc_->SetReadState(CDefectDoc::ReadState::Unread);
}

void CMainFrame::FirstRecord() {
    doc_->MoveTo(CDefectDoc::Move::First);
}

void CMainFrame::PreviousRecord() {
    doc_->MoveTo(CDefectDoc::Move::Previous);
}

void CMainFrame::NextRecord() {
    doc_->MoveTo(CDefectDoc::Move::Next);
}

void CMainFrame::LastRecord() {
    doc_->MoveTo(CDefectDoc::Move::Last);
}

void CMainFrame::Refresh() {
    doc_->OnRefreshCommand();
}

void CMainFrame::NextPane() {
    if (!list_ || !form_)
        return;
    if (list_->hasFocus())
        form_->setFocus(Qt::TabFocusReason);
    else
        list_->setFocus(Qt::TabFocusReason);
}

void CMainFrame::SetupListsCommand() {
    OpenSetupLists();
    doc_->LoadLookupLists(true);
    doc_->OnRefreshCommand();
}

void CMainFrame::DatabaseAdministration() {
    if (!doc_->ConfirmClose())
        return;
    LocalSettings& settings = TheLocalSettings();
    if (!settings.skipSettingsSaveOnExit) {
        CapturePlacement();
        SaveLocalSettings(settings, *CQuilApp::OpenDefaultStore());
    }
    hide();
    if (doc_->NewDocument()) {
        list_->InitialUpdate();
        form_->InitialUpdate();
        ShowWindowCommand();
        return;
    }
    // Without a database the program ends, and leaves the stored settings as they are.
    settings.skipSettingsSaveOnExit = true;
    quitting_ = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::ExportCommand() {
    FileChoice choice;
    choice.mode = FileChoice::Mode::Save;
    choice.filter = QStringLiteral(
        "Textdatei (*.txt)|*.txt|Komma getrennte Liste (*.csv)|*.csv|XML Datei|*.xml||");
    choice.defaultSuffix = QStringLiteral("txt");
    choice.overwritePrompt = true;
    const std::optional<QString> path = Prompt().ChooseFile(choice);
    if (!path)
        return;
    WaitCursor wait;
    // The list holds the rows the export writes; a long one shows how far it got.
    QProgressDialog progress(QStringLiteral("Exporting defects..."), QString(), 0,
                             doc_->ListModel().rowCount(), this);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setCancelButton(nullptr);
    doc_->ExportList(*path, [this, &progress](qint64 rows) {
        progress.setMaximum(std::max(doc_->ListModel().rowCount(), int(rows)));
        progress.setValue(int(rows));
    });
}

void CMainFrame::Homepage() {
    const QString address = MessageText(msg::HomepageAddress);
    if (!QDesktopServices::openUrl(QUrl(address)))
        Prompt().MessageBox(FormatMessage(msg::BrowserFailed, address, 0L), mb::Ok);
}

void CMainFrame::ShowAbout() {
    CAboutDialog dialog(this);
    dialog.exec();
}

void CMainFrame::RemoveLocalSettingsCommand() {
    const std::unique_ptr<QSettings> store = CQuilApp::OpenDefaultStore();
    RemoveLocalSettings(TheLocalSettings(), *store);
}

} // namespace quil
