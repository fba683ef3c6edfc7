#include "attachments/AttachmentFolder.h"
#include "document/DocumentFixture.h"
#include "ui/defect/DefectListView.h"
#include "ui/defect/DefectView.h"
#include "ui/frame/FrameCommands.h"
#include "ui/frame/MainFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace quil {
namespace {

// The keys go to the real main window, logged in as Anna, as a user presses them.
class FrameKeyboardTest : public test::DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        // The application keeps the modifiers of the last key pressed; a Shift left held would
        // make the next test's open ask for a database.
        if (frame_)
            QTest::keyClick(frame_.get(), Qt::Key_Shift);
        frame_.reset();
        QGuiApplication::clipboard()->clear();
        DocumentFixture::TearDown();
    }

    void OpenFrame() {
        frame_ = std::make_unique<CMainFrame>(prompt_, TheLocalSettings());
        doc_ = new CDefectDoc(*frame_, clock_, TheLocalSettings(), prompt_, setup_, frame_.get());
        frame_->SetDocument(doc_);
        ASSERT_TRUE(doc_->OpenDatabase(path_, QStringLiteral("anna")));
        frame_->InitialUpdate();
        frame_->show();
        frame_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    }

    template <typename T> T* Child(const char* name) {
        T* child = frame_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void ShowPage(int page) { Child<QTabWidget>("pages")->setCurrentIndex(page); }
    void Focus(QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(widget->hasFocus()) << widget->objectName().toStdString();
    }
    void Press(QKeyCombination key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame_.get();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }
    int SelectedRows() { return int(doc_->List().Selection().selectedRows().size()); }

    std::unique_ptr<CMainFrame> frame_;
    CDefectDoc* doc_ = nullptr;
};

// Which of Cut, Copy, Paste, Select All, Undo and Redo are enabled.
struct EditState {
    bool cut, copy, paste, selectAll, undo, redo;
    bool operator==(const EditState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const EditState& s) {
    return out << "cut " << s.cut << " copy " << s.copy << " paste " << s.paste << " all "
               << s.selectAll << " undo " << s.undo << " redo " << s.redo;
}

TEST_F(FrameKeyboardTest, EditCommandsFollowTheFocusedControl) {
    const qint32 id = AddDefect(QStringLiteral("Crash on start"));
    Execute(
        QStringLiteral("UPDATE defectlist SET history = 'opened' WHERE defect_id = %1").arg(id));
    OpenFrame();
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const auto text = [] { QGuiApplication::clipboard()->setText(QStringLiteral("pasted")); };
    const auto image = [&picture] { QGuiApplication::clipboard()->setImage(picture); };

    struct Case {
        const char* what;
        std::function<void()> arrange;
        EditState expected;
    };
    const Case cases[] = {
        {"subject, caret only",
         [&] {
             text();
             Focus(Child<QLineEdit>("subject"));
             Child<QLineEdit>("subject")->deselect();
         },
         {false, false, true, true, false, false}},
        {"subject, text selected",
         [&] { Child<QLineEdit>("subject")->selectAll(); },
         {true, true, true, true, false, false}},
        {"subject, typed into, empty clipboard",
         [&] {
             QGuiApplication::clipboard()->clear();
             Press(Qt::Key_End);
             Press(Qt::Key_X);
         },
         {false, false, false, true, true, false}},
        {"description, typed and undone",
         [&] {
             text();
             Focus(Child<QTextEdit>("description"));
             Press(Qt::Key_X);
             Press(Qt::CTRL | Qt::Key_Z);
         },
         {false, false, true, true, false, true}},
        {"read-only history, text selected",
         [&] {
             ShowPage(2);
             Focus(Child<QTextEdit>("history"));
             Child<QTextEdit>("history")->selectAll();
         },
         {false, true, false, true, false, false}},
        {"drop-down list", [&] { Focus(Child<QComboBox>("to")); }, {}},
        {"status button", [&] { Focus(Child<QPushButton>("status")); }, {}},
        {"defect list",
         [&] { Focus(frame_->ListView()); },
         {false, false, false, true, false, false}},
        {"attachments page, picture on the clipboard",
         [&] {
             ShowPage(3);
             image();
             Focus(Child<QPushButton>("add"));
         },
         {false, false, true, false, false, false}},
        // Ctrl+V answers there whatever the clipboard holds, if only to say it holds nothing
        // to attach.
        {"attachments page, text on the clipboard",
         [&] { text(); },
         {false, false, true, false, false, false}},
    };
    for (const Case& c : cases) {
        c.arrange();
        const auto on = [this](CommandId command) { return frame_->Command(command)->isEnabled(); };
        const EditState state{on(cmd::EditCut),   on(cmd::EditCopy), on(cmd::EditPaste),
                              on(cmd::SelectAll), on(cmd::EditUndo), on(cmd::EditRedo)};
        EXPECT_EQ(state, c.expected) << c.what;
    }
}

TEST_F(FrameKeyboardTest, PasteKeysOnTheAttachmentsPageStoreThePictureAsPng) {
    const qint32 id = AddDefect(QStringLiteral("Crash on start"));
    OpenFrame();
    Focus(Child<QLineEdit>("subject"));
    Press(Qt::ALT | Qt::Key_C); // the "Atta&chments" tab, whose first button takes the focus
    ASSERT_EQ(Child<QTabWidget>("pages")->currentIndex(), 3);
    QImage picture(5, 2, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(picture);

    int stored = 0;
    for (QKeyCombination key : {Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert}) {
        Press(key);
        ++stored;
        const QString folder = DefectAttachmentFolder(path_, id, false);
        ASSERT_FALSE(folder.isEmpty()) << "the paste made the folder";
        const QStringList pictures = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
        ASSERT_EQ(pictures.size(), stored) << QKeySequence(key).toString().toStdString();
        const QImage written(folder + QLatin1Char('/') + pictures.last());
        EXPECT_EQ(written.size(), QSize(5, 2));
        EXPECT_EQ(written.pixelColor(4, 1), QColor(Qt::green));
    }
}

// Files copied in a file manager are pasted as attachments, into a folder made for them; a
// clipboard with nothing to attach is said so rather than ignored.
TEST_F(FrameKeyboardTest, CtrlVOnTheAttachmentsPagePastesCopiedFilesOrSaysThereIsNothing) {
    const qint32 id = AddDefect(QStringLiteral("Crash on start"));
    folder_.WriteFile(QStringLiteral("crash.log"), "stack");
    OpenFrame();
    Focus(Child<QLineEdit>("subject"));
    Press(Qt::ALT | Qt::Key_C);
    ASSERT_EQ(Child<QTabWidget>("pages")->currentIndex(), 3);

    auto* copied = new QMimeData;
    copied->setUrls({QUrl::fromLocalFile(folder_.Path(QStringLiteral("crash.log")))});
    QGuiApplication::clipboard()->setMimeData(copied);
    Press(Qt::CTRL | Qt::Key_V);
    const QString folder = DefectAttachmentFolder(path_, id, false);
    ASSERT_FALSE(folder.isEmpty()) << "the paste made the folder";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("crash.log")});
    EXPECT_TRUE(prompt_.MessageTexts().isEmpty());

    QGuiApplication::clipboard()->setText(QStringLiteral("only words"));
    prompt_.AnswerMessage(answer::Ok);
    Press(Qt::CTRL | Qt::Key_V);
    ASSERT_EQ(prompt_.MessageTexts().size(), 1);
    EXPECT_TRUE(prompt_.MessageTexts().front().startsWith(
        QStringLiteral("The clipboard holds no picture and no files")));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST_F(FrameKeyboardTest, CtrlASelectsTheFieldsTextAndAllRowsOnlyInTheList) {
    AddDefect(QStringLiteral("one"));
    AddDefect(QStringLiteral("two"));
    AddDefect(QStringLiteral("three"));
    OpenFrame();
    ASSERT_EQ(SelectedRows(), 1);
    QLineEdit* subject = Child<QLineEdit>("subject");
    QTextEdit* description = Child<QTextEdit>("description");

    struct Case {
        const char* control;
        std::function<QString()> selected; // none for a control without text
        std::function<QString()> whole;
    };
    const Case cases[] = {
        {"subject", [=] { return subject->selectedText(); }, [=] { return subject->text(); }},
        {"description", [=] { return description->textCursor().selectedText(); },
         [=] { return description->toPlainText(); }},
        {"to", nullptr, nullptr},
        {"status", nullptr, nullptr},
        {"pages", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Focus(frame_->findChild<QWidget*>(QLatin1String(c.control)));
        Press(Qt::CTRL | Qt::Key_A);
        if (c.selected) {
            ASSERT_FALSE(c.whole().isEmpty()) << c.control;
            EXPECT_EQ(c.selected(), c.whole()) << c.control;
        }
        EXPECT_EQ(SelectedRows(), 1) << c.control << ": the rows stay as they were";
    }
    Focus(frame_->ListView());
    Press(Qt::CTRL | Qt::Key_A);
    EXPECT_EQ(SelectedRows(), 3) << "in the list Ctrl+A selects every row";
}

TEST_F(FrameKeyboardTest, ShiftEnterSavesFromEveryFieldOfTheForm) {
    const qint32 id = AddDefect(QStringLiteral("Crash on start"));
    OpenFrame();
    struct Case {
        int page;
        const char* field;
        const char* column;
        Qt::Key key;
    };
    const Case cases[] = {
        {0, "subject", "subject", Qt::Key_Return},
        {0, "foundVersion", "foundversion", Qt::Key_Enter},
        {0, "description", "description", Qt::Key_Return},
        {0, "description", "description", Qt::Key_Enter},
        {1, "fixedVersion", "fixedversion", Qt::Key_Return},
        {1, "comments", "comments", Qt::Key_Return},
        {1, "comments", "comments", Qt::Key_Enter},
    };
    int typed = 0;
    for (const Case& c : cases) {
        const QString mark = QStringLiteral("m%1").arg(++typed);
        ShowPage(c.page);
        QWidget* field = Child<QTabWidget>("pages")->currentWidget()->findChild<QWidget*>(
            QLatin1String(c.field));
        if (!field)
            field = Child<QWidget>(c.field);
        Focus(field);
        QTest::keyClicks(field, mark);
        ASSERT_TRUE(frame_->Command(cmd::SaveRecord)->isEnabled()) << c.field;
        Press(Qt::SHIFT | c.key);

        const QString shown = qobject_cast<QTextEdit*>(field)
                                  ? qobject_cast<QTextEdit*>(field)->toPlainText()
                                  : qobject_cast<QLineEdit*>(field)->text();
        EXPECT_TRUE(shown.contains(mark)) << c.field;
        EXPECT_FALSE(shown.contains(QLatin1Char('\n'))) << c.field << ": no line break";
        EXPECT_EQ(Query(QStringLiteral("SELECT %1 FROM defectlist WHERE defect_id = %2")
                            .arg(QLatin1String(c.column))
                            .arg(id)),
                  QStringList{shown})
            << c.field;
        EXPECT_FALSE(frame_->Command(cmd::SaveRecord)->isEnabled()) << c.field << ": saved";
    }
}

// The menus keep the letters a desktop user knows (Alt+S the Setup menu, Alt+H Help); the
// form's pages and its fields above them take letters of their own, none used twice on any
// page.
TEST_F(FrameKeyboardTest, EveryMnemonicOfTheMainWindowIsUsedOnce) {
    AddDefect(QStringLiteral("one"));
    OpenFrame();
    const auto letterOf = [](const QString& text) {
        return QKeySequence::mnemonic(text).toString(QKeySequence::PortableText);
    };
    std::map<QString, QString> menus;
    for (QAction* menu : frame_->menuBar()->actions())
        menus[letterOf(menu->text())] = menu->text();
    EXPECT_EQ(menus[QStringLiteral("Alt+S")], QStringLiteral("&Setup"));
    EXPECT_EQ(menus[QStringLiteral("Alt+H")], QStringLiteral("&Help"));

    auto* pages = Child<QTabWidget>("pages");
    for (int page = 0; page < pages->count(); ++page) {
        ShowPage(page);
        std::map<QString, QStringList> owners;
        for (const auto& [letter, text] : menus)
            owners[letter] << text;
        for (int tab = 0; tab < pages->count(); ++tab)
            owners[letterOf(pages->tabText(tab))] << pages->tabText(tab);
        for (QWidget* widget : frame_->findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            if (!letterOf(text).isEmpty())
                owners[letterOf(text)] << text;
        }
        for (const auto& [letter, texts] : owners)
            EXPECT_EQ(texts.size(), 1) << "page " << page << ": " << letter.toStdString() << " "
                                       << texts.join(QStringLiteral(", ")).toStdString();
    }
    // The fields above the pages each have a letter.
    for (const char* field : {"from", "to", "subject", "status", "priority"}) {
        auto* control = Child<QWidget>(field);
        const QList<QLabel*> labels = frame_->findChildren<QLabel*>();
        const bool named = std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
            return label->buddy() == control && !letterOf(label->text()).isEmpty();
        });
        EXPECT_TRUE(named) << field;
    }
}

// Tab leaves a multi-line field for the next control, as in every dialog; Ctrl+Tab types the
// tab character.
TEST_F(FrameKeyboardTest, TabLeavesTheTextFieldsAndCtrlTabTypesATab) {
    AddDefect(QStringLiteral("one"));
    OpenFrame();
    const struct {
        int page;
        const char* field;
    } fields[] = {{0, "description"}, {1, "comments"}};
    for (const auto& f : fields) {
        ShowPage(f.page);
        auto* text = Child<QTextEdit>(f.field);
        Focus(text);
        text->setPlainText(QStringLiteral("ab"));
        text->moveCursor(QTextCursor::End);
        Press(QKeyCombination(Qt::Key_Tab));
        EXPECT_FALSE(text->hasFocus()) << f.field;
        EXPECT_EQ(text->toPlainText(), QStringLiteral("ab")) << f.field;
        Focus(text);
        text->moveCursor(QTextCursor::End);
        Press(Qt::CTRL | Qt::Key_Tab);
        EXPECT_TRUE(text->hasFocus()) << f.field;
        EXPECT_EQ(text->toPlainText(), QStringLiteral("ab\t")) << f.field;
        EXPECT_EQ(Child<QTabWidget>("pages")->currentIndex(), f.page) << "the page stays";
    }
}

} // namespace
} // namespace quil
