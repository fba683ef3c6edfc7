#include "document/AttachmentFolder.h"
#include "document/DocumentFixture.h"
#include "ui/AttachementsDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUrl>

namespace quil {
namespace {

// Receives what the page hands to the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

class AttachmentsPageTest : public test::DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        first_ = AddDefect(QStringLiteral("Crash on start"));
        second_ = AddDefect(QStringLiteral("Slow list"));
        doc_ = OpenAs(QStringLiteral("anna"), frame_, form_, header_);
        doc_->GoToDefect(first_);
        ASSERT_TRUE(doc_->IsRecordLoaded());
        page_ = std::make_unique<CAttachementsDialog>(*doc_);
        page_->resize(520, 260);
        page_->show();
        page_->LoadPage();
    }
    void TearDown() override {
        page_.reset();
        doc_.reset();
        QGuiApplication::clipboard()->clear();
        DocumentFixture::TearDown();
    }

    template <typename T> T* Child(const char* name) {
        T* child = page_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QTreeView* View() { return Child<QTreeView>("folderView"); }
    // The folder the view shows, or empty when it points nowhere.
    QString ShownFolder() {
        auto* model = qobject_cast<QFileSystemModel*>(View()->model());
        return View()->rootIndex().isValid() ? model->filePath(View()->rootIndex()) : QString();
    }
    QString Folder(qint32 id) { return DefectAttachmentFolder(path_, id, false); }

    test::FakeFrame frame_;
    test::FakeForm form_;
    test::FakeListHeader header_;
    std::unique_ptr<CDefectDoc> doc_;
    std::unique_ptr<CAttachementsDialog> page_;
    qint32 first_ = 0;
    qint32 second_ = 0;
};

TEST_F(AttachmentsPageTest, ADefectWithoutFolderOffersAddAndCreateWithTheHint) {
    EXPECT_TRUE(Child<QPushButton>("add")->isVisible());
    EXPECT_EQ(Child<QPushButton>("add")->text(), QStringLiteral("&Add..."));
    EXPECT_TRUE(Child<QPushButton>("create")->isVisible());
    EXPECT_TRUE(Child<QLabel>("createHint")->isVisible());
    EXPECT_EQ(Child<QLabel>("createHint")->text(),
              QStringLiteral("Click 'Create' to create a folder for attachments."));
    EXPECT_FALSE(View()->isVisible());
    EXPECT_TRUE(Folder(first_).isEmpty()) << "loading the page makes no folder";
}

TEST_F(AttachmentsPageTest, WithoutADefectNothingCanBeAddedOrCreated) {
    test::FakeFrame frame;
    const auto closed = MakeDocument(frame);
    CAttachementsDialog page(*closed);
    page.show();
    page.LoadPage();
    EXPECT_FALSE(page.findChild<QPushButton*>("add")->isEnabled());
    EXPECT_FALSE(page.findChild<QPushButton*>("create")->isVisible());
    EXPECT_FALSE(page.findChild<QTreeView*>("folderView")->isVisible());
}

TEST_F(AttachmentsPageTest, CreateMakesTheFolderAndShowsIt) {
    QTest::mouseClick(Child<QPushButton>("create"), Qt::LeftButton);

    ASSERT_FALSE(Folder(first_).isEmpty());
    EXPECT_TRUE(View()->isVisible());
    EXPECT_EQ(ShownFolder(), Folder(first_));
    EXPECT_FALSE(Child<QPushButton>("create")->isVisible());
    EXPECT_FALSE(Child<QLabel>("createHint")->isVisible());
    page_->layout()->activate();
    EXPECT_GT(View()->geometry().bottom(), page_->height() * 3 / 4) << "the view fills the page";
}

TEST_F(AttachmentsPageTest, TheSameFolderIsNotNavigatedToAgain) {
    DefectAttachmentFolder(path_, first_, true);
    DefectAttachmentFolder(path_, second_, true);
    page_->LoadPage();
    ASSERT_EQ(ShownFolder(), Folder(first_));

    // The user moved the view elsewhere; loading the same defect leaves it there.
    View()->setRootIndex(QModelIndex());
    page_->LoadPage();
    EXPECT_EQ(ShownFolder(), QString());

    doc_->GoToDefect(second_);
    page_->LoadPage();
    EXPECT_EQ(ShownFolder(), Folder(second_));
    doc_->GoToDefect(first_);
    page_->LoadPage();
    EXPECT_EQ(ShownFolder(), Folder(first_));
}

TEST_F(AttachmentsPageTest, AddCopiesTheFileAndShowsTheNewFolderAtOnce) {
    folder_.WriteFile(QStringLiteral("trace.log"), "trace");
    prompt_.AnswerFile(folder_.Path(QStringLiteral("trace.log")));

    QTest::mouseClick(Child<QPushButton>("add"), Qt::LeftButton);

    EXPECT_TRUE(QFile::exists(Folder(first_) + QStringLiteral("/trace.log")));
    EXPECT_TRUE(View()->isVisible());
    EXPECT_FALSE(Child<QPushButton>("create")->isVisible());
}

TEST_F(AttachmentsPageTest, PastingAnImageSavesItAsAPictureNamedByTheTime) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    ASSERT_TRUE(Child<QPushButton>("pasteImage")->isEnabled());

    QApplication::setActiveWindow(page_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page_.get()));
    Child<QPushButton>("add")->setFocus();
    QTest::keyClick(Child<QPushButton>("add"), Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(Child<QPushButton>("pasteImage"), Qt::LeftButton);

    const QString folder = Folder(first_);
    const QImage first(folder + QStringLiteral("/screenshot-2026-12-14_10-00-00.png"));
    EXPECT_EQ(first.size(), QSize(4, 3));
    EXPECT_EQ(first.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/screenshot-2026-12-14_10-00-00-2.png")));
    EXPECT_TRUE(View()->isVisible());
}

TEST_F(AttachmentsPageTest, DroppedFilesAreCopiedIntoTheFolder) {
    folder_.WriteFile(QStringLiteral("dump.bin"), "dump");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder_.Path(QStringLiteral("dump.bin")))});
    QDragEnterEvent enter(QPoint(20, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page_.get(), &enter);
    ASSERT_TRUE(enter.isAccepted()) << "a drop goes only where the drag was accepted";
    QDropEvent drop(QPointF(20, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page_.get(), &drop);
    QCoreApplication::processEvents();

    EXPECT_TRUE(QFile::exists(Folder(first_) + QStringLiteral("/dump.bin")));
    EXPECT_TRUE(View()->isVisible());
}

TEST_F(AttachmentsPageTest, ActivatingAFileOpensItWithTheDesktop) {
    DefectAttachmentFolder(path_, first_, true);
    QFile file(Folder(first_) + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    page_->LoadPage();

    auto* model = qobject_cast<QFileSystemModel*>(View()->model());
    const QModelIndex index = model->index(file.fileName());
    ASSERT_TRUE(index.isValid());
    emit View()->activated(index);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(file.fileName())});
}

} // namespace
} // namespace quil

#include "AttachmentsPageTest.moc"
