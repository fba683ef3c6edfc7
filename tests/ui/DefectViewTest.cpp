/*
 * Tests the defect form CDefectView on a real document opened on a test database. Each test adds
 * defects through the fixture and opens the view on one of them in a shown window. It then acts
 * through Qt's test key and mouse calls and compares widgets, the modified flag and what Stored()
 * and Query() read back from defectlist. Time moves through the fixture clock and
 * FakeFrame::PassTime, which drive the five-minute countdown that saves and closes the connection.
 * Prompts are answered in advance, and a modal status dialog is handled by a timer set before the
 * click that opens it. LookupComboTest checks the combo filling helpers on their own.
 */
#include "ui/defect/DefectView.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "document/DocumentFixture.h"
#include "ui/common/LookupCombo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <map>

namespace quil {
namespace {

using test::kAnna;
using test::kNew;
using test::kTom;

// Indexes of the tab pages in the order the tab widget holds them. PageField and Control use them
// as widget indexes.
enum Page { Summary, Details, History, Attachments };

class DefectViewTest : public test::DocumentFixture {
protected:
    void TearDown() override {
        // The view lives in the window and works on the document, so the window goes first, then
        // the document, then the fixture's own teardown.
        window_.reset();
        doc_.reset();
        DocumentFixture::TearDown();
    }

    // Logs in as the user with the real form under the list, and shows the defect.
    void OpenOn(qint32 defect, const QString& login = QStringLiteral("anna")) {
        // Makes a new document on each call. Loading the defect has to succeed and leave the view
        // enabled, or the test stops here.
        doc_ = MakeDocument(frame_);
        ASSERT_TRUE(doc_->OpenDatabase(path_, login));
        doc_->List().AttachView(&header_);
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        view_ = new CDefectView(*doc_, prompt_, window_.get());
        layout->addWidget(view_);
        window_->resize(760, 420);
        // The window is shown so that the visibility and focus checks in the tests see real widget
        // state.
        window_->show();
        view_->InitialUpdate();
        doc_->GoToDefect(defect);
        ASSERT_TRUE(doc_->Current().IsLoaded());
        ASSERT_TRUE(view_->isEnabled());
    }

    template <typename T> T* Field(const char* name) {
        T* child = view_->findChild<T*>(QString::fromLatin1(name));
        // A missing child records a failure without stopping the test, and null is returned.
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QTabWidget* Pages() { return Field<QTabWidget>("pages"); }
    template <typename T> T* PageField(Page page, const char* name) {
        // Searches only inside one page, so a name is looked up on that page's widgets alone.
        T* child = Pages()->widget(page)->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // A control of the page, or of the form's upper part.
    QWidget* Control(Page page, const char* name) {
        QWidget* child = Pages()->widget(page)->findChild<QWidget*>(QString::fromLatin1(name));
        // Falls back to the whole view, for controls such as subject or the combos that sit above
        // the pages.
        return child ? child : Field<QWidget>(name);
    }
    void Append(QLineEdit* field, const QString& text) {
        // End moves the cursor past the existing text, so "Orphan" with " found" appended gives
        // "Orphan found".
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, text);
    }
    void Retype(QLineEdit* field, const QString& text) {
        // Select all followed by Delete empties the field through key events, as a user would,
        // before the new text is typed.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    QString Stored(qint32 id, const char* column) {
        const QStringList rows = Query(
            QStringLiteral("SELECT %1 FROM defectlist WHERE defect_id=%2").arg(column).arg(id));
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
    }

    test::FakeFrame frame_;
    test::FakeListHeader header_;
    std::unique_ptr<CDefectDoc> doc_;
    std::unique_ptr<QWidget> window_;
    CDefectView* view_ = nullptr;
};

TEST_F(DefectViewTest, LoadingAndPageChangesDoNotMarkModifiedButEveryUserChangeDoes) {
    const qint32 defect = AddDefect(QStringLiteral("Crash on start"));
    OpenOn(defect);
    // The spy starts after loading, so anything it records comes from the page switches or the
    // edits below.
    QSignalSpy modified(view_, &CDefectView::modifiedChanged);
    EXPECT_EQ(Field<QLineEdit>("subject")->text(), QStringLiteral("Crash on start"));
    EXPECT_EQ(Field<QLabel>("defectId")->text(), QString::number(defect));
    EXPECT_EQ(Field<QPushButton>("status")->text(), QStringLiteral("new"));
    // Visits every page and ends back on Summary.
    for (int page : {Details, History, Attachments, Summary})
        Pages()->setCurrentIndex(page);
    EXPECT_FALSE(view_->IsModified());
    EXPECT_TRUE(modified.isEmpty());

    struct Case {
        Page page;
        const char* field;
        std::function<void(QWidget*)> change;
    };
    const auto type = [](QWidget* field) { QTest::keyClicks(field, QStringLiteral("x")); };
    // Moves a combo one entry on and wraps to 0 after the last, so a combo with two or more
    // entries always changes.
    const auto nextEntry = [](QWidget* field) {
        auto* combo = qobject_cast<QComboBox*>(field);
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    };
    const Case cases[] = {
        {Summary, "subject", type},       {Summary, "to", nextEntry},
        {Summary, "from", nextEntry},     {Summary, "priority", nextEntry},
        {Summary, "severity", nextEntry}, {Summary, "component", nextEntry},
        {Summary, "foundVersion", type},  {Summary, "description", type},
        {Details, "fixedVersion", type},  {Details, "fixedBuild", type},
        {Details, "comments", type},
    };
    // A second component to move to.
    Execute("INSERT INTO component (component, sys_sortorder) VALUES ('network', 1)");
    // Reloads the lookup lists so the inserted component becomes an entry of the combo.
    doc_->LoadLookupLists(true);
    for (const Case& c : cases) {
        // Each case starts from the stored record, which drops the previous case's edit and leaves
        // the form unmodified.
        doc_->Current().Reload();
        Pages()->setCurrentIndex(c.page);
        modified.clear();
        ASSERT_FALSE(view_->IsModified()) << c.field;
        clock_.seconds += 60; // the last database access lies a minute back
        c.change(Control(c.page, c.field));
        EXPECT_TRUE(view_->IsModified()) << c.field;
        ASSERT_FALSE(modified.isEmpty()) << c.field;
        EXPECT_TRUE(modified.last().first().toBool()) << c.field;
        // The frame's second due time must lie five minutes past the moved clock. For example, a
        // clock of 120 seconds gives 420.
        EXPECT_EQ(frame_.dueAt.at(1), clock_.seconds + 5 * 60)
            << c.field << ": a change starts the closing countdown over";
    }
}

// The closing countdown saves in the background and greys the form out; it must wait for a
// user who is typing, however long he types, and only count from his last change.
TEST_F(DefectViewTest, TypingNowAndThenKeepsTheConnectionOpenAndStoresNothing) {
    const qint32 defect = AddDefect(QStringLiteral("Crash on start"));
    OpenOn(defect);
    auto* description = PageField<QTextEdit>(Summary, "description");
    // Three rounds of typing, four minutes apart. Each change comes less than five minutes after
    // the one before, so the countdown never runs out.
    for (int minute = 0; minute < 12; minute += 4) {
        QTest::keyClicks(description, QStringLiteral("more "));
        frame_.PassTime(*doc_, 4 * 60);
        ASSERT_TRUE(doc_->Keeper().IsConnected()) << "after " << minute + 4 << " minutes";
        ASSERT_TRUE(view_->isEnabled());
    }
    EXPECT_EQ(Stored(defect, "description"), QStringLiteral("text")) << "nothing stored yet";
    EXPECT_TRUE(view_->IsModified());

    // Five quiet minutes after the last change: stored in the background, then closed.
    frame_.PassTime(*doc_, 60);
    EXPECT_FALSE(doc_->Keeper().IsConnected());
    // Each "more " was typed at the start of the field, so three rounds in front of the stored
    // "text" give "more more more text".
    EXPECT_EQ(Stored(defect, "description"), QStringLiteral("more more more text"));
}

TEST_F(DefectViewTest, SwitchingPagesKeepsUnsavedEditsUntilTheSave) {
    const qint32 defect = AddDefect(QStringLiteral("Slow list"));
    OpenOn(defect);
    auto* description = PageField<QTextEdit>(Summary, "description");
    // The cursor goes to the end, so the typing follows the stored "text" and gives "text and
    // more".
    description->moveCursor(QTextCursor::End);
    QTest::keyClicks(description, QStringLiteral(" and more"));
    Pages()->setCurrentIndex(Details);
    QTest::keyClicks(PageField<QTextEdit>(Details, "comments"), QStringLiteral("looked at it"));
    Retype(PageField<QLineEdit>(Details, "fixedVersion"), QStringLiteral("2.1"));
    // A round trip through History and back to Summary must not drop the unsaved edits.
    Pages()->setCurrentIndex(History);
    Pages()->setCurrentIndex(Summary);
    EXPECT_EQ(description->toPlainText(), QStringLiteral("text and more"));
    Pages()->setCurrentIndex(Details);
    EXPECT_EQ(PageField<QTextEdit>(Details, "comments")->toPlainText(),
              QStringLiteral("looked at it"));
    // On the Details page, foundVersion is shown disabled.
    EXPECT_EQ(PageField<QLineEdit>(Details, "foundVersion")->isEnabled(), false);
    EXPECT_TRUE(view_->IsModified());

    // Save(false) stores all three edits from two pages at once and clears the modified flag.
    ASSERT_TRUE(doc_->Current().Save(false));
    EXPECT_EQ(Stored(defect, "description"), QStringLiteral("text and more"));
    EXPECT_EQ(Stored(defect, "comments"), QStringLiteral("looked at it"));
    EXPECT_EQ(Stored(defect, "fixedversion"), QStringLiteral("2.1"));
    EXPECT_FALSE(view_->IsModified());
}

TEST_F(DefectViewTest, AnIdMissingFromItsListShowsAsSuchAndASaveKeepsIt) {
    const qint32 defect = AddDefect(QStringLiteral("Orphan"));
    // Gives the defect ids that match no entry in their lookup lists.
    Execute(QStringLiteral("UPDATE defectlist SET priorityid=77, severityid=78, componentid=79, "
                           "toid=1077, fromid=1078 WHERE defect_id=%1")
                .arg(defect));
    OpenOn(defect);
    const std::pair<const char*, int> lists[] = {
        {"priority", 77}, {"severity", 78}, {"component", 79}, {"to", 1077}, {"from", 1078}};
    for (const auto& [name, id] : lists) {
        auto* combo = Field<QComboBox>(name);
        // A missing id shows as an extra last entry. For example, priority 77 is shown as "-- 77
        // --".
        EXPECT_EQ(combo->currentText(), QStringLiteral("-- %1 --").arg(id)) << name;
        EXPECT_EQ(combo->currentIndex(), combo->count() - 1) << "the list itself comes first";
        EXPECT_GT(combo->count(), 1) << name;
    }

    // Another field is edited and saved. The missing ids must be written back unchanged, not
    // replaced by the combos' first entries.
    Append(Field<QLineEdit>("subject"), QStringLiteral(" found"));
    ASSERT_TRUE(doc_->Current().Save(false));
    EXPECT_EQ(Stored(defect, "subject"), QStringLiteral("Orphan found"));
    EXPECT_EQ(Query(QStringLiteral("SELECT priorityid, severityid, componentid, toid, fromid "
                                   "FROM defectlist WHERE defect_id=%1")
                        .arg(defect)),
              QStringList{QStringLiteral("77|78|79|1077|1078")});
}

// Id 0 means "not set": where the list has no entry 0, its first entry stands for it. Any
// other id without an entry names a deleted one and is kept, so that a save stores it again.
TEST(LookupComboTest, AnUnsetIdTakesTheFirstEntryAndAnyOtherMissingIdIsKept) {
    const std::vector<LookupItem> components = {{QStringLiteral("<none>"), 1},
                                                {QStringLiteral("network"), 2}};
    const std::vector<LookupItem> stakeholders = {{QStringLiteral("Anna Berg"), kAnna},
                                                  {QStringLiteral("- ? -"), 0}};
    struct Case {
        const char* name;
        const std::vector<LookupItem>& items;
        qint32 id;
        const char* shown;
        qint32 saved;
        int entries;
    };
    const std::vector<LookupItem> none;
    const Case cases[] = {
        {"0 absent", components, 0, "<none>", 1, 2}, {"7 absent", components, 7, "-- 7 --", 7, 3},
        {"present", components, 2, "network", 2, 2}, {"0 present", stakeholders, 0, "- ? -", 0, 2},
        {"0 in an empty list", none, 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox combo;
        FillLookupCombo(combo, c.items, c.id);
        EXPECT_EQ(combo.currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(combo.count(), c.entries);
        // The loaded id is passed in again. This is how a kept missing id, or 0 in an empty list,
        // comes back as the id to store.
        EXPECT_EQ(SelectedLookupId(combo, c.id), c.saved);
    }
}

TEST_F(DefectViewTest, TheFixedBuildMustBeAWholeNumber) {
    struct Case {
        const char* typed;
        bool accepted;
        const char* stored;
    };
    // The rejected texts are letters, a fraction and an eleven-digit number. The accepted ones are
    // a negative number, a number with spaces around it, and empty text, which stores 0.
    const Case cases[] = {{"12a", false, "0"}, {"1.5", false, "0"},  {"99999999999", false, "0"},
                          {"-7", true, "-7"},  {" 42 ", true, "42"}, {"", true, "0"}};
    const qint32 defect = AddDefect(QStringLiteral("Builds"));
    OpenOn(defect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case resets the stored build and subject and loads the defect again, so the checks
        // see only this case's save.
        Execute(QStringLiteral(
                    "UPDATE defectlist SET fixedbuild=0, subject='Builds' WHERE defect_id=%1")
                    .arg(defect));
        doc_->Current().Load(defect);
        Pages()->setCurrentIndex(Details);
        // The subject is edited as well. This shows that a refused save stores nothing at all, not
        // just no build.
        Append(Field<QLineEdit>("subject"), QStringLiteral(" typed"));
        Retype(PageField<QLineEdit>(Details, "fixedBuild"), QString::fromLatin1(c.typed));
        if (!c.accepted)
            prompt_.AnswerMessage(answer::Ok);
        // Counts the messages so far, so only the ones from this save are compared below.
        const int asked = int(prompt_.MessageTexts().size());
        EXPECT_EQ(doc_->Current().Save(true), c.accepted);
        EXPECT_EQ(Stored(defect, "fixedbuild"), QString::fromLatin1(c.stored));
        if (c.accepted) {
            EXPECT_EQ(Stored(defect, "subject"), QStringLiteral("Builds typed"));
            continue;
        }
        EXPECT_EQ(prompt_.MessageTexts().mid(asked),
                  QStringList{QStringLiteral("Please enter an integer.")});
        EXPECT_EQ(Stored(defect, "subject"), QStringLiteral("Builds"));
        EXPECT_EQ(PageField<QLineEdit>(Details, "fixedBuild")->text(), c.typed);
        EXPECT_EQ(Field<QLineEdit>("subject")->text(), QStringLiteral("Builds typed"));
        EXPECT_TRUE(view_->IsModified());

        // A save in the background refuses without a word.
        const qsizetype askedBefore = prompt_.MessageTexts().size();
        EXPECT_FALSE(doc_->Current().Save(false));
        EXPECT_EQ(prompt_.MessageTexts().size(), askedBefore);
        EXPECT_TRUE(view_->IsModified());

        // Leaving the page is refused the same way: the text stays where it can be mended.
        prompt_.AnswerMessage(answer::Ok);
        // With a build text that is refused, leaving for History brings a message, and Details
        // stays the current page.
        Pages()->setCurrentIndex(History);
        EXPECT_EQ(Pages()->currentIndex(), Details);
        EXPECT_EQ(PageField<QLineEdit>(Details, "fixedBuild")->text(), c.typed);
        // Discarding the edits for the next case.
        view_->SetModified(false);
    }
}

TEST_F(DefectViewTest, AnotherUsersTemplateIsSavedOnlyWhenTakenOver) {
    const qint32 templ = AddDefect(QStringLiteral("Tom's template"), kTom, kTom, 0);
    OpenOn(templ);
    Append(Field<QLineEdit>("subject"), QStringLiteral(", edited"));

    // The first save is refused by answering No to the take-over question.
    prompt_.AnswerMessage(answer::No);
    EXPECT_FALSE(doc_->Current().Save(true));
    EXPECT_EQ(prompt_.MessageTexts(), QStringList{MessageText(msg::TakeOverTemplateOwner)})
        << "asked once";
    // The question is a yes/no message with the error icon.
    EXPECT_EQ(prompt_.Log().back().style, mb::YesNo | mb::IconError);
    EXPECT_EQ(
        Query(
            QStringLiteral("SELECT subject, fromid FROM defectlist WHERE defect_id=%1").arg(templ)),
        QStringList{QStringLiteral("Tom's template|%1").arg(kTom)});
    // After the refusal the edit is still in the form and still marked modified.
    EXPECT_EQ(Field<QLineEdit>("subject")->text(), QStringLiteral("Tom's template, edited"));
    EXPECT_TRUE(view_->IsModified());

    // With Yes, the save stores the edit and makes anna, who is logged in, the from id. The from
    // combo then shows her.
    prompt_.AnswerMessage(answer::Yes);
    EXPECT_TRUE(doc_->Current().Save(true));
    EXPECT_EQ(prompt_.MessageTexts().size(), 2);
    EXPECT_EQ(
        Query(
            QStringLiteral("SELECT subject, fromid FROM defectlist WHERE defect_id=%1").arg(templ)),
        QStringList{QStringLiteral("Tom's template, edited|%1").arg(kAnna)});
    EXPECT_EQ(Field<QComboBox>("from")->currentData().toInt(), kAnna);
}

// Acts in the status transition dialog once it is up.
void WhenStatusDialogOpens(const std::function<void(QDialog*)>& action) {
    // The timer is queued before the click that runs the dialog's exec(). It therefore fires
    // inside that modal loop and finds the dialog as the active modal widget.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(dialog);
    });
}

TEST_F(DefectViewTest, AStatusChangeShowsOnlyTheStatusAndHistoryAndKeepsTypedText) {
    const qint32 defect = AddDefect(QStringLiteral("Status"), kAnna, kTom, kNew);
    OpenOn(defect);
    Pages()->setCurrentIndex(History);
    Append(Field<QLineEdit>("subject"), QStringLiteral(" typed"));
    view_->SetModified(false); // as if the typing had been saved; the change must set it again

    // Cancel changes nothing.
    WhenStatusDialogOpens([](QDialog* dialog) { dialog->reject(); });
    // The status button opens the dialog, and the queued action rejects it.
    Field<QPushButton>("status")->click();
    EXPECT_EQ(doc_->Current().Record().StatusID, kNew);
    EXPECT_FALSE(view_->IsModified());

    WhenStatusDialogOpens([](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        list->setCurrentRow(0); // "open", the first step from "new"
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    Field<QPushButton>("status")->click();
    EXPECT_EQ(doc_->Current().Record().StatusID, 2);
    EXPECT_EQ(Field<QPushButton>("status")->text(), QStringLiteral("open"));
    EXPECT_TRUE(view_->IsModified());
    EXPECT_EQ(Field<QLineEdit>("subject")->text(), QStringLiteral("Status typed"));
    // The history gains a line ending in the new status with the user's name in parentheses. It
    // shows at once, before any save.
    EXPECT_TRUE(PageField<QTextEdit>(History, "history")
                    ->toPlainText()
                    .endsWith(QStringLiteral("\topen (Anna Berg)\t\n")));

    // The save stores the new status and the typed subject together.
    ASSERT_TRUE(doc_->Current().Save(false));
    EXPECT_EQ(Query(QStringLiteral("SELECT statusid, subject FROM defectlist WHERE defect_id=%1")
                        .arg(defect)),
              QStringList{QStringLiteral("2|Status typed")});
}

// Whatever made another defect current while the dialog was open, the chosen status is never
// put on it, and the user hears that his choice was not applied.
TEST_F(DefectViewTest, AStatusChosenForADefectNoLongerCurrentChangesNothingAndSaysSo) {
    const qint32 first = AddDefect(QStringLiteral("First"), kAnna, kTom, kNew);
    const qint32 second = AddDefect(QStringLiteral("Second"), kAnna, kTom, kNew);
    OpenOn(first);
    prompt_.AnswerMessage(answer::Ok);
    WhenStatusDialogOpens([this, second](QDialog* dialog) {
        // Another defect is made current inside the dialog before OK is pressed, so the choice
        // belongs to a defect that is no longer shown.
        doc_->GoToDefect(second);
        dialog->findChild<QListWidget*>()->setCurrentRow(0);
        dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    });
    Field<QPushButton>("status")->click();

    ASSERT_EQ(prompt_.MessageTexts().size(), 1);
    // The one message names the first defect's id. The second defect keeps status new, and the
    // form stays unmodified.
    EXPECT_TRUE(prompt_.MessageTexts()[0].contains(QString::number(first)));
    EXPECT_EQ(doc_->Current().Id(), second);
    EXPECT_EQ(doc_->Current().Record().StatusID, kNew);
    EXPECT_FALSE(view_->IsModified());
    EXPECT_EQ(Field<QPushButton>("status")->text(), QStringLiteral("new"));
}

TEST_F(DefectViewTest, TheHistoryPageShowsTheDatesAndGreysTheUserOfEachEntry) {
    // Each entry holds a date, a status with an optional user in parentheses, and a comment,
    // separated by tabs. Only the first entry has a user part.
    const QString history = QStringLiteral("14.12.26\tnew (Anna Berg)\tfirst (really)\n"
                                           "15.12.26\tfixed\tno user\n");
    const qint32 defect = AddDefect(QStringLiteral("History"), kAnna, kTom, kNew, 0);
    Execute(QStringLiteral("UPDATE defectlist SET history='%1' WHERE defect_id=%2")
                .arg(history)
                .arg(defect));
    OpenOn(defect);
    Pages()->setCurrentIndex(History);
    // The opened date is shown in the automation date format for the fixture's clock. The closed
    // and read dates stay empty.
    EXPECT_EQ(PageField<QLabel>(History, "opened")->text(), AutomationDateText(clock_.NowDate()));
    EXPECT_EQ(PageField<QLabel>(History, "closed")->text(), QString());
    EXPECT_EQ(PageField<QLabel>(History, "read")->text(), QString());

    auto* text = PageField<QTextEdit>(History, "history");
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText(), history);
    // After loading, the history's cursor sits at the end of the text.
    EXPECT_TRUE(text->textCursor().atEnd());
    const qsizetype user = history.indexOf(QStringLiteral("(Anna Berg)"));
    const auto colourAt = [text](qsizetype position) {
        QTextCursor cursor(text->document());
        // Reads the colour of the character at the given position, by placing the cursor just
        // after it.
        cursor.setPosition(int(position) + 1); // the format of the character before
        return cursor.charFormat().foreground().color();
    };
    const QColor grey(128, 128, 128);
    for (qsizetype position = 0; position < history.size(); ++position) {
        // 11 is the length of "(Anna Berg)", so only those characters are grey. The "(really)" in
        // the comment is not.
        const bool inUserPart = position >= user && position < user + 11;
        EXPECT_EQ(colourAt(position) == grey, inUserPart) << position;
    }
    const QList<QTextOption::Tab> tabs = text->document()->defaultTextOption().tabs();
    ASSERT_EQ(tabs.size(), 2);
    // There are two tab stops, and the second lies three times as far in as the first.
    EXPECT_DOUBLE_EQ(tabs[1].position, 3 * tabs[0].position);
}

TEST_F(DefectViewTest, TheWindowsShortcutsReachItFromEveryField) {
    const qint32 defect = AddDefect(QStringLiteral("Keys"));
    OpenOn(defect);
    const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_S),
                                 QKeySequence(Qt::CTRL | Qt::Key_N),
                                 QKeySequence(Qt::CTRL | Qt::Key_D), QKeySequence(Qt::Key_F8)};
    std::map<int, int> triggered;
    for (int index = 0; index < 4; ++index) {
        auto* action = new QAction(window_.get());
        action->setShortcut(keys[index]);
        // Window shortcuts on the parent fire while its window is active. Here they must reach
        // every focused field of the form.
        action->setShortcutContext(Qt::WindowShortcut);
        window_->addAction(action);
        QObject::connect(action, &QAction::triggered, [&triggered, index] { ++triggered[index]; });
    }
    window_->activateWindow();
    // Shortcuts of this context are only delivered to an active window, so the test waits for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

    const std::pair<Page, const char*> fields[] = {
        {Summary, "subject"},    {Summary, "to"},         {Summary, "description"},
        {Summary, "foundBuild"}, {Details, "fixedBuild"}, {Details, "comments"},
        {History, "history"}};
    for (const auto& [page, name] : fields) {
        Pages()->setCurrentIndex(page);
        QWidget* field = Control(page, name);
        field->setFocus();
        triggered.clear();
        for (const QKeySequence& key : keys)
            QTest::keySequence(field, key);
        // Each key must fire its own action exactly once, so no field may swallow a shortcut or
        // fire it twice.
        EXPECT_EQ(triggered, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}})) << name;
    }

    // Ctrl+S in the description saves what was typed.
    auto* save = window_->actions().first();
    QObject::connect(save, &QAction::triggered, [this] { doc_->Current().Save(true); });
    Pages()->setCurrentIndex(Summary);
    auto* description = PageField<QTextEdit>(Summary, "description");
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("typed "));
    QTest::keySequence(description, keys[0]);
    // Typing at the start of the stored "text" gives "typed text", and the shortcut stored it.
    EXPECT_EQ(Stored(defect, "description"), QStringLiteral("typed text"));
    EXPECT_FALSE(view_->IsModified());
}

TEST_F(DefectViewTest, TheFormFollowsTheDocumentsEnablingAndNewDefectsStartInTo) {
    const qint32 defect = AddDefect(QStringLiteral("Enabling"));
    OpenOn(defect);
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // An id with no defect disables the form and hides the current page.
    doc_->GoToDefect(defect + 100); // no such defect
    EXPECT_FALSE(view_->isEnabled());
    EXPECT_FALSE(Pages()->currentWidget()->isVisible());
    doc_->GoToDefect(defect);
    EXPECT_TRUE(view_->isEnabled());
    EXPECT_TRUE(Pages()->currentWidget()->isVisible());
    // FocusToField puts the focus on the "to" combo, as a new defect would need.
    view_->FocusToField();
    EXPECT_TRUE(Field<QComboBox>("to")->hasFocus());
}

// After the automatic close the greyed form says why; a click or a key in it opens the
// connection again and shows the current defect as it is stored now.
TEST_F(DefectViewTest, TheGreyedFormSaysWhyAndAClickOrAKeyInItReopens) {
    const qint32 defect = AddDefect(QStringLiteral("Idle"));
    OpenOn(defect);
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    auto* subject = Field<QLineEdit>("subject");
    struct Wake {
        const char* name;
        std::function<void()> act;
    };
    const Wake wakes[] = {
        {"click on a greyed field", [&] { QTest::mouseClick(subject, Qt::LeftButton); }},
        {"click on the tabs",
         [&] { QTest::mouseClick(Pages()->tabBar(), Qt::LeftButton, {}, QPoint(8, 8)); }},
        {"key where the focus was",
         [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }},
    };
    for (const Wake& wake : wakes) {
        subject->setFocus(); // the user was working in the form
        // Five minutes with no change end the countdown, which closes the connection.
        frame_.PassTime(*doc_, 5 * 60);
        ASSERT_FALSE(doc_->Keeper().IsConnected()) << wake.name;
        auto* notice = view_->findChild<QLabel*>(QStringLiteral("closedNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible()) << wake.name;
        EXPECT_TRUE(notice->text().contains(QStringLiteral("closed after 5 minutes without use")))
            << notice->text().toStdString();
        EXPECT_FALSE(subject->isEnabled()) << "the fields are greyed";
        EXPECT_FALSE(Pages()->currentWidget()->isVisible());
        ASSERT_TRUE(view_->isAncestorOf(QApplication::focusWidget()))
            << "a key still reaches the form";

        // The stored subject is changed behind the form to the wake's name. When that name appears
        // in the form, the defect was read again.
        Execute(QStringLiteral("UPDATE defectlist SET subject='%1' WHERE defect_id=%2")
                    .arg(QString::fromLatin1(wake.name))
                    .arg(defect));
        wake.act();
        EXPECT_TRUE(doc_->Keeper().IsConnected()) << wake.name;
        EXPECT_TRUE(subject->isEnabled()) << wake.name;
        EXPECT_EQ(subject->text(), QString::fromLatin1(wake.name)) << "read anew";
        EXPECT_FALSE(notice->isVisible()) << wake.name;
        EXPECT_TRUE(Pages()->currentWidget()->isVisible()) << wake.name;
        // Waking must not count as an edit, even when it is a key press.
        EXPECT_FALSE(view_->IsModified()) << "the waking click or key changes nothing";
        EXPECT_TRUE(subject->hasFocus()) << "the user goes on where he was: " << wake.name;
    }
}

} // namespace
} // namespace quil
