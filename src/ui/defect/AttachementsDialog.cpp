#include "AttachementsDialog.h"

#include "base/DatabaseAddress.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "document/AttachmentCopy.h"
#include "document/AttachmentFiles.h"
#include "document/AttachmentFolder.h"
#include "document/DefectDoc.h"
#include "storage/AutomationDate.h"
#include "ui/common/QuilApplication.h"

#include <QAction>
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

// Writes the picture into a file of its own in the folder; the text says why it failed.
FileError SaveScreenshot(const QImage& image, const QString& folder, const QDateTime& moment) {
    QFile file;
    FileError error = CreateScreenshotFile(folder, moment, file);
    if (error.Failed())
        return error;
    QImageWriter writer(&file, "png");
    if (!writer.write(image))
        error = {EIO, writer.errorString()};
    file.close();
    if (!error.Failed() && file.error() != QFileDevice::NoError)
        error = {EIO, file.errorString()};
    if (error.Failed())
        file.remove();
    return error;
}

// The folder's files, named anew in place by the page, which keeps the new name inside the
// defect's folder and never lets it replace another file.
class AttachmentFolderModel : public QFileSystemModel {
public:
    using Rename = std::function<bool(const QModelIndex&, const QString&)>;
    AttachmentFolderModel(Rename rename, QObject* parent)
        : QFileSystemModel(parent), rename_(std::move(rename)) {
        setReadOnly(true);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags result = QFileSystemModel::flags(index);
        if (index.isValid() && index.column() == 0)
            result |= Qt::ItemIsEditable;
        return result;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !index.isValid() || index.column() != 0)
            return false;
        return rename_(index, value.toString());
    }

private:
    Rename rename_;
};

} // namespace

CAttachementsDialog::CAttachementsDialog(CDefectDoc& doc, QWidget* parent)
    : QWidget(parent), doc_(doc) {
    add_ = new QPushButton(tr("&Add..."), this);
    add_->setObjectName(QStringLiteral("add"));
    create_ = new QPushButton(tr("Create"), this);
    create_->setObjectName(QStringLiteral("create"));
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

    connect(add_, &QPushButton::clicked, this, [this] { RunAndReload([this] { OnAdd(); }); });
    connect(create_, &QPushButton::clicked, this, [this] { RunAndReload([this] { OnCreate(); }); });
    connect(pasteImage_, &QPushButton::clicked, this,
            &CAttachementsDialog::PasteImageFromClipboard);
    connect(folderView_, &QTreeView::activated, this, &CAttachementsDialog::OpenItem);
    AddFileCommands();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &CAttachementsDialog::UpdatePasteEnabled);
    setAcceptDrops(true);
    UpdatePasteEnabled();
}

bool CAttachementsDialog::HasDefect() const {
    // Without a defect there is no folder to show, and none may be made beside no database or
    // for a server database whose folder is not set.
    return doc_.Current().IsLoaded() && !doc_.DatabasePath().isEmpty() &&
           HasAttachmentRoot(doc_.DatabasePath());
}

void CAttachementsDialog::LoadPage() {
    const bool hasDefect = HasDefect();
    noFolderHint_->setVisible(doc_.Current().IsLoaded() && IsServerAddress(doc_.DatabasePath()) &&
                              !hasDefect);
    const QString folder =
        hasDefect
            ? DefectAttachmentFolder(doc_.DatabasePath(), doc_.Current().Record().Defect_ID, false)
            : QString();
    // Pointing the view at the folder again would throw away where the user scrolled to.
    if (!folder.isEmpty() && folder != shownPath_) {
        folderModel_->setRootPath(folder);
        folderView_->setRootIndex(folderModel_->index(folder));
        // What was selected in another defect's folder must not be acted on in this one.
        folderView_->selectionModel()->clear();
        shownPath_ = folder;
    }
    folderView_->setVisible(!folder.isEmpty());
    create_->setVisible(hasDefect && folder.isEmpty());
    createHint_->setVisible(hasDefect && folder.isEmpty());
    add_->setEnabled(hasDefect);
    UpdatePasteEnabled();
    UpdateFileCommands();
}

void CAttachementsDialog::RunAndReload(const std::function<void()>& command) {
    if (!HasDefect())
        return;
    QuilApplication::RunCommand(command);
    LoadPage();
}

void CAttachementsDialog::OnCreate() {
    DefectAttachmentFolder(doc_.DatabasePath(), doc_.Current().Record().Defect_ID, true);
}

void CAttachementsDialog::OnAdd() {
    AddAttachment(doc_.DatabasePath(), doc_.Current().Record().Defect_ID);
}

bool CAttachementsDialog::CanPasteImage() const {
    const QMimeData* content = QGuiApplication::clipboard()->mimeData();
    return HasDefect() && content && content->hasImage();
}

void CAttachementsDialog::PasteImageFromClipboard() {
    RunAndReload([this] { PasteImage(); });
}

void CAttachementsDialog::keyPressEvent(QKeyEvent* event) {
    // In the main window Ctrl+V is the window's Paste command, which brings it here: a
    // shortcut of the page's own on that key would make two, and Qt fires neither. Where no
    // command takes the key first, as for the page on its own, the page takes it itself.
    if (event->matches(QKeySequence::Paste) && CanPasteImage()) {
        PasteImageFromClipboard();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CAttachementsDialog::PasteImage() {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return;
    const QString folder =
        MakeAttachmentFolder(doc_.DatabasePath(), doc_.Current().Record().Defect_ID);
    const FileError error = SaveScreenshot(image, folder, FromAutomationDate(doc_.NowDate()));
    if (error.Failed())
        Prompt().MessageBox(FormatMessage(msg::CopyFailed, error.text), mb::Ok);
}

void CAttachementsDialog::OpenItem(const QModelIndex& index) {
    if (index.isValid())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folderModel_->filePath(index)));
}

void CAttachementsDialog::AddFileCommands() {
    const auto add = [this](const QString& text, const char* name, const char* icon,
                            const QList<QKeySequence>& keys, std::function<void()> command) {
        auto* action = new QAction(QIcon::fromTheme(QLatin1String(icon)), text, folderView_);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        // Only while the file view has the focus: the fields and the window keep these keys.
        action->setShortcutContext(Qt::WidgetShortcut);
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
            &CAttachementsDialog::UpdateFileCommands);
    UpdateFileCommands();
}

void CAttachementsDialog::UpdateFileCommands() {
    const qsizetype selected = SelectedNames().size();
    open_->setEnabled(selected > 0);
    openFolder_->setEnabled(HasDefect() && !folderView_->isHidden());
    rename_->setEnabled(selected == 1);
    trash_->setEnabled(selected > 0);
}

QStringList CAttachementsDialog::SelectedNames() const {
    if (!HasDefect() || folderView_->isHidden())
        return {};
    QModelIndexList rows = folderView_->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList names;
    for (const QModelIndex& row : rows) {
        if (row.parent() == folderView_->rootIndex())
            names << folderModel_->fileName(row);
    }
    return names;
}

void CAttachementsDialog::OpenSelected() {
    for (const QString& name : SelectedNames())
        QDesktopServices::openUrl(QUrl::fromLocalFile(shownPath_ + QLatin1Char('/') + name));
}

void CAttachementsDialog::OpenFolder() {
    if (HasDefect() && !folderView_->isHidden())
        QDesktopServices::openUrl(QUrl::fromLocalFile(shownPath_));
}

void CAttachementsDialog::RenameCurrent() {
    const QStringList names = SelectedNames();
    if (names.size() != 1)
        return;
    const QModelIndex item = folderModel_->index(shownPath_ + QLatin1Char('/') + names.front());
    folderView_->setCurrentIndex(item);
    folderView_->edit(item);
    // The name before its extension is selected, as file managers do, so that typing replaces
    // the name and keeps the type.
    if (auto* editor = qobject_cast<QLineEdit*>(folderView_->indexWidget(item))) {
        const int dot = editor->text().lastIndexOf(QLatin1Char('.'));
        editor->setSelection(0, dot > 0 ? dot : editor->text().size());
    }
}

bool CAttachementsDialog::RenameItem(const QModelIndex& index, const QString& newName) {
    if (!HasDefect() || index.parent() != folderView_->rootIndex())
        return false;
    const FileError error = RenameAttachment(shownPath_, folderModel_->fileName(index), newName);
    if (!error.Failed()) {
        // The file keeps the selection under its new name, once the editor has let go of it.
        QMetaObject::invokeMethod(
            this,
            [this, path = shownPath_ + QLatin1Char('/') + newName] {
                const QModelIndex renamed = folderModel_->index(path);
                if (renamed.isValid() && renamed.parent() == folderView_->rootIndex())
                    folderView_->setCurrentIndex(renamed);
            },
            Qt::QueuedConnection);
        return true;
    }
    // Told once the editor has closed: a message box now would take the focus from the editor
    // halfway through handing over the name.
    QMetaObject::invokeMethod(
        this,
        [text = error.text] {
            QuilApplication::RunCommand(
                [&text] { Prompt().MessageBox(text, mb::Ok | mb::IconWarning); });
        },
        Qt::QueuedConnection);
    return false;
}

void CAttachementsDialog::TrashSelected() {
    TrashAttachments(shownPath_, SelectedNames());
}

void CAttachementsDialog::UpdatePasteEnabled() {
    pasteImage_->setEnabled(CanPasteImage());
}

void CAttachementsDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (HasDefect() && !LocalFiles(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void CAttachementsDialog::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The copy may ask about taken names; that waits until the drag has ended.
    QMetaObject::invokeMethod(
        this,
        [this, files] {
            RunAndReload([this, files] {
                AddDroppedAttachments(doc_.DatabasePath(), doc_.Current().Record().Defect_ID,
                                      files);
            });
        },
        Qt::QueuedConnection);
}

} // namespace quil
