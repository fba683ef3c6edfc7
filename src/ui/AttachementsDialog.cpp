/*
 * A form page that lists the current defect's attachment folder in a read-only file view. It
 * offers buttons to add files, create the folder and paste a clipboard image, and it accepts
 * dropped local files. Each action that can change the folder goes through RunAndReload, which
 * does nothing without a defect, runs the command through QuilApplication::RunCommand and then
 * calls LoadPage. LoadPage decides whether the view or the Create button and hint are shown. The
 * paste button follows the clipboard's dataChanged signal, and shownPath_ keeps the view from
 * being re-rooted at the same folder.
 */
#include "AttachementsDialog.h"

#include "QuilApplication.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "document/AttachmentCopy.h"
#include "document/AttachmentFolder.h"
#include "document/DefectDoc.h"
#include "storage/AutomationDate.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <cerrno>

namespace quil {
namespace {

// Only local file URLs are kept; a null mime data or one without URLs gives an empty list.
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
    // The first failure wins. A failed write is recorded first, and the file's own error after
    // closing is only checked when nothing failed before it.
    if (error.Failed())
        return error;
    QImageWriter writer(&file, "png");
    if (!writer.write(image))
        error = {EIO, writer.errorString()};
    file.close();
    // Closing writes out what is still buffered, so an error from that shows up only here.
    if (!error.Failed() && file.error() != QFileDevice::NoError)
        error = {EIO, file.errorString()};
    // On any failure the file is removed, so no partial image stays in the folder.
    if (error.Failed())
        file.remove();
    return error;
}

} // namespace

CAttachementsDialog::CAttachementsDialog(CDefectDoc& doc, QWidget* parent)
    : QWidget(parent), doc_(doc) {
    add_ = new QPushButton(tr("&Add..."), this);
    add_->setObjectName(QStringLiteral("add"));
    create_ = new QPushButton(tr("Create"), this);
    create_->setObjectName(QStringLiteral("create"));
    // Create and the hint start hidden; LoadPage decides which of the widgets are shown.
    create_->hide();
    pasteImage_ = new QPushButton(tr("Paste image"), this);
    pasteImage_->setObjectName(QStringLiteral("pasteImage"));
    createHint_ = new QLabel(tr("Click 'Create' to create a folder for attachments."), this);
    createHint_->setObjectName(QStringLiteral("createHint"));
    createHint_->hide();

    folderModel_ = new QFileSystemModel(this);
    // With a read-only model, the view cannot rename or delete files.
    folderModel_->setReadOnly(true);
    folderView_ = new QTreeView(this);
    folderView_->setObjectName(QStringLiteral("folderView"));
    folderView_->setModel(folderModel_);
    // No expand arrows and no expanding: the view shows the folder's own entries as a flat list.
    folderView_->setRootIsDecorated(false);
    folderView_->setItemsExpandable(false);
    folderView_->setSortingEnabled(true);
    folderView_->sortByColumn(0, Qt::AscendingOrder);
    folderView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    folderView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The name column takes the spare width, and every other column fits its content.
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
    // The hint stands where the folder view would be; one of the two fills the page.
    createHint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    createHint_->setWordWrap(true);
    auto* page = new QVBoxLayout(this);
    page->addLayout(buttons);
    page->addWidget(folderView_, 1);
    page->addWidget(createHint_, 1);

    // Every button goes through RunAndReload, so a click without a defect does nothing and any
    // change shows at once.
    connect(add_, &QPushButton::clicked, this, [this] { RunAndReload([this] { OnAdd(); }); });
    connect(create_, &QPushButton::clicked, this, [this] { RunAndReload([this] { OnCreate(); }); });
    connect(pasteImage_, &QPushButton::clicked, this,
            [this] { RunAndReload([this] { PasteImage(); }); });
    auto* paste = new QShortcut(QKeySequence::Paste, this);
    // The shortcut works whenever focus is anywhere in this page, and it takes the same path as
    // the button.
    paste->setContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QShortcut::activated, this, [this] { RunAndReload([this] { PasteImage(); }); });
    connect(folderView_, &QTreeView::activated, this, &CAttachementsDialog::OpenItem);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &CAttachementsDialog::UpdatePasteEnabled);
    setAcceptDrops(true);
    UpdatePasteEnabled();
}

bool CAttachementsDialog::HasDefect() const {
    // Without a defect there is no folder to show, and none may be made beside no database.
    return doc_.IsRecordLoaded() && !doc_.DatabasePath().isEmpty();
}

void CAttachementsDialog::LoadPage() {
    const bool hasDefect = HasDefect();
    // An empty result is taken as the defect having no folder; it leads to Create and the hint in
    // place of the view.
    const QString folder =
        hasDefect ? DefectAttachmentFolder(doc_.DatabasePath(), doc_.Record().Defect_ID, false)
                  : QString();
    // Pointing the view at the folder again would throw away where the user scrolled to.
    if (!folder.isEmpty() && folder != shownPath_) {
        folderModel_->setRootPath(folder);
        folderView_->setRootIndex(folderModel_->index(folder));
        shownPath_ = folder;
    }
    // With a folder, only the view shows. With a defect but no folder, Create and the hint show.
    // Without a defect, all three are hidden and Add is disabled.
    folderView_->setVisible(!folder.isEmpty());
    create_->setVisible(hasDefect && folder.isEmpty());
    createHint_->setVisible(hasDefect && folder.isEmpty());
    add_->setEnabled(hasDefect);
    UpdatePasteEnabled();
}

void CAttachementsDialog::RunAndReload(const std::function<void()>& command) {
    // Checking here lets every command rely on a loaded record and a database path.
    if (!HasDefect())
        return;
    QuilApplication::RunCommand(command);
    // The page is reloaded whatever the command did, so a folder it made or filled shows up.
    LoadPage();
}

void CAttachementsDialog::OnCreate() {
    DefectAttachmentFolder(doc_.DatabasePath(), doc_.Record().Defect_ID, true);
}

void CAttachementsDialog::OnAdd() {
    AddAttachment(doc_.DatabasePath(), doc_.Record().Defect_ID);
}

void CAttachementsDialog::PasteImage() {
    const QImage image = QGuiApplication::clipboard()->image();
    // With no image on the clipboard, the call does nothing.
    if (image.isNull())
        return;
    const QString folder = MakeAttachmentFolder(doc_.DatabasePath(), doc_.Record().Defect_ID);
    const FileError error = SaveScreenshot(image, folder, FromAutomationDate(doc_.NowDate()));
    // A failed save is reported in a message box that carries the error's text.
    if (error.Failed())
        Prompt().MessageBox(FormatMessage(158, error.text), mb::Ok);
}

void CAttachementsDialog::OpenItem(const QModelIndex& index) {
    // An invalid index is ignored; a valid one opens the file with the desktop's default handler.
    if (index.isValid())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folderModel_->filePath(index)));
}

void CAttachementsDialog::UpdatePasteEnabled() {
    const QMimeData* content = QGuiApplication::clipboard()->mimeData();
    // A null mime data disables the button, just as a missing defect does.
    pasteImage_->setEnabled(HasDefect() && content && content->hasImage());
}

void CAttachementsDialog::dragEnterEvent(QDragEnterEvent* event) {
    // An event that is not accepted refuses the drop, so only a page with a defect and at least
    // one local file takes it.
    if (HasDefect() && !LocalFiles(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void CAttachementsDialog::dropEvent(QDropEvent* event) {
    // HasDefect is not checked here; RunAndReload checks it when the queued call runs.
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
                AddDroppedAttachments(doc_.DatabasePath(), doc_.Record().Defect_ID, files);
            });
        },
        Qt::QueuedConnection);
}

} // namespace quil
