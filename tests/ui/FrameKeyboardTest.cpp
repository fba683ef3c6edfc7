/*
 * Drives the real main window with simulated key presses and checks what the focused control does
 * to the frame's Edit commands, to Ctrl+A, to the paste keys and to Shift+Enter. The fixture
 * builds a CMainFrame and a CDefectDoc over the fixture's database, opens it as "anna" and waits
 * until the window is active, so that key clicks reach the focused widget. Its helpers find named
 * children, switch tab pages, move the focus and send keys to whichever widget holds it. Each test
 * adds its defects before OpenFrame, and the clipboard is cleared around every test because
 * Paste's state depends on it.
 */
#include "attachments/AttachmentFolder.h"
#include "document/DocumentFixture.h"
#include "ui/defect/DefectListView.h"
#include "ui/defect/DefectView.h"
#include "ui/frame/FrameCommands.h"
#include "ui/frame/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>

namespace quil {
namespace {

// The keys go to the real main window, logged in as Anna, as a user presses them.
class FrameKeyboardTest : public test::DocumentFixture {
protected:
    // Clearing the clipboard here means Paste's enabled state in a test's first check comes only
    // from what that test puts on the clipboard.
    void SetUp() override {
        DocumentFixture::SetUp();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        // The application keeps the modifiers of the last key pressed; a Shift left held would
        // make the next test's open ask for a database.
        if (frame_)
            QTest::keyClick(frame_.get(), Qt::Key_Shift);
        // The window is destroyed before the base fixture's own teardown runs, after the Shift
        // click above has reset the held modifiers.
        frame_.reset();
        QGuiApplication::clipboard()->clear();
        DocumentFixture::TearDown();
    }

    // The order is fixed: the document is built against the frame, set on it, opened as "anna",
    // and only then does InitialUpdate run. The window must become active, or the key clicks in
    // the tests would not reach the focused control.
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

    // The lookup is by object name anywhere under the frame. A missing name records a non-fatal
    // failure naming the widget and returns null.
    template <typename T> T* Child(const char* name) {
        T* child = frame_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Page indexes as the tests use them: 0 holds subject, foundVersion and description, 1 holds
    // fixedVersion and comments, 2 the history, and 3 the attachments.
    void ShowPage(int page) { Child<QTabWidget>("pages")->setCurrentIndex(page); }
    // Focus is asserted because a widget can refuse it, and the next key press would then go to
    // some other control.
    void Focus(QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(widget->hasFocus()) << widget->objectName().toStdString();
    }
    // Like a real key press, the key goes to the focused widget, or to the frame when nothing has
    // focus.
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
    // The defaulted equality lets EXPECT_EQ compare all six flags at once, and the stream operator
    // below prints a mismatch readably.
    bool operator==(const EditState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const EditState& s) {
    return out << "cut " << s.cut << " copy " << s.copy << " paste " << s.paste << " all "
               << s.selectAll << " undo " << s.undo << " redo " << s.redo;
}

// The cases run in order and share state, so each arrange builds on the focus and clipboard left
// by the one before. For example, "text selected" relies on the subject still being focused, and
// the final attachments case changes only the clipboard.
TEST_F(FrameKeyboardTest, EditCommandsFollowTheFocusedControl) {
    const qint32 id = AddDefect(QStringLiteral("Crash on start"));
    // The history gets text here so that the read-only history page has something to select.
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
             // With the caret only, Cut and Copy are off while Paste stays on because text is on
             // the clipboard.
             Child<QLineEdit>("subject")->deselect();
         },
         {false, false, true, true, false, false}},
        {"subject, text selected",
         [&] { Child<QLineEdit>("subject")->selectAll(); },
         {true, true, true, true, false, false}},
        {"subject, typed into, empty clipboard",
         [&] {
             QGuiApplication::clipboard()->clear();
             // End drops the selection and X types a character, which turns Undo on, while the
             // emptied clipboard turns Paste off.
             Press(Qt::Key_End);
             Press(Qt::Key_X);
         },
         {false, false, false, true, true, false}},
        {"description, typed and undone",
         [&] {
             text();
             Focus(Child<QTextEdit>("description"));
             Press(Qt::Key_X);
             // Ctrl+Z undoes the typed X, which leaves Redo on and Undo off.
             Press(Qt::CTRL | Qt::Key_Z);
         },
         {false, false, true, true, false, true}},
        {"read-only history, text selected",
         [&] {
             ShowPage(2);
             Focus(Child<QTextEdit>("history"));
             // Read-only text can be copied but not cut or pasted into.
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
             // On the attachments page a picture enables Paste only. The next case shows that text
             // on the clipboard does not.
             ShowPage(3);
             image();
             Focus(Child<QPushButton>("add"));
         },
         {false, false, true, false, false, false}},
        {"attachments page, text on the clipboard", [&] { text(); }, {}},
    };
    for (const Case& c : cases) {
        c.arrange();
        // Each command's enabled state is read right after arrange, once the focus and clipboard
        // changes are made.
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
    // Alt+A works from a form field, and the assert confirms that index 3 is now shown.
    Press(Qt::ALT | Qt::Key_A); // the "&Attachments" tab, whose first button takes the focus
    ASSERT_EQ(Child<QTabWidget>("pages")->currentIndex(), 3);
    QImage picture(5, 2, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(picture);

    int stored = 0;
    // Each of the two paste keys must add exactly one more PNG, which is why the count of stored
    // files grows by one per key.
    for (QKeyCombination key : {Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert}) {
        Press(key);
        ++stored;
        const QString folder = DefectAttachmentFolder(path_, id, false);
        // The folder must exist once a paste has happened, so an empty path fails the test here.
        ASSERT_FALSE(folder.isEmpty()) << "the paste made the folder";
        const QStringList pictures = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
        ASSERT_EQ(pictures.size(), stored) << QKeySequence(key).toString().toStdString();
        const QImage written(folder + QLatin1Char('/') + pictures.last());
        EXPECT_EQ(written.size(), QSize(5, 2));
        // The stored file keeps the 5x2 size, and its bottom-right pixel is still green.
        EXPECT_EQ(written.pixelColor(4, 1), QColor(Qt::green));
    }
}

// Three defects with one row selected at start. Ctrl+A selects a field's whole text and must leave
// the rows alone, except in the list, where it selects all three.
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
            // The text must not be empty, or an empty selection would equal it trivially.
            ASSERT_FALSE(c.whole().isEmpty()) << c.control;
            EXPECT_EQ(c.selected(), c.whole()) << c.control;
        }
        EXPECT_EQ(SelectedRows(), 1) << c.control << ": the rows stay as they were";
    }
    Focus(frame_->ListView());
    Press(Qt::CTRL | Qt::Key_A);
    EXPECT_EQ(SelectedRows(), 3) << "in the list Ctrl+A selects every row";
}

// Shift with Return or keypad Enter must save from every field. The typed mark shows, no line
// break is inserted even in the multi-line fields, the database column equals the shown text, and
// SaveRecord turns off again.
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
        // Each case types its own mark (m1 to m7), so each save can be told apart from the earlier
        // ones.
        const QString mark = QStringLiteral("m%1").arg(++typed);
        ShowPage(c.page);
        // The field is looked up first on the page just shown and only then anywhere in the frame.
        QWidget* field = Child<QTabWidget>("pages")->currentWidget()->findChild<QWidget*>(
            QLatin1String(c.field));
        if (!field)
            field = Child<QWidget>(c.field);
        Focus(field);
        QTest::keyClicks(field, mark);
        // Typing must have made SaveRecord available, or the check that it turns off after the
        // save would prove nothing.
        ASSERT_TRUE(frame_->Command(cmd::SaveRecord)->isEnabled()) << c.field;
        Press(Qt::SHIFT | c.key);

        // The field is read as a QTextEdit when it is one, and as a QLineEdit otherwise.
        const QString shown = qobject_cast<QTextEdit*>(field)
                                  ? qobject_cast<QTextEdit*>(field)->toPlainText()
                                  : qobject_cast<QLineEdit*>(field)->text();
        EXPECT_TRUE(shown.contains(mark)) << c.field;
        EXPECT_FALSE(shown.contains(QLatin1Char('\n'))) << c.field << ": no line break";
        // The query returns one string per row, so a single row equal to the shown text is
        // expected.
        EXPECT_EQ(Query(QStringLiteral("SELECT %1 FROM defectlist WHERE defect_id = %2")
                            .arg(QLatin1String(c.column))
                            .arg(id)),
                  QStringList{shown})
            << c.field;
        EXPECT_FALSE(frame_->Command(cmd::SaveRecord)->isEnabled()) << c.field << ": saved";
    }
}

} // namespace
} // namespace quil
