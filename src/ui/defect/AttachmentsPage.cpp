/*
 * Shows the current defect's attachment folder in a file tree and lets the user add, create,
 * paste, drop, open, rename and trash its files, each change going through
 * doc_.CurrentAttachments(). RunAndReload runs a change as an application command, then calls
 * LoadPage so the view, buttons and hints match the folder as it is now. LoadPage re-roots the
 * view only when the folder path differs from shownPath_, which the file commands also use to
 * build full paths. A rename flows from the view's editor through AttachmentFolderModel::setData
 * into RenameItem. Error messages and dropped files wait in queued calls until the editor or the
 * drag has let go.
 */
#include "AttachmentsPage.h"

#include "attachments/AttachmentCopy.h"
#include "attachments/DefectAttachments.h"
#include "base/UserPrompt.h"
#include "document/DefectDoc.h"
#include "storage/AutomationDate.h"
#include "ui/common/QuilApplication.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>

namespace quil {
namespace {

// Keeps only URLs that name local files, so a dragged web link adds nothing; null data or data
// without URLs gives an empty list, which dragEnterEvent takes as a reason to refuse the drag.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (data && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile())
                files << url.toLocalFile();
        }
    }
    return files;
}

// The folder's files, named anew in place by the page, which keeps the new name inside the
// defect's folder and never lets it replace another file.
class AttachmentFolderModel : public QFileSystemModel {
public:
    using Rename = std::function<bool(const QModelIndex&, const QString&)>;
    AttachmentFolderModel(Rename rename, QObject* parent)
        : QFileSystemModel(parent), rename_(std::move(rename)) {
        // Read-only stops the base model from renaming files itself, so the file system is only
        // changed through rename_.
        setReadOnly(true);
    }
    // Read-only mode drops the editable flag; putting it back on the name column lets the view
    // open an editor, whose result setData hands to the callback.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags result = QFileSystemModel::flags(index);
        if (index.isValid() && index.column() == 0)
            result |= Qt::ItemIsEditable;
        return result;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        // Edits of other columns or roles are refused, and returning false leaves the view showing
        // the old name.
        if (role != Qt::EditRole || !index.isValid() || index.column() != 0)
            return false;
        return rename_(index, value.toString());
    }

private:
    Rename rename_;
};

} // namespace

CAttachmentsPage::CAttachmentsPage(CDefectDoc& doc, UserPrompt& prompt, QWidget* parent)
    : QWidget(parent), doc_(doc), prompt_(prompt) {
    add_ = new QPushButton(tr("&Add..."), this);
    add_->setObjectName(QStringLiteral("add"));
    create_ = new QPushButton(tr("Create"), this);
    create_->setObjectName(QStringLiteral("create"));
    // Create, its hint and the no-folder hint start hidden; LoadPage decides which of them show.
    create_->hide();
    pasteImage_ = new QPushButton(tr("Paste image"), this);
    pasteImage_->setObjectName(QStringLiteral("pasteImage"));
    createHint_ = new QLabel(tr("Click 'Create' to create a folder for attachments."), this);
    createHint_->setObjectName(QStringLiteral("createHint"));
    createHint_->hide();
    noFolderHint_ = new QLabel(
        tr("No attachment folder is set for this server database. Set one in Options on the "
           "Global page (for everybody) or on the Other page (for this workstation)."),
        this);
    noFolderHint_->setObjectName(QStringLiteral("noFolderHint"));
    noFolderHint_->hide();

    // The model is a child of the page, so the callback's captured this outlives every call the
    // model makes.
    folderModel_ = new AttachmentFolderModel(
        [this](const QModelIndex& index, const QString& name) { return RenameItem(index, name); },
        this);
    folderView_ = new QTreeView(this);
    folderView_->setObjectName(QStringLiteral("folderView"));
    folderView_->setModel(folderModel_);
    folderView_->setRootIsDecorated(false);
    folderView_->setItemsExpandable(false);
    folderView_->setSortingEnabled(true);
    folderView_->sortByColumn(0, Qt::AscendingOrder);
    folderView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Names are edited only through the Rename command, never by a slow second click.
    folderView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    folderView_->header()->setStretchLastSection(false);
    folderView_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < folderModel_->columnCount(); ++column)
        folderView_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The view stays hidden until LoadPage finds a folder; SelectedNames, UpdateFileCommands and
    // OpenFolder treat a hidden view as no folder shown.
    folderView_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(create_);
    buttons->addWidget(pasteImage_);
    buttons->addStretch(1);
    // The hints stand where the folder view would be; one of the three fills the page.
    for (QLabel* hint : {createHint_, noFolderHint_}) {
        hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        hint->setWordWrap(true);
    }
    auto* page = new QVBoxLayout(this);
    page->addLayout(buttons);
    page->addWidget(folderView_, 1);
    page->addWidget(createHint_, 1);
    page->addWidget(noFolderHint_, 1);

    // Going through RunAndReload makes a new folder or added file appear as soon as the command
    // ends.
    connect(add_, &QPushButton::clicked, this, [this] { RunAndReload([this] { OnAdd(); }); });
    connect(create_, &QPushButton::clicked, this, [this] { RunAndReload([this] { OnCreate(); }); });
    connect(pasteImage_, &QPushButton::clicked, this, &CAttachmentsPage::PasteImageFromClipboard);
    connect(folderView_, &QTreeView::activated, this, &CAttachmentsPage::OpenItem);
    // Must come after setModel, because it connects to the selection model the view only has once
    // it has a model.
    AddFileCommands();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &CAttachmentsPage::UpdatePasteEnabled);
    setAcceptDrops(true);
    UpdatePasteEnabled();
}

bool CAttachmentsPage::HasDefect() const {
    return doc_.CurrentAttachments().CanHaveFolder();
}

void CAttachmentsPage::LoadPage() {
    const DefectAttachments attachments = doc_.CurrentAttachments();
    const bool hasDefect = attachments.CanHaveFolder();
    // Shown whether or not there is a defect, since it depends only on the server database's
    // settings.
    noFolderHint_->setVisible(attachments.LacksServerFolder());
    const QString folder = attachments.Folder();
    // Pointing the view at the folder again would throw away where the user scrolled to.
    if (!folder.isEmpty() && folder != shownPath_) {
        folderModel_->setRootPath(folder);
        folderView_->setRootIndex(folderModel_->index(folder));
        // What was selected in another defect's folder must not be acted on in this one.
        folderView_->selectionModel()->clear();
        shownPath_ = folder;
    }
    // Example: a defect without a folder gives an empty path, so the view hides and, when a defect
    // is current, Create and its hint show in its place.
    folderView_->setVisible(!folder.isEmpty());
    create_->setVisible(hasDefect && folder.isEmpty());
    createHint_->setVisible(hasDefect && folder.isEmpty());
    add_->setEnabled(hasDefect);
    UpdatePasteEnabled();
    UpdateFileCommands();
}

void CAttachmentsPage::RunAndReload(const std::function<void()>& command) {
    // Without a current defect neither the command runs nor the page reloads.
    if (!HasDefect())
        return;
    QuilApplication::RunCommand(command);
    LoadPage();
}

void CAttachmentsPage::OnCreate() {
    doc_.CurrentAttachments().CreateFolder();
}

void CAttachmentsPage::OnAdd() {
    doc_.CurrentAttachments().AddChosenFile();
}

bool CAttachmentsPage::CanPasteImage() const {
    const QMimeData* content = QGuiApplication::clipboard()->mimeData();
    // Needs both a current defect and an image on the clipboard; text alone gives false and
    // disables the button.
    return HasDefect() && content && content->hasImage();
}

void CAttachmentsPage::PasteImageFromClipboard() {
    RunAndReload([this] { PasteImage(); });
}

void CAttachmentsPage::keyPressEvent(QKeyEvent* event) {
    // In the main window Ctrl+V is the window's Paste command, which brings it here: a
    // shortcut of the page's own on that key would make two, and Qt fires neither. Where no
    // command takes the key first, as for the page on its own, the page takes it itself.
    if (event->matches(QKeySequence::Paste) && CanPasteImage()) {
        PasteImageFromClipboard();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CAttachmentsPage::PasteImage() {
    const QImage image = QGuiApplication::clipboard()->image();
    // A clipboard without a picture adds nothing, though RunAndReload still reloads the page
    // afterwards.
    if (image.isNull())
        return;
    // The picture is encoded as PNG in memory; a writer failure is reported as EIO with the
    // writer's own message, and no file is added.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        ShowCopyFailure({EIO, writer.errorString()});
        return;
    }
    doc_.CurrentAttachments().AddPicture(png, FromAutomationDate(doc_.NowDate()));
}

void CAttachmentsPage::OpenItem(const QModelIndex& index) {
    // An invalid index, such as activation on empty space, opens nothing; otherwise the desktop's
    // default application opens the file.
    if (index.isValid())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folderModel_->filePath(index)));
}

void CAttachmentsPage::AddFileCommands() {
    const auto add = [this](const QString& text, const char* name, const char* icon,
                            const QList<QKeySequence>& keys, std::function<void()> command) {
        // Each action belongs to the file view, so the view's actions context menu lists it and
        // its key works only there.
        auto* action = new QAction(QIcon::fromTheme(QLatin1String(icon)), text, folderView_);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        // Only while the file view has the focus: the fields and the window keep these keys.
        action->setShortcutContext(Qt::WidgetShortcut);
        // Each trigger runs the command through QuilApplication::RunCommand; unlike the buttons,
        // these commands do not reload the page afterwards.
        connect(action, &QAction::triggered, this,
                [command = std::move(command)] { QuilApplication::RunCommand(command); });
        folderView_->addAction(action);
        return action;
    };
    open_ = add(tr("&Open"), "openAttachment", "document-open",
                {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                [this] { OpenSelected(); });
    openFolder_ = add(tr("Open containing &folder"), "openAttachmentFolder", "folder-open", {},
                      [this] { OpenFolder(); });
    rename_ = add(tr("&Rename"), "renameAttachment", "edit-rename", {QKeySequence(Qt::Key_F2)},
                  [this] { RenameCurrent(); });
    trash_ = add(tr("Move to &trash"), "trashAttachment", "user-trash",
                 {QKeySequence(Qt::Key_Delete)}, [this] { TrashSelected(); });
    folderView_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(folderView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CAttachmentsPage::UpdateFileCommands);
    UpdateFileCommands();
}

void CAttachmentsPage::UpdateFileCommands() {
    // Example: two selected files enable Open and Move to trash but not Rename, which needs
    // exactly one.
    const qsizetype selected = SelectedNames().size();
    open_->setEnabled(selected > 0);
    // Opening the folder needs no selection, only a folder on show.
    openFolder_->setEnabled(HasDefect() && !folderView_->isHidden());
    rename_->setEnabled(selected == 1);
    trash_->setEnabled(selected > 0);
}

QStringList CAttachmentsPage::SelectedNames() const {
    // No defect or no folder shown yields an empty list, which disables the selection commands.
    if (!HasDefect() || folderView_->isHidden())
        return {};
    QModelIndexList rows = folderView_->selectionModel()->selectedRows(0);
    // Sorted by row so names come in the order the view lists them rather than the order they were
    // selected in.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList names;
    for (const QModelIndex& row : rows) {
        // Rows anywhere other than directly under the shown folder are left out.
        if (row.parent() == folderView_->rootIndex())
            names << folderModel_->fileName(row);
    }
    return names;
}

void CAttachmentsPage::OpenSelected() {
    // Full paths are built from shownPath_, the folder LoadPage last showed.
    for (const QString& name : SelectedNames())
        QDesktopServices::openUrl(QUrl::fromLocalFile(shownPath_ + QLatin1Char('/') + name));
}

void CAttachmentsPage::OpenFolder() {
    if (HasDefect() && !folderView_->isHidden())
        QDesktopServices::openUrl(QUrl::fromLocalFile(shownPath_));
}

void CAttachmentsPage::RenameCurrent() {
    const QStringList names = SelectedNames();
    if (names.size() != 1)
        return;
    // Example: "report.final.pdf" has its last dot at 12, so "report.final" is selected; ".bashrc"
    // (dot at 0) or a name without a dot selects the whole name.
    const QModelIndex item = folderModel_->index(shownPath_ + QLatin1Char('/') + names.front());
    folderView_->setCurrentIndex(item);
    // edit() opens the editor even though the view's own edit triggers are switched off.
    folderView_->edit(item);
    // The name before its extension is selected, as file managers do, so that typing replaces
    // the name and keeps the type.
    if (auto* editor = qobject_cast<QLineEdit*>(folderView_->indexWidget(item))) {
        const int dot = editor->text().lastIndexOf(QLatin1Char('.'));
        editor->setSelection(0, dot > 0 ? dot : editor->text().size());
    }
}

bool CAttachmentsPage::RenameItem(const QModelIndex& index, const QString& newName) {
    // Only files directly in the shown folder, and only while a defect is current, can be renamed
    // this way.
    if (!HasDefect() || index.parent() != folderView_->rootIndex())
        return false;
    const FileError error =
        doc_.CurrentAttachments().Rename(folderModel_->fileName(index), newName);
    if (!error.Failed()) {
        // The file keeps the selection under its new name, once the editor has let go of it.
        QMetaObject::invokeMethod(
            this,
            [this, path = shownPath_ + QLatin1Char('/') + newName] {
                const QModelIndex renamed = folderModel_->index(path);
                // Reselected only if the renamed file has turned up in the model under the shown
                // folder by the time the queued call runs.
                if (renamed.isValid() && renamed.parent() == folderView_->rootIndex())
                    folderView_->setCurrentIndex(renamed);
            },
            Qt::QueuedConnection);
        // True tells the view the edit took, so it shows the new name.
        return true;
    }
    // Told once the editor has closed: a message box now would take the focus from the editor
    // halfway through handing over the name.
    QMetaObject::invokeMethod(
        this,
        [this, text = error.text] {
            QuilApplication::RunCommand(
                [this, &text] { prompt_.MessageBox(text, mb::Ok | mb::IconWarning); });
        },
        Qt::QueuedConnection);
    return false;
}

void CAttachmentsPage::TrashSelected() {
    // With nothing selected, the call receives an empty list.
    doc_.CurrentAttachments().Trash(SelectedNames());
}

void CAttachmentsPage::UpdatePasteEnabled() {
    pasteImage_->setEnabled(CanPasteImage());
}

void CAttachmentsPage::dragEnterEvent(QDragEnterEvent* event) {
    // Without accept the drag is refused and no drop follows; with no current defect or no local
    // files the cursor shows no drop.
    if (HasDefect() && !LocalFiles(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void CAttachmentsPage::dropEvent(QDropEvent* event) {
    // The defect is not checked here; RunAndReload checks it when the queued call runs, so files
    // dropped after the defect is gone are not added.
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The copy may ask about taken names; that waits until the drag has ended.
    QMetaObject::invokeMethod(
        this,
        [this, files] {
            // The file list is copied into both lambdas, so it outlives the drop event.
            RunAndReload([this, files] { doc_.CurrentAttachments().AddFiles(files); });
        },
        Qt::QueuedConnection);
}

} // namespace quil
