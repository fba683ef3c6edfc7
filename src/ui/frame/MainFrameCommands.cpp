/*
 * Connects each of the main window's menu and toolbar actions to a handler and keeps the actions'
 * enabled states in step with the document. Route wraps every handler in
 * QuilApplication::RunCommand and recomputes all states afterwards. SetDocument then ties the
 * document's change signals to the same UpdateCommandStates pass. Most document handlers use doc_
 * without a null check, so they rely on SetDocument having run. The six edit commands are handled
 * apart through EditCommands, whose changed signal refreshes only their own actions. Dialogs run
 * through RunDialog, so the document counts them as open while they are shown.
 */
#include "ui/frame/MainFrameCommands.h"

#include "EditCommands.h"
#include "FrameCommands.h"
#include "MainFrame.h"
#include "MyDialogBar.h"
#include "SendMailCommand.h"
#include "base/CommandIds.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "document/DefectDoc.h"
#include "filters_views/ListColumns.h"
#include "organizers/ViewOrganizer.h"
#include "ui/common/QuilApplication.h"
#include "ui/defect/AttachmentsPage.h"
#include "ui/defect/DefectListView.h"
#include "ui/defect/DefectView.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/OptionsSheet.h"
#include "ui/dialogs/OrganizeFilterDialog.h"
#include "ui/dialogs/OrganizeViewsDialog.h"
#include "ui/dialogs/SetupListsDialog.h"
#include "workstation/LocalSettings.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QUrl>

namespace quil {
namespace {

// Commands whose dialogs come with later work: present in the menus, never enabled.
constexpr CommandId kNotYetAvailable[] = {cmd::FilterDialog, cmd::Split};

// The guide's section about the control that has the focus, or none.
QString SectionAbout(QWidget* focused) {
    // The quick search field sits inside the dialog bar, so it is matched before the parent walk,
    // which would otherwise answer with the bar's section.
    if (focused && focused->objectName() == QLatin1String("quickSearch"))
        return QStringLiteral("Quick search");
    // Walks from the focused widget up through its parents, and the first match wins: a widget
    // named "status" inside the defect form gives the workflow section, not the form's. With no
    // focused widget the loop does not run.
    for (QWidget* widget = focused; widget; widget = widget->parentWidget()) {
        if (qobject_cast<CDefectListView*>(widget))
            return QStringLiteral("The defect list");
        if (qobject_cast<CAttachmentsPage*>(widget))
            return QStringLiteral("Attachments");
        if (widget->objectName() == QLatin1String("status"))
            return QStringLiteral("The workflow");
        if (qobject_cast<CDefectView*>(widget))
            return QStringLiteral("The defect form");
        if (qobject_cast<CMyDialogBar*>(widget))
            return QStringLiteral("Filters and views");
    }
    // An empty section name opens the guide at its start.
    return {};
}

} // namespace

// The frame is the QObject parent, so this object goes when the window does.
MainFrameCommands::MainFrameCommands(CMainFrame& frame)
    : QObject(&frame), frame_(frame), editCommands_(new EditCommands(&frame)) {
    // The only document handler here that checks doc_ before using it.
    Route(cmd::NewDefect, [this] {
        if (doc_)
            doc_->OnNewDefect();
    });
    Route(cmd::SaveRecord, [this] { doc_->Current().SaveNow(); });
    Route(cmd::UndoAllChanges, [this] { doc_->UndoAllChanges(); });
    Route(cmd::DeleteRecord, [this] { doc_->DeleteSelectedDefects(); });
    Route(cmd::MarkRead, [this] { doc_->Current().SetReadState(CurrentDefect::ReadState::Read); });
    Route(cmd::MarkUnread,
          [this] { doc_->Current().SetReadState(CurrentDefect::ReadState::Unread); });
    Route(cmd::FirstRecord, [this] { doc_->List().MoveTo(ListController::Move::First); });
    Route(cmd::PreviousRecord, [this] { doc_->List().MoveTo(ListController::Move::Previous); });
    Route(cmd::NextRecord, [this] { doc_->List().MoveTo(ListController::Move::Next); });
    Route(cmd::LastRecord, [this] { doc_->List().MoveTo(ListController::Move::Last); });
    Route(cmd::Refresh, [this] { doc_->OnRefreshCommand(); });
    Route(cmd::NextPane, [this] { NextPane(); });
    Route(cmd::PreviousPane, [this] { NextPane(); }); // two panes: both ways lead to the other
    Route(cmd::SetupLists, [this] { SetupListsCommand(); });
    Route(cmd::OrganizeFilters, [this] { OrganizeFiltersCommand(); });
    // The list controller passes its organizer to the callback, and the dialog edits it there
    // while counted as an open dialog.
    Route(cmd::OrganizeViews, [this] {
        doc_->List().OrganizeViews([this](ViewOrganizer& organizer) {
            COrganizeViewsDialog dialog(organizer, &frame_);
            RunDialog(dialog);
        });
    });
    Route(cmd::Options, [this] { OptionsCommand(); });
    Route(cmd::DatabaseAdministration, [this] { frame_.ReopenThroughAdministration(); });
    Route(cmd::Export, [this] { ExportCommand(); });
    Route(cmd::SendMail, [this] { SendMailForSelection(*doc_, frame_); });
    Route(cmd::Homepage, [this] { Homepage(); });
    Route(cmd::AppAbout, [this] { ShowAbout(); });
    // Both the topics and the plain help command open the guide at its start; only ContextHelp
    // asks for the focused control's section.
    Route(cmd::HelpTopics, [this] { ShowHelp(false); });
    Route(cmd::Help, [this] { ShowHelp(false); });
    Route(cmd::ContextHelp, [this] { ShowHelp(true); });
    Route(cmd::RemoveLocalSettings, [this] { RemoveLocalSettingsCommand(); });
    Route(cmd::OpenQuillon, [this] { frame_.ShowWindowCommand(); });
    Route(cmd::AppExit, [this] { frame_.Quit(); });
    // The edit commands act on the control that has the focus, and follow what it allows.
    connect(editCommands_, &EditCommands::changed, this, &MainFrameCommands::UpdateEditCommands);
    // These actions bypass Route, so after each one only the edit states are recomputed, not the
    // document-driven ones.
    for (CommandId id : {cmd::EditUndo, cmd::EditRedo, cmd::EditCut, cmd::EditCopy, cmd::EditPaste,
                         cmd::SelectAll}) {
        connect(frame_.Command(id), &QAction::triggered, this, [this, id] {
            QuilApplication::RunCommand([this, id] { editCommands_->Run(id); });
            UpdateEditCommands();
        });
    }
    UpdateEditCommands();
    // UpdateCommandStates never touches these ids, so disabling them once here keeps them off.
    for (CommandId id : kNotYetAvailable)
        frame_.Command(id)->setEnabled(false);
}

MainFrameCommands::~MainFrameCommands() {
    // The focus moves while the window goes; the edit commands stop following it first.
    delete editCommands_;
}

// A command may change the login, the current defect or the selection, so every command is
// followed by a full state pass. The handler is moved into the slot, which keeps the only copy.
void MainFrameCommands::Route(CommandId commandId, std::function<void()> handler) {
    connect(frame_.Command(commandId), &QAction::triggered, this,
            [this, handler = std::move(handler)] {
                QuilApplication::RunCommand(handler);
                UpdateCommandStates();
            });
}

// doc must not be null: it is dereferenced for its list and selection. Changes to the current
// defect, the edit state, the list selection or the form's modified flag each trigger a fresh
// state pass.
void MainFrameCommands::SetDocument(CDefectDoc* doc) {
    doc_ = doc;
    connect(doc, &CDefectDoc::currentDefectChanged, this, &MainFrameCommands::UpdateCommandStates);
    connect(doc, &CDefectDoc::editStateChanged, this, &MainFrameCommands::UpdateCommandStates);
    connect(&doc->List().Selection(), &QItemSelectionModel::selectionChanged, this,
            &MainFrameCommands::UpdateCommandStates);
    connect(frame_.FormView(), &CDefectView::modifiedChanged, this,
            &MainFrameCommands::UpdateCommandStates);
    // Esc stops a list that is still loading. Enabled only then, so that Esc keeps its
    // other meanings (the search field's) the rest of the time.
    auto* stop = new QAction(&frame_);
    stop->setObjectName(QStringLiteral("stopLoading"));
    stop->setShortcut(Qt::Key_Escape);
    stop->setEnabled(false);
    frame_.addAction(stop);
    connect(stop, &QAction::triggered, this,
            [this] { QuilApplication::RunCommand([this] { doc_->List().StopLoading(); }); });
    // The stop action follows the list's loading flag directly, so Esc stops loading only while a
    // load is running.
    connect(&doc->List(), &ListController::loadingChanged, stop, &QAction::setEnabled);
    // This first pass sets the states for the new document before any of its signals arrive.
    UpdateCommandStates();
}

void MainFrameCommands::UpdateCommandStates() {
    // With no document, loggedIn is false and every gated command goes off. With an open database
    // but no login, only SetupLists and DatabaseAdministration stay on among these.
    const bool loggedIn = doc_ && doc_->User().IsLoggedIn();
    const bool listed = loggedIn && frame_.ListView();
    auto enable = [this](CommandId id, bool on) { frame_.Command(id)->setEnabled(on); };
    enable(cmd::NewDefect, loggedIn);
    enable(cmd::SaveRecord, loggedIn && doc_->Current().IsModified());
    enable(cmd::UndoAllChanges,
           loggedIn && (doc_->Current().IsModified() || doc_->Current().IsUnsavedNew()));
    enable(cmd::DeleteRecord, listed && doc_->List().CanDelete());
    enable(cmd::SendMail, listed && doc_->List().CanDelete()); // a selection to mail
    enable(cmd::MarkRead, loggedIn && doc_->Current().CanMarkRead());
    // Both read and unread follow CanMarkRead, so they are always enabled together.
    enable(cmd::MarkUnread, loggedIn && doc_->Current().CanMarkRead());
    enable(cmd::FirstRecord, listed && doc_->List().CanMoveTo(ListController::Move::First));
    enable(cmd::PreviousRecord, listed && doc_->List().CanMoveTo(ListController::Move::Previous));
    enable(cmd::NextRecord, listed && doc_->List().CanMoveTo(ListController::Move::Next));
    enable(cmd::LastRecord, listed && doc_->List().CanMoveTo(ListController::Move::Last));
    enable(cmd::Refresh, listed);
    enable(cmd::Export, listed);
    enable(cmd::OrganizeViews, listed);
    enable(cmd::SetupLists, doc_ && doc_->IsDatabaseOpen());
    enable(cmd::OrganizeFilters, listed);
    enable(cmd::Options, loggedIn);
    enable(cmd::DatabaseAdministration, doc_ != nullptr);
    // Each pass also refreshes the status bar's user pane and the edit commands.
    frame_.ShowCurrentUser();
    UpdateEditCommands();
}

void MainFrameCommands::UpdateEditCommands() {
    for (CommandId id : {cmd::EditUndo, cmd::EditRedo, cmd::EditCut, cmd::EditCopy, cmd::EditPaste,
                         cmd::SelectAll})
        frame_.Command(id)->setEnabled(editCommands_->IsEnabled(id));
}

// The menu is rebuilt on each call. It stays empty without a document, a list view or a logged-in
// user.
void MainFrameCommands::FillColumnsMenu(QMenu* menu) {
    menu->clear();
    if (!doc_ || !frame_.ListView() || !doc_->User().IsLoggedIn())
        return;
    for (const ColumnsMenuItem& item : doc_->List().ColumnsMenu()) {
        QAction* action = menu->addAction(item.text);
        action->setCheckable(true);
        action->setChecked(item.checked);
        // The column's position is the item's command id counted from cmd::FirstColumn: an id of
        // FirstColumn plus 3 toggles column 3.
        const int position = Number(item.id) - Number(cmd::FirstColumn);
        connect(action, &QAction::triggered, this, [this, position] {
            QuilApplication::RunCommand([this, position] { doc_->List().ToggleColumn(position); });
        });
    }
}

void MainFrameCommands::NextPane() {
    CDefectListView* list = frame_.ListView();
    CDefectView* form = frame_.FormView();
    if (!list || !form)
        return;
    // When neither pane has the focus, the list receives it.
    if (list->hasFocus())
        form->setFocus(Qt::TabFocusReason);
    else
        list->setFocus(Qt::TabFocusReason);
}

void MainFrameCommands::SetupListsCommand() {
    doc_->SetupLists([this](LookupTableEditor& editor) {
        // A failure inside is shown and ends the dialog; the lists are read anew all the same.
        QuilApplication::RunCommand([&] {
            CSetupListsDialog dialog(editor, &frame_);
            RunDialog(dialog);
        });
    });
}

void MainFrameCommands::OrganizeFiltersCommand() {
    // Stays empty when no defect is loaded. The callback captures it by reference, so it relies on
    // OrganizeFilters calling back before it returns.
    std::optional<PickListDefect> shown;
    if (doc_->Current().IsLoaded()) {
        const DefectRecord& record = doc_->Current().Record();
        shown =
            PickListDefect{record.ToID, record.ComponentID, record.PriorityID, record.SeverityID};
    }
    doc_->List().OrganizeFilters([&](FilterOrganizer& organizer) {
        COrganizeFilterDialog dialog(organizer, shown, &frame_);
        RunDialog(dialog);
    });
}

void MainFrameCommands::OptionsCommand() {
    // A stored mail method without a button, or an unreadable shared row, keeps it closed.
    const std::optional<OptionsValues> values = doc_->Settings().LoadOptions();
    if (!values)
        return;
    COptionsSheet sheet(*values, frame_.Prompter(), &frame_);
    // Nothing is applied unless the sheet was accepted.
    if (RunDialog(sheet) != QDialog::Accepted)
        return;
    // The callback lets the applied options switch the tray icon on or off.
    doc_->Settings()
        .ApplyOptions(sheet.Values(), [this](bool on) { frame_.ShowTrayIcon(on); })
        .Check();
}

FileChoice ExportFileChoice() {
    FileChoice choice;
    choice.mode = FileChoice::Mode::Save;
    // Pairs of a label and a pattern separated by '|', closed by an empty pair.
    choice.filter = QStringLiteral(
        "Textdatei (*.txt)|*.txt|Komma getrennte Liste (*.csv)|*.csv|XML Datei|*.xml||");
    choice.defaultSuffix = QStringLiteral("txt");
    choice.overwritePrompt = true;
    return choice;
}

void MainFrameCommands::ExportCommand() {
    const std::optional<QString> path = frame_.Prompter().ChooseFile(ExportFileChoice());
    if (!path)
        return;
    // Shows the wait cursor until the export returns.
    WaitCursor wait;
    // The list holds the rows the export writes; a long one shows how far it got.
    QProgressDialog progress(QStringLiteral("Exporting defects..."), QString(), 0,
                             doc_->List().Model().rowCount(), &frame_);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setCancelButton(nullptr);
    // The hotkey waits for the export as for any dialog; the refresh waits for it anyway.
    const ScopedCount open = doc_->DialogOpen();
    doc_->ExportList(*path, [this, &progress](qint64 rows) {
        // If the export reports more rows than the list held, the maximum grows: with 200 listed
        // and 250 reported, the maximum becomes 250.
        progress.setMaximum(std::max(doc_->List().Model().rowCount(), int(rows)));
        progress.setValue(int(rows));
    });
}

void MainFrameCommands::Homepage() {
    // Without a team homepage the guide that comes with the program is the product's page.
    const QString address = frame_.WorkstationSettings().homepage;
    if (address.isEmpty()) {
        ShowUserGuide(&frame_, QString());
        return;
    }
    // When no browser opens the address, the user is told which address failed.
    if (!QDesktopServices::openUrl(QUrl(address)))
        frame_.Prompter().MessageBox(FormatMessage(msg::BrowserNotStarted, address), mb::Ok);
}

void MainFrameCommands::ShowAbout() {
    CAboutDialog dialog(frame_.WorkstationSettings().homepage, &frame_);
    RunDialog(dialog);
}

// The document counts the dialog as open for as long as exec runs. The exec result is returned so
// callers can check for QDialog::Accepted.
int MainFrameCommands::RunDialog(QDialog& dialog) {
    const ScopedCount open = doc_->DialogOpen();
    return dialog.exec();
}

void MainFrameCommands::ShowHelp(bool aboutFocus) {
    // Without aboutFocus, the empty section opens the guide at its start.
    ShowUserGuide(&frame_, aboutFocus ? SectionAbout(QApplication::focusWidget()) : QString());
}

void MainFrameCommands::RemoveLocalSettingsCommand() {
    RemoveLocalSettings(frame_.WorkstationSettings(), frame_.SettingsStore());
}

} // namespace quil
