/*
 * Tests the attachments page of a defect against a fixture document that holds two defects with
 * the first one open. Each test shows the page, calls LoadPage, and checks two things: which of
 * the add, create, hint and file-view widgets are visible or enabled, and what ends up in the
 * defect's folder on disk. Folder() looks the folder up without creating it, so an empty result
 * means no folder exists yet. Whatever the page hands to the desktop to open is captured by
 * pointing the "file" URL handler at an OpenedUrls object. The derived fixture adds a folder
 * holding two files and a private data home, so that moves to the trash stay inside the test's
 * folder; it then checks the view's commands, keys and in-place renaming.
 */
#include "ui/defect/AttachmentsPage.h"
#include "attachments/AttachmentFolder.h"
#include "document/DocumentFixture.h"
#include "storage/AttachmentRoots.h"
#include "support/EngineDatabase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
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
    // Every URL handed over, in call order; tests compare the whole list, so an extra or repeated
    // open fails them.
    QList<QUrl> urls;
public slots:
    // Declared as a slot because QDesktopServices::setUrlHandler calls its receiver by the method
    // name given as a string, here "Open".
    void Open(const QUrl& url) { urls << url; }
};

class AttachmentsPageTest : public test::DocumentFixture {
protected:
    // The defects are added before the document opens, and the document moves to the first defect
    // before the page is built, so LoadPage starts on a loaded defect.
    void SetUp() override {
        DocumentFixture::SetUp();
        first_ = AddDefect(QStringLiteral("Crash on start"));
        second_ = AddDefect(QStringLiteral("Slow list"));
        doc_ = OpenAs(QStringLiteral("anna"), frame_, form_, header_);
        doc_->GoToDefect(first_);
        ASSERT_TRUE(doc_->Current().IsLoaded());
        // The page is built on *doc_, so doc_ has to outlive page_.
        page_ = std::make_unique<CAttachmentsPage>(*doc_, prompt_);
        // The fixed size gives the layout check in CreateMakesTheFolderAndShowsIt a known height
        // of 260 to compare against.
        page_->resize(520, 260);
        page_->show();
        page_->LoadPage();
    }
    void TearDown() override {
        // The page goes before the document it was built on. The clipboard is emptied so that the
        // image left by the paste test does not carry over into later tests.
        page_.reset();
        doc_.reset();
        QGuiApplication::clipboard()->clear();
        DocumentFixture::TearDown();
    }

    // Uses EXPECT rather than ASSERT: a missing child records a failure that names it, and the
    // call returns null.
    template <typename T> T* Child(const char* name) {
        T* child = page_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QTreeView* View() { return Child<QTreeView>("folderView"); }
    // The folder the view shows, or empty when it points nowhere.
    QString ShownFolder() {
        auto* model = qobject_cast<QFileSystemModel*>(View()->model());
        // An invalid root index means the view points nowhere; that case gives an empty string
        // rather than asking the model for a path.
        return View()->rootIndex().isValid() ? model->filePath(View()->rootIndex()) : QString();
    }
    // Passing false only looks the folder up and never creates it, so the result stays empty until
    // some action has made the folder.
    QString Folder(qint32 id) { return DefectAttachmentFolder(path_, id, false); }

    test::FakeFrame frame_;
    test::FakeForm form_;
    test::FakeListHeader header_;
    std::unique_ptr<CDefectDoc> doc_;
    std::unique_ptr<CAttachmentsPage> page_;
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
    // An empty path here shows that LoadPage alone created nothing on disk.
    EXPECT_TRUE(Folder(first_).isEmpty()) << "loading the page makes no folder";
}

// The document from MakeDocument has no defect open. The page is looked up directly because
// Child() searches only page_.
TEST_F(AttachmentsPageTest, WithoutADefectNothingCanBeAddedOrCreated) {
    test::FakeFrame frame;
    const auto closed = MakeDocument(frame);
    CAttachmentsPage page(*closed, prompt_);
    page.show();
    page.LoadPage();
    EXPECT_FALSE(page.findChild<QPushButton*>("add")->isEnabled());
    EXPECT_FALSE(page.findChild<QPushButton*>("create")->isVisible());
    EXPECT_FALSE(page.findChild<QTreeView*>("folderView")->isVisible());
}

// A server database keeps no folder beside it: until one is set the page says where to set it
// and offers nothing; once set, the page offers Create as for a file.
TEST_F(AttachmentsPageTest, AServerDatabaseWithoutAFolderSaysWhereToSetOne) {
    if (!test::ServerDatabase::Available())
        GTEST_SKIP() << "no test server: run the tests through tools/test.sh";
    test::ServerDatabase server;
    qint32 id = 0;
    {
        // The session lives only inside this block, which adds the users and the defect before the
        // document opens the same database.
        db::Session session;
        ASSERT_EQ(session.Open(server.Address()), hr::Ok);
        AddUsers(session);
        id = AddDefectTo(session, QStringLiteral("Crash on the server"));
    }
    // The destructor clears the root set for this server address when the test ends, even after an
    // early ASSERT return, so later tests start with no root.
    const struct Forget {
        QString address;
        ~Forget() { SetServerAttachmentRoot(address, QString()); }
    } forget{server.Address()};
    test::FakeFrame frame;
    test::FakeForm form;
    test::FakeListHeader header;
    auto doc = OpenAt(server.Address(), QStringLiteral("anna"), frame, form, header);
    doc->GoToDefect(id);
    ASSERT_TRUE(doc->Current().IsLoaded());
    CAttachmentsPage page(*doc, prompt_);
    page.resize(520, 260);
    page.show();
    page.LoadPage();

    auto* noFolder = page.findChild<QLabel*>("noFolderHint");
    ASSERT_NE(noFolder, nullptr);
    EXPECT_TRUE(noFolder->isVisible());
    EXPECT_EQ(noFolder->text(),
              QStringLiteral("No attachment folder is set for this server database. Set one in "
                             "Options on the Global page (for everybody) or on the Other page "
                             "(for this workstation)."));
    EXPECT_FALSE(page.findChild<QPushButton*>("create")->isVisible());
    EXPECT_FALSE(page.findChild<QLabel*>("createHint")->isVisible());
    EXPECT_FALSE(page.findChild<QPushButton*>("add")->isEnabled());
    EXPECT_FALSE(page.findChild<QTreeView*>("folderView")->isVisible());

    // Setting a workstation root and loading again turns the page into the file-database case: the
    // hint is hidden, Add is enabled and Create works.
    const QString share = folder_.Path(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(share));
    doc->Settings().SetWorkstationAttachmentRoot(share);
    page.LoadPage();
    EXPECT_FALSE(noFolder->isVisible());
    EXPECT_TRUE(page.findChild<QPushButton*>("add")->isEnabled());
    QTest::mouseClick(page.findChild<QPushButton*>("create"), Qt::LeftButton);
    // The defect's folder is its id padded with zeros to ten digits under the root; id 7 would
    // give share/0000000007.
    EXPECT_TRUE(QFileInfo(share + QStringLiteral("/%1").arg(id, 10, 10, QChar(u'0'))).isDir());
    EXPECT_TRUE(page.findChild<QTreeView*>("folderView")->isVisible());
}

TEST_F(AttachmentsPageTest, CreateMakesTheFolderAndShowsIt) {
    QTest::mouseClick(Child<QPushButton>("create"), Qt::LeftButton);

    ASSERT_FALSE(Folder(first_).isEmpty());
    EXPECT_TRUE(View()->isVisible());
    EXPECT_EQ(ShownFolder(), Folder(first_));
    EXPECT_FALSE(Child<QPushButton>("create")->isVisible());
    EXPECT_FALSE(Child<QLabel>("createHint")->isVisible());
    // activate() applies the layout at once, so the geometry is final before the check. The view
    // must reach below 260 * 3 / 4 = 195 pixels.
    page_->layout()->activate();
    EXPECT_GT(View()->geometry().bottom(), page_->height() * 3 / 4) << "the view fills the page";
}

// Checks that LoadPage navigates the view only when the defect's folder differs from the one it
// last showed, and leaves the view alone on a reload of the same defect.
TEST_F(AttachmentsPageTest, TheSameFolderIsNotNavigatedToAgain) {
    // true creates both folders, so the reload below finds an existing folder for each defect.
    DefectAttachmentFolder(path_, first_, true);
    DefectAttachmentFolder(path_, second_, true);
    page_->LoadPage();
    ASSERT_EQ(ShownFolder(), Folder(first_));

    // The user moved the view elsewhere; loading the same defect leaves it there.
    View()->setRootIndex(QModelIndex());
    page_->LoadPage();
    EXPECT_EQ(ShownFolder(), QString());

    // Going to the second defect and back shows that each change of defect navigates, even back to
    // a folder that was shown before.
    doc_->GoToDefect(second_);
    page_->LoadPage();
    EXPECT_EQ(ShownFolder(), Folder(second_));
    doc_->GoToDefect(first_);
    page_->LoadPage();
    EXPECT_EQ(ShownFolder(), Folder(first_));
}

TEST_F(AttachmentsPageTest, AddCopiesTheFileAndShowsTheNewFolderAtOnce) {
    folder_.WriteFile(QStringLiteral("trace.log"), "trace");
    // Scripts the answer to the file chooser that Add opens.
    prompt_.AnswerFile(folder_.Path(QStringLiteral("trace.log")));

    QTest::mouseClick(Child<QPushButton>("add"), Qt::LeftButton);

    // No folder existed beforehand, so Add both created the folder and copied the file into it.
    EXPECT_TRUE(QFile::exists(Folder(first_) + QStringLiteral("/trace.log")));
    EXPECT_TRUE(View()->isVisible());
    EXPECT_FALSE(Child<QPushButton>("create")->isVisible());
}

TEST_F(AttachmentsPageTest, PastingAnImageSavesItAsAPictureNamedByTheTime) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    // The button is enabled only because the clipboard now holds an image.
    ASSERT_TRUE(Child<QPushButton>("pasteImage")->isEnabled());

    // Shortcuts reach the page only while its window is active, so the test waits for activation
    // before pressing Ctrl+V.
    QApplication::setActiveWindow(page_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page_.get()));
    Child<QPushButton>("add")->setFocus();
    // Ctrl+V, pressed while a button on the page has the focus, pastes once; the click on
    // pasteImage pastes a second time.
    QTest::keyClick(Child<QPushButton>("add"), Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(Child<QPushButton>("pasteImage"), Qt::LeftButton);

    const QString folder = Folder(first_);
    const QImage first(folder + QStringLiteral("/screenshot-2026-12-14_10-00-00.png"));
    EXPECT_EQ(first.size(), QSize(4, 3));
    // Reading a pixel back shows that the image itself was saved, not merely some file.
    EXPECT_EQ(first.pixelColor(1, 1), QColor(Qt::red));
    // The second paste produced the same name, so it gets "-2" appended instead of overwriting the
    // first.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/screenshot-2026-12-14_10-00-00-2.png")));
    EXPECT_TRUE(View()->isVisible());
}

TEST_F(AttachmentsPageTest, DroppedFilesAreCopiedIntoTheFolder) {
    folder_.WriteFile(QStringLiteral("dump.bin"), "dump");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder_.Path(QStringLiteral("dump.bin")))});
    // The drop only counts if the enter event was accepted first. The point (20, 100) lies inside
    // the 520 x 260 page.
    QDragEnterEvent enter(QPoint(20, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page_.get(), &enter);
    ASSERT_TRUE(enter.isAccepted()) << "a drop goes only where the drag was accepted";
    QDropEvent drop(QPointF(20, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page_.get(), &drop);
    // Runs any events the drop posted before the file is looked for.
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
    // Emitting the view's activated signal stands in for a double-click or Enter on the item.
    emit View()->activated(index);
    // Removed at once, so the handler does not keep pointing at the local OpenedUrls after the
    // test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(file.fileName())});
}

// The first defect's folder with notes.txt and trace.log shown in the page's file view, and
// the trash in a data folder of the test's own.
class AttachmentFileCommandsTest : public AttachmentsPageTest {
protected:
    void SetUp() override {
        AttachmentsPageTest::SetUp();
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        // The trash is placed under this data home, so trashed files land in data/Trash/files
        // inside the test folder; the previous value is restored in TearDown.
        qputenv("XDG_DATA_HOME", folder_.Path(QStringLiteral("data")).toLocal8Bit());
        DefectAttachmentFolder(path_, first_, true);
        folder_.WriteFile(QStringLiteral("team.attach/0000000001/notes.txt"), "notes");
        folder_.WriteFile(QStringLiteral("team.attach/0000000001/trace.log"), "trace");
        // Confirms that the files were written into the first defect's folder, which is id 1
        // padded to ten digits.
        ASSERT_EQ(Folder(first_), folder_.Path(QStringLiteral("team.attach/0000000001")));
        page_->LoadPage();
        // QFileSystemModel fills its rows in the background, so the test waits until both files
        // are listed under the root.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return Model()->rowCount(View()->rootIndex()) == 2; }));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened_, "Open");
        QApplication::setActiveWindow(page_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(page_.get()));
        // Messages asked during setup are left out of Messages() from here on.
        askedBefore_ = prompt_.Log().size();
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qputenv("XDG_DATA_HOME", previousDataHome_);
        AttachmentsPageTest::TearDown();
    }

    QFileSystemModel* Model() { return qobject_cast<QFileSystemModel*>(View()->model()); }
    QModelIndex Item(const char* name) {
        return Model()->index(Folder(first_) + '/' + QLatin1String(name));
    }
    // Selects the named files as a click and Ctrl+clicks would.
    void Select(const QStringList& names) {
        // Rows selects whole rows, as a click in the view would.
        View()->selectionModel()->clearSelection();
        for (const QString& name : names)
            View()->selectionModel()->select(Item(name.toUtf8().constData()),
                                             QItemSelectionModel::Select |
                                                 QItemSelectionModel::Rows);
    }
    QStringList Files() {
        return QDir(Folder(first_)).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
    // The messages shown since the page was set up.
    QStringList Messages() {
        QStringList texts;
        for (std::size_t i = askedBefore_; i < prompt_.Log().size(); ++i)
            texts << prompt_.Log()[i].text;
        return texts;
    }
    // Encodes each action of the view as "text|shortcut|on" or "text|shortcut|off", for example
    // "&Rename|F2|on", so one comparison covers text, key and enabled state.
    QStringList Commands() {
        QStringList texts;
        for (const QAction* action : View()->actions())
            texts << action->text() + QLatin1Char('|') + action->shortcut().toString() +
                         QLatin1Char('|') + (action->isEnabled() ? "on" : "off");
        return texts;
    }

    OpenedUrls opened_;
    QByteArray previousDataHome_;
    std::size_t askedBefore_ = 0;
};

TEST_F(AttachmentFileCommandsTest, TheFileViewsMenuOffersTheFileCommandsForWhatIsSelected) {
    // With this policy the view's own actions form its right-click menu.
    EXPECT_EQ(View()->contextMenuPolicy(), Qt::ActionsContextMenu);
    struct Case {
        QStringList selected;
        QStringList commands;
    };
    // Open and Move to trash need at least one selected file, Rename needs exactly one, and Open
    // containing folder is always on.
    const Case cases[] = {
        {{},
         {"&Open|Return|off", "Open containing &folder||on", "&Rename|F2|off",
          "Move to &trash|Del|off"}},
        {{"notes.txt"},
         {"&Open|Return|on", "Open containing &folder||on", "&Rename|F2|on",
          "Move to &trash|Del|on"}},
        {{"notes.txt", "trace.log"},
         {"&Open|Return|on", "Open containing &folder||on", "&Rename|F2|off",
          "Move to &trash|Del|on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(' ').toStdString());
        Select(c.selected);
        EXPECT_EQ(Commands(), c.commands);
    }

    ASSERT_EQ(View()->actions().size(), 4);
    // The second action opens the defect's folder itself, not the selected file.
    View()->actions()[1]->trigger();
    EXPECT_EQ(opened_.urls, QList<QUrl>{QUrl::fromLocalFile(Folder(first_))});
}

TEST_F(AttachmentFileCommandsTest, TheKeysActOnTheSelectedFilesOnlyWhileTheFileViewHasTheFocus) {
    Select({"notes.txt", "trace.log"});
    // Elsewhere on the page the keys are not the file view's: nothing opens, asks or goes.
    Child<QPushButton>("add")->setFocus();
    // The keys go to the Add button, not to the view, so none of the view's shortcuts may fire.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_F2, Qt::Key_Delete})
        QTest::keyClick(Child<QPushButton>("add"), key);
    EXPECT_TRUE(opened_.urls.isEmpty());
    EXPECT_EQ(Messages(), QStringList());
    // No QLineEdit under the view means that F2 started no rename.
    EXPECT_TRUE(View()->findChildren<QLineEdit*>().isEmpty()) << "no name is being edited";

    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Return);
    EXPECT_EQ(opened_.urls, QList<QUrl>({QUrl::fromLocalFile(Folder(first_) + "/notes.txt"),
                                         QUrl::fromLocalFile(Folder(first_) + "/trace.log")}));

    // Answers No to the confirmation, so both files remain.
    prompt_.AnswerMessage(answer::No);
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(Files(), QStringList({"notes.txt", "trace.log"})) << "declined: both stay";

    prompt_.AnswerMessage(answer::Yes);
    Select({"trace.log"});
    QTest::keyClick(View(), Qt::Key_Delete);
    // Lists the plural question for two files and then the quoted name for one, which shows the
    // wording depends on how many files are selected.
    EXPECT_EQ(Messages(), QStringList({"Move these 2 items to the trash?",
                                       "Move \"trace.log\" to the trash?"}));
    EXPECT_EQ(Files(), QStringList{"notes.txt"});
    EXPECT_TRUE(QFile::exists(folder_.Path(QStringLiteral("data/Trash/files/trace.log"))))
        << "in the trash, not deleted";
}

// The cases run in order and depend on one another. F2 selects the name without its extension, so
// typing "minutes" turns notes.txt into minutes.txt. "../escape" is refused for its "/". Typing
// minutes.txt over the whole name of trace.log clashes with the file renamed in the first case.
TEST_F(AttachmentFileCommandsTest, F2RenamesInPlaceAndRefusesANameThatLeavesTheFolder) {
    struct Case {
        const char* file;
        bool wholeName; // typed over the whole name, else over the name without extension
        const char* typed;
        QStringList files; // afterwards
        const char* message;
    };
    const Case cases[] = {
        {"notes.txt", false, "minutes", {"minutes.txt", "trace.log"}, nullptr},
        {"trace.log",
         false,
         "../escape",
         {"minutes.txt", "trace.log"},
         "A name cannot hold \"/\": the file would leave the defect's folder."},
        {"trace.log",
         true,
         "minutes.txt",
         {"minutes.txt", "trace.log"},
         "\"minutes.txt\" already exists in the defect's folder; choose another name."},
    };
    QStringList messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Ok is scripted only for the cases that are refused. The expected list grows with each
        // one, because Messages() counts every message since setup.
        if (c.message) {
            prompt_.AnswerMessage(answer::Ok);
            messages << QString::fromUtf8(c.message);
        }
        // Waits because the model updates its rows after a rename in the background.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Item(c.file).isValid(); }));
        View()->setCurrentIndex(Item(c.file));
        View()->setFocus();

        QTest::keyClick(View(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the name is edited in place";
        EXPECT_EQ(editor->text(), QLatin1String(c.file));
        if (c.wholeName)
            editor->selectAll();
        QTest::keyClicks(editor, QLatin1String(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        // A refusal is told once the editor has closed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Messages().size() >= messages.size(); }, 2000));
        QCoreApplication::processEvents();

        EXPECT_EQ(Files(), c.files);
        EXPECT_EQ(Messages(), messages);
        // After a refusal the same file stays current; after a rename the current item is
        // minutes.txt.
        const char* current = c.message ? c.file : "minutes.txt";
        EXPECT_TRUE(QTest::qWaitFor([&] { return View()->currentIndex() == Item(current); }))
            << "the file keeps the selection under its new name";
        EXPECT_EQ(View()->selectionModel()->selectedRows(), QModelIndexList{Item(current)});
        // "../escape" with the ".log" extension kept would have become escape.log one level up, in
        // the parent of the defect's folder.
        EXPECT_FALSE(QFile::exists(folder_.Path(QStringLiteral("team.attach/escape.log"))));
    }
}

} // namespace
} // namespace quil

#include "AttachmentsPageTest.moc"
