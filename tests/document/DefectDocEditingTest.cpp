/*
 * Tests how CDefectDoc saves, merges and guards edits, and how it creates, deletes, reads and
 * navigates defects. Each test opens documents with OpenAs on a fake frame, form and list header.
 * It drives them through the form's Edit and the document's calls, then checks the database
 * directly through Stored or Query. Answers to dialogs are queued on the shared prompt_ before the
 * call that asks, and its logs are read afterwards. One suite runs on both engines, one only on
 * the file engine for attachment folders and SQLite triggers, and one only on the server engine,
 * which is made unreachable and reachable again.
 */
#include "DocumentFixture.h"
#include "base/MessageIds.h"

#include "attachments/AttachmentFolder.h"
#include "base/ContextTrace.h"
#include "base/Messages.h"
#include "defects/SpecialStatuses.h"
#include "storage/ServerConnection.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quil::test {
namespace {

using Kind = ScriptedPrompt::Kind;

class DefectDocEditingFixture : public DocumentFixture {
protected:
    QString Stored(qint32 id, const char* column) {
        const QStringList rows = Query(
            QStringLiteral("SELECT %1 FROM defectlist WHERE defect_id=%2").arg(column).arg(id));
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
    }

    // The frame, form and header given to OpenAs in most tests; a test that opens a second
    // workstation creates its own set so the two documents share no view state.
    FakeFrame frame_;
    FakeForm form_;
    FakeListHeader header_;
};
using DefectDocEditingTest = test::OnEachEngine<DefectDocEditingFixture>;
// File only: the attachment folders beside the database file, and an SQLite trigger that
// refuses every insert.
using DefectDocEditingFileTest = test::OnFileOnly<DefectDocEditingFixture>;
// Server only: a server that goes away and comes back.
class DefectDocEditingServerTest : public DefectDocEditingFixture {
protected:
    // Pins this fixture to the server engine whatever the suite's parameter, since only a server
    // can refuse and readmit connections.
    Engine TheEngine() const override { return Engine::Server; }
    // Anna edits the subject of a defect; then the server lets nobody in and ends every
    // session on her database, whose name it returns.
    QString EditedWhileTheServerGoesAway(std::unique_ptr<CDefectDoc>& anna, qint32 defect) {
        // The name is read before connections are refused, while the fixture's own session still
        // reaches the server; it is needed later to let connections in again.
        const QString database = Query(QStringLiteral("SELECT current_database()")).first();
        anna = OpenAs("anna", frame_, form_, header_);
        anna->GoToDefect(defect);
        form_.Edit([](DefectRecord& r) { r.Subject = "mine"; });
        // Refused only after the edit, so the form holds unsaved changes at the moment the server
        // goes away.
        ServerDatabase::AllowConnections(database, false);
        return database;
    }
};

TEST_P(DefectDocEditingTest, TheFirstSaveWritesTheFirstHistoryEntryAndTheReadMarkRule) {
    const qint32 mine = AddDefect("mine", kAnna, kTom, kNew, 46000);
    const qint32 toms = AddDefect("toms", kTom, kAnna, kNew, 46000);
    auto document = OpenAs("anna", frame_, form_, header_);
    // Set after opening, so only the history entry written by the save uses the German short date
    // format; it is set back to the C locale at the end so later tests format dates as before.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    document->GoToDefect(mine);
    form_.Edit([](DefectRecord& r) { r.Subject = "mine, edited"; });
    ASSERT_TRUE(document->Current().Save(true));
    EXPECT_EQ(Stored(mine, "subject"), "mine, edited");
    // 46000 is the read mark given to AddDefect; the save by the defect's own addressee leaves it
    // unchanged.
    EXPECT_EQ(Stored(mine, "lastread").toDouble(), 46000) << "the addressee's own save keeps it";
    // The expected date is built in the same locale the history uses, so the comparison holds
    // whatever format QLocale picks for German.
    const QString today = QLocale().toString(QDate(2026, 12, 14), QLocale::ShortFormat);
    // One history line is the date, a tab, the status with the saver's full name in parentheses, a
    // tab and a line end.
    EXPECT_EQ(Stored(mine, "history"), today + "\tnew (Anna Berg)\t\n");
    EXPECT_FALSE(form_.modified);

    document->GoToDefect(toms);
    form_.Edit([](DefectRecord& r) { r.Subject = "toms, edited"; });
    ASSERT_TRUE(document->Current().Save(true));
    // This defect is addressed to Tom, so Anna's save resets its read mark to 0 and it shows as
    // unread to him.
    EXPECT_EQ(Stored(toms, "lastread").toDouble(), 0) << "unread again for its addressee";
    EXPECT_EQ(Stored(toms, "history"), today + "\tnew (Anna Berg)\t\n")
        << "the entry names who saved it, not the addressee";
    QLocale::setDefault(QLocale::c());
}

TEST_P(DefectDocEditingTest, TwoWorkstationsEditingOneDefect) {
    const qint32 defect = AddDefect("shared");
    FakeFrame otherFrame;
    FakeForm otherForm;
    FakeListHeader otherHeader;
    auto anna = OpenAs("anna", frame_, form_, header_);
    auto tom = OpenAs("tom", otherFrame, otherForm, otherHeader);
    anna->GoToDefect(defect);
    tom->GoToDefect(defect);

    form_.Edit([](DefectRecord& r) { r.Subject = "Anna's"; });
    // Anna saves first, so the version Tom loaded is now out of date and his save meets her change
    // to the same field.
    ASSERT_TRUE(anna->Current().Save(true));

    // Cancel keeps the edits; in the background nothing is discarded either.
    otherForm.Edit([](DefectRecord& r) { r.Subject = "Tom's"; });
    // Cancel is queued before the save that asks the discard question, so the save finds its
    // answer waiting.
    prompt_.AnswerMessage(answer::Cancel);
    EXPECT_FALSE(tom->Current().Save(true));
    EXPECT_EQ(prompt_.MessageTexts(), QStringList{MessageText(msg::ConflictDiscardChanges)});
    EXPECT_TRUE(otherForm.modified);
    // A background save asks nothing; with the conflict still open it fails and keeps the edits as
    // Cancel did.
    EXPECT_FALSE(tom->Current().Save(false));
    EXPECT_TRUE(otherForm.modified);
    EXPECT_EQ(otherForm.shown.Subject, "Tom's");

    // OK shows the first user's version, in the form and in the list.
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_TRUE(tom->Current().Save(true));
    EXPECT_EQ(otherForm.shown.Subject, "Anna's");
    EXPECT_EQ(Stored(defect, "subject"), "Anna's");
    const int row = tom->List().Model().RowOf(defect);
    ASSERT_GE(row, 0);
    // Column 2 of the list holds the subject, so the list row must show the stored text after the
    // reload.
    EXPECT_EQ(tom->List().Model().Text(row, 2), "Anna's");
}

// A save marks what the form holds as written: the fields above the pages and those of every
// page shown since the defect was read, a field read as empty (NULL) included, and never the
// id. A page never shown leaves its fields as they were read.
TEST_P(DefectDocEditingTest, ASaveMarksTheFieldsTheFormHoldsAsWritten) {
    using Edit = std::function<void(CDefectDoc&, FakeForm&)>;
    // The typing shared by every case: it changes the subject, a field above the pages.
    const auto subject = [](CDefectDoc&, FakeForm& form) {
        form.Edit([](DefectRecord& r) { r.Subject = "typed"; });
    };
    // shown is the page the form stands on when the defect is read, field the one whose state is
    // checked after the save, and written the state that save must leave on it.
    const struct {
        const char* name;
        FormPage shown;
        Edit edit;
        DefectField field;
        FieldState written;
    } cases[] = {
        {"a field above the pages", FormPage::Details, subject, DefectField::Subject,
         FieldState::Present},
        {"a field of the page shown", FormPage::Summary, subject, DefectField::foundversion,
         FieldState::Present},
        {"a field of a page shown before", FormPage::Details,
         [&](CDefectDoc& doc, FakeForm& form) {
             // Acts as the Details page would when it is left: it copies the record, changes
             // Comments and hands it over with TakePageEdits. Moving to History afterwards makes
             // Details a page shown before, whose fields the save must still write.
             DefectRecord details = doc.Current().Record();
             details.Comments = "typed";
             doc.Current().TakePageEdits(details);
             form.page = FormPage::History;
             subject(doc, form);
         },
         DefectField::Comments, FieldState::Present},
        {"a field of a page never shown", FormPage::Details, subject, DefectField::foundversion,
         FieldState::Null},
        {"the id", FormPage::Summary, subject, DefectField::Defect_ID, FieldState::Ignore},
    };
    // Each case gets its own defect, inserted without a subject so that subject starts NULL;
    // LastInsertId returns the id the insert just made.
    std::vector<qint32> defects;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Execute(QStringLiteral("INSERT INTO defectlist (statusid, priorityid, severityid, "
                               "componentid, toid, fromid, opened, modified) VALUES "
                               "(1, 1, 1, 1, 1001, 1002, 46000, 46000)"));
        qint32 id = 0;
        ASSERT_EQ(session_.LastInsertId(id), hr::Ok);
        defects.push_back(id);
    }
    auto document = OpenAs("anna", frame_, form_, header_);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The page is set before the defect is read, so the form stands on it from the load
        // onward.
        form_.page = cases[i].shown;
        document->GoToDefect(defects[i]);
        // Checks the precondition that every case starts from a NULL subject, so that "typed"
        // below can only come from this save.
        ASSERT_EQ(Stored(defects[i], "subject"), "<null>");
        cases[i].edit(*document, form_);
        ASSERT_TRUE(document->Current().Save(true));
        // Present means written by the save, Null that a field of an unseen page stays as read,
        // and Ignore that the id is never marked.
        EXPECT_EQ(document->Current().Record().State(cases[i].field), cases[i].written);
        EXPECT_EQ(Stored(defects[i], "subject"), "typed");
    }
    // defects[2] belongs to the case that edited Comments on an earlier page; its text must reach
    // the database, not just the record state.
    EXPECT_EQ(Stored(defects[2], "comments"), "typed");
}

// Two workstations save the same defect one after the other. When they changed different
// fields, the second save puts its changes onto the first one's version and both stay; only
// a field changed on both sides (the history included) asks message 126.
TEST_P(DefectDocEditingTest, ConcurrentSavesKeepBothChangesUnlessTheyTouchTheSameField) {
    using Change = std::function<void(CDefectDoc&, FakeForm&)>;
    const auto subject = [](const char* text) -> Change {
        return [text](CDefectDoc&, FakeForm& form) {
            form.Edit([text](DefectRecord& r) { r.Subject = text; });
        };
    };
    const auto description = [](const char* text) -> Change {
        return [text](CDefectDoc&, FakeForm& form) {
            form.Edit([text](DefectRecord& r) { r.Description = text; });
        };
    };
    // A status change appends to the history; the fake form passes the status on.
    const auto status = [](qint32 to) -> Change {
        // ApplyStatusChange on the current defect's id adds a history entry, so two status changes
        // collide on the history field even with equal values.
        return [to](CDefectDoc& document, FakeForm& form) {
            document.Current().ApplyStatusChange(document.Current().Record().Defect_ID, to,
                                                 QString());
            form.Edit([to](DefectRecord& r) { r.StatusID = to; });
        };
    };
    // merged says whether Tom's save goes through without a question; the two stored texts are
    // what the database must hold afterwards.
    struct Case {
        const char* name;
        Change anna;
        Change tom;
        bool merged;
        const char* storedSubject;
        const char* storedDescription;
    };
    // "text" is the description AddDefect writes, so it is expected wherever nobody changed the
    // description; equal values on both sides still merge.
    const Case cases[] = {
        {"different fields", subject("Anna's subject"), description("Tom's description"), true,
         "Anna's subject", "Tom's description"},
        {"the same field, the same value", subject("same"), subject("same"), true, "same", "text"},
        {"the same field", subject("Anna's subject"), subject("Tom's subject"), false,
         "Anna's subject", "text"},
        {"both appended to the history", status(2), status(2), false, "shared", "text"},
    };
    // Every case uses a fresh defect and fresh frames, forms and headers, so one case's edits or
    // merged version cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 defect = AddDefect("shared");
        FakeFrame annaFrame, tomFrame;
        FakeForm annaForm, tomForm;
        FakeListHeader annaHeader, tomHeader;
        // prompt_ is shared by all cases; the count before this case lets mid() below pick out
        // only the messages this case raised.
        const qsizetype askedBefore = prompt_.MessageTexts().size();
        auto anna = OpenAs("anna", annaFrame, annaForm, annaHeader);
        auto tom = OpenAs("tom", tomFrame, tomForm, tomHeader);
        anna->GoToDefect(defect);
        tom->GoToDefect(defect);

        c.anna(*anna, annaForm);
        ASSERT_TRUE(anna->Current().Save(true));
        c.tom(*tom, tomForm);
        // Cancel is queued only where a question is expected, since an unused answer would stay
        // queued for the next question.
        if (!c.merged)
            prompt_.AnswerMessage(answer::Cancel);
        EXPECT_EQ(tom->Current().Save(true), c.merged);
        const QStringList asked = prompt_.MessageTexts().mid(askedBefore);

        EXPECT_EQ(Stored(defect, "subject"), c.storedSubject);
        EXPECT_EQ(Stored(defect, "description"), c.storedDescription);
        if (c.merged) {
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_FALSE(tomForm.modified);
            EXPECT_EQ(tomForm.shown.Subject, c.storedSubject) << "the form shows what is stored";
            // The merge is announced in Tom's status bar; the text is printed on failure to show
            // what was said instead.
            EXPECT_TRUE(tomFrame.statusText.contains("changes were kept too"))
                << tomFrame.statusText.toStdString();
            // Tom's workstation now stands on the version it wrote: his next save meets no
            // other change.
            tomFrame.statusText.clear();
            // After the merge Tom's workstation holds the version it wrote, so this second save
            // must go through without a merge notice.
            tomForm.Edit([](DefectRecord& r) { r.Subject = "Tom again"; });
            EXPECT_TRUE(tom->Current().Save(true));
            EXPECT_FALSE(tomFrame.statusText.contains("kept too"));
            EXPECT_EQ(Stored(defect, "subject"), "Tom again");
        } else {
            EXPECT_EQ(asked, QStringList{MessageText(msg::ConflictDiscardChanges)});
            EXPECT_TRUE(tomForm.modified) << "Cancel keeps Tom's edits";
        }
    }
}

// Edits with no record behind them are never reported as saved: the background keeps them
// quietly, the user is told and may take the stored defect instead.
TEST_P(DefectDocEditingTest, EditsWithoutALoadedRecordAreNeverReportedAsSaved) {
    const qint32 defect = AddDefect("one");
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(defect);
    form_.Edit([](DefectRecord& r) { r.Subject = "lost?"; });
    // The form keeps the typed subject while the document no longer has the record it was read
    // from.
    document->CloseDatabase(); // the automatic close released the record
    // The prompt log size before the background save shows that this save raised no question at
    // all.
    const std::size_t askedBefore = prompt_.Log().size();
    EXPECT_FALSE(document->Current().Save(false));
    EXPECT_EQ(prompt_.Log().size(), askedBefore) << "the background asks nothing";

    // No keeps the edits in the form and writes nothing; the stored subject stays "one".
    prompt_.AnswerMessage(answer::No);
    EXPECT_FALSE(document->Current().Save(true));
    ASSERT_EQ(prompt_.Log().size(), askedBefore + 1);
    EXPECT_TRUE(prompt_.Log().back().text.contains("cannot be saved"));
    EXPECT_EQ(Stored(defect, "subject"), "one");
    EXPECT_TRUE(form_.modified);
    EXPECT_EQ(form_.shown.Subject, "lost?");

    // Yes drops the edits and reads the stored defect again, so Save reports success with the
    // database's version shown and the record loaded.
    prompt_.AnswerMessage(answer::Yes);
    EXPECT_TRUE(document->Current().Save(true));
    EXPECT_FALSE(form_.modified);
    EXPECT_EQ(form_.shown.Subject, "one");
    EXPECT_TRUE(document->Current().IsLoaded());
}

// A defect that cannot be read (here its table is gone for a moment) is reported with the
// operation it failed in; the defect shown stays current and its edits can still be saved.
TEST_P(DefectDocEditingTest, ADefectThatCannotBeReadLeavesThePreviousOneCurrent) {
    const qint32 first = AddDefect("first");
    const qint32 second = AddDefect("second");
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(first);
    // Renaming the table makes reading the second defect fail; it is renamed back before the
    // checks, so the later save can write.
    Execute("ALTER TABLE defectlist RENAME TO defectlist_away");
    EXPECT_THROW(document->GoToDefect(second), CHResult);
    // The context trace names the operation that failed, here the loading of a defect.
    EXPECT_TRUE(TakeContextTrace(true).contains("loading a defect"));
    Execute("ALTER TABLE defectlist_away RENAME TO defectlist");

    EXPECT_EQ(document->Current().Id(), first);
    EXPECT_EQ(document->Current().Record().Defect_ID, first);
    EXPECT_EQ(form_.shown.Subject, "first");
    EXPECT_TRUE(document->Current().IsLoaded());
    form_.Edit([](DefectRecord& r) { r.Subject = "first, edited"; });
    EXPECT_TRUE(document->Current().Save(true));
    EXPECT_EQ(Stored(first, "subject"), "first, edited");
}

// Refresh (F5, and the end of the setup lists) re-reads the current defect only after its
// edits were saved: a refused save keeps them in the form.
TEST_P(DefectDocEditingTest, ARefreshAfterARefusedSaveKeepsTheEdits) {
    struct Case {
        const char* name;
        std::function<void(qint32)> refuse;
    };
    // Two ways a save is refused before the refresh: the form rejects its values, or a change made
    // elsewhere meanwhile meets the discard question and Cancel.
    const Case cases[] = {
        {"the form refuses its values", [this](qint32) { form_.refuse = true; }},
        {"a conflict answered Cancel",
         [this](qint32 defect) {
             // Changes the stored subject behind the document's back, so the save before the
             // refresh meets a conflict and asks.
             Execute(QStringLiteral("UPDATE defectlist SET subject='theirs' WHERE defect_id=%1")
                         .arg(defect));
             prompt_.AnswerMessage(answer::Cancel);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 defect = AddDefect("one");
        // form_ is shared by the cases, so the refusal set by the first case is undone before the
        // next one opens.
        form_.refuse = false;
        auto document = OpenAs("anna", frame_, form_, header_);
        document->GoToDefect(defect);
        form_.Edit([](DefectRecord& r) { r.Subject = "mine"; });
        c.refuse(defect);
        // The form's show count before the refresh; an unchanged count proves the defect was not
        // read over the edits.
        const int shownBefore = form_.showCount;
        document->OnRefreshCommand();
        EXPECT_TRUE(form_.modified);
        EXPECT_EQ(form_.shown.Subject, "mine");
        EXPECT_EQ(form_.showCount, shownBefore) << "nothing was read over the edits";
    }
}

TEST_P(DefectDocEditingTest, AFormThatRefusesItsValuesStopsTheSave) {
    const qint32 defect = AddDefect("one");
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(defect);
    form_.Edit([](DefectRecord& r) { r.Subject = "two"; });
    form_.refuse = true;
    EXPECT_FALSE(document->Current().Save(true));
    // Leaving the defect needs a save first; with the form still refusing, the document stays on
    // the edited defect.
    document->GoToDefect(-1);
    EXPECT_EQ(document->Current().Id(), defect) << "navigation stops at a failed save";
}

TEST_P(DefectDocEditingTest, SavingAnotherUsersTemplateAsks139) {
    const qint32 templ = AddDefect("Tom's template", kAnna, kTom, status::Template);
    auto document = OpenAs("anna", frame_, form_, header_);
    // The template's From is set to Tom after opening, and leaving and reopening the template
    // below makes the document read it anew.
    Execute(
        QStringLiteral("UPDATE defectlist SET fromid=%1 WHERE defect_id=%2").arg(kTom).arg(templ));
    document->GoToDefect(-1);
    document->GoToDefect(templ);
    form_.Edit([](DefectRecord& r) { r.Subject = "taken over"; });
    // No refuses taking over the template, so nothing is saved; Yes saves and makes Anna the From
    // of the template.
    prompt_.AnswerMessage(answer::No);
    EXPECT_FALSE(document->Current().Save(true));
    prompt_.AnswerMessage(answer::Yes);
    EXPECT_TRUE(document->Current().Save(true));
    EXPECT_EQ(Stored(templ, "fromid"), QString::number(kAnna));
    ASSERT_EQ(prompt_.Asks(Kind::Message).size(), 2u);
    // The first question, the No, is a Yes/No question shown with the error icon.
    EXPECT_EQ(prompt_.Asks(Kind::Message)[0].style, mb::YesNo | mb::IconError);
}

TEST_P(DefectDocEditingTest, ABackgroundSaveOfAnotherUsersTemplateAsksNothingAndKeepsTheEdits) {
    const qint32 templ = AddDefect("Tom's template", kAnna, kTom, status::Template);
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(templ);
    form_.Edit([](DefectRecord& r) { r.Subject = "taken over"; });
    // A background save of another user's template cannot ask, so it fails; the edits stay in the
    // form and the stored subject is unchanged.
    EXPECT_FALSE(document->Current().Save(false));
    EXPECT_TRUE(prompt_.Asks(Kind::Message).empty()) << "no question in the background";
    EXPECT_TRUE(form_.IsModified()) << "the edits wait for the user's own save";
    EXPECT_EQ(Stored(templ, "subject"), QStringLiteral("Tom's template"));
}

TEST_P(DefectDocEditingTest, ANewDefectFromTheBlankEntryNeedsNoDialog) {
    auto document = OpenAs("anna", frame_, form_, header_);
    // No templates exist, so no template dialog is shown and the blank entry is used.
    document->OnNewDefect();
    EXPECT_TRUE(prompt_.Asks(Kind::Template).empty());
    const qint32 id = document->Current().Id();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Stored(id, "subject"), MessageText(msg::NewDefectSubject));
    // A new defect starts in the from-status of the first transition in the lookups, with Anna as
    // both author and addressee.
    const qint32 firstFrom = document->Lookups().transitions.front().fromStatus;
    EXPECT_EQ(Stored(id, "statusid"), QString::number(firstFrom));
    EXPECT_EQ(Stored(id, "fromid"), QString::number(kAnna));
    EXPECT_EQ(Stored(id, "toid"), QString::number(kAnna));
    // The new defect is placed in row 0 and that row becomes the list's current row.
    EXPECT_EQ(document->List().Model().RowOf(id), 0);
    EXPECT_EQ(document->List().Selection().currentIndex().row(), 0);
    EXPECT_EQ(form_.shown.Defect_ID, id);
    EXPECT_TRUE(form_.enabled);
    // The form is focused once, and LastTemplateId stays 0 because no template was chosen.
    EXPECT_EQ(form_.focused, 1);
    EXPECT_EQ(document->Settings().User().LastTemplateId, 0);
}

TEST_P(DefectDocEditingTest, TemplatesAreOfferedStartingFromTheOneUsedLast) {
    // Three templates: a public one, one owned by Tom and one owned by Anna. The dialog lists only
    // those Anna may use, ending with the blank entry.
    const qint32 publicTemplate = AddDefect("public", 0, 0, status::Template);
    AddDefect("Tom's own", 0, kTom, status::Template);
    const qint32 annas = AddDefect("Anna's own", kTom, kAnna, status::Template);
    auto document = OpenAs("anna", frame_, form_, header_);
    UserSettings settings = document->Settings().User();
    settings.LastTemplateId = annas;
    document->Settings().ApplyUserSettings(settings);
    // AnswerTemplate(0) picks the first offered row, the public template, which is then remembered
    // as the last one used.
    prompt_.AnswerTemplate(0);
    document->OnNewDefect();
    const auto asked = prompt_.Asks(Kind::Template);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].templates,
              (QStringList{"public", "Anna's own", MessageText(msg::NewDefectSubject)}));
    // Row 1 is Anna's own template, the one remembered in LastTemplateId, so the dialog starts
    // there.
    EXPECT_EQ(asked[0].initialRow, 1);
    EXPECT_EQ(document->Settings().User().LastTemplateId, publicTemplate);
    const qint32 id = document->Current().Id();
    EXPECT_EQ(Stored(id, "subject"), "public");
    // The public template names no addressee, so the new defect is addressed to the user who made
    // it.
    EXPECT_EQ(Stored(id, "toid"), QString::number(kAnna)) << "a template without To";
    EXPECT_EQ(frame_.broughtToFront, 1);

    // No row chosen stands for Cancel in the template dialog.
    prompt_.AnswerTemplate(std::nullopt);
    document->OnNewDefect();
    EXPECT_EQ(document->Current().Id(), id) << "Cancel creates nothing";
}

TEST_F(DefectDocEditingFileTest, AFailedInsertLeavesTheFormOnTheCurrentDefect) {
    const qint32 defect = AddDefect("current");
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(defect);
    // Every insert now collides with the database's rules.
    Execute("CREATE TRIGGER refuse BEFORE INSERT ON defectlist BEGIN "
            "SELECT RAISE(ABORT, 'no room'); END");
    // Ok answers the failure message the insert shows.
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(document->InsertNewDefect(nullptr));
    EXPECT_EQ(prompt_.MessageTexts(), QStringList{"Insert failed."});
    EXPECT_EQ(form_.shown.Defect_ID, defect);
    form_.Edit([](DefectRecord& r) { r.Subject = "after the failed insert"; });
    // The update of the current defect still works, so the failed insert left the document able to
    // save it.
    ASSERT_TRUE(document->Current().Save(true));
    EXPECT_EQ(Stored(defect, "subject"), "after the failed insert");
}

TEST_P(DefectDocEditingTest, TwoProcessesInsertingAtOnceBothSucceedWithDistinctIds) {
    constexpr int kPerProcess = 40;
    // The parent's session is closed so that only the two children work on the database while they
    // run.
    session_.Close();
    std::vector<pid_t> children;
    for (const char* login : {"anna", "tom"}) {
        // Output still buffered is flushed before fork, so it is not written a second time by each
        // child.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        // Each child opens its own document and inserts kPerProcess defects. The exit code says
        // how it ended: 2 if the database did not open, 3 on an exception, 1 if any insert failed
        // and 0 otherwise. _exit leaves the child without running the test framework's shutdown a
        // second time.
        if (pid == 0) {
            int failed = 0;
            try {
                FakeFrame frame;
                FakeForm form;
                FakeListHeader header;
                auto document = MakeDocument(frame);
                if (!document->OpenDatabase(path_, QString::fromLatin1(login)))
                    ::_exit(2);
                document->List().AttachView(&header);
                for (int i = 0; i < kPerProcess; ++i)
                    failed += document->InsertNewDefect(nullptr) ? 0 : 1;
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    // A child counts as passed only if it exited normally with code 0; the raw status is printed
    // otherwise.
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Both children inserted kPerProcess defects each, so every one of the 2 * kPerProcess rows
    // must carry its own id.
    ASSERT_EQ(session_.Open(path_), hr::Ok);
    EXPECT_EQ(Query("SELECT count(DISTINCT defect_id) FROM defectlist"),
              QStringList{QString::number(2 * kPerProcess)});
}

TEST_F(DefectDocEditingFileTest, DeletingChoosesTheNextDefectAndRemovesAttachments) {
    std::vector<qint32> ids;
    for (int i = 0; i < 10; ++i)
        ids.push_back(AddDefect(QStringLiteral("d%1").arg(i)));
    auto document = OpenAs("anna", frame_, form_, header_);
    // The true argument has the folder made, so ids[3] has an attachment folder whose removal can
    // be checked after the delete.
    ASSERT_FALSE(DefectAttachmentFolder(path_, ids[3], true).isEmpty());
    // Clears the selection and selects whole rows of the view model, as a user's multiple
    // selection in the list would.
    auto select = [&](std::initializer_list<int> rows) {
        document->List().Selection().clearSelection();
        for (int row : rows)
            document->List().Selection().select(document->List().ViewModel().index(row, 0),
                                                QItemSelectionModel::Select |
                                                    QItemSelectionModel::Rows);
    };
    // Deleting rows 3 and 4 (ids[3] and ids[4]) makes the next remaining defect, ids[5], current
    // and leaves 8 rows.
    select({3, 4});
    prompt_.AnswerMessage(answer::Yes);
    document->DeleteSelectedDefects();
    EXPECT_EQ(document->Current().Id(), ids[5]);
    EXPECT_EQ(document->List().Model().rowCount(), 8);
    EXPECT_TRUE(DefectAttachmentFolder(path_, ids[3], false).isEmpty());

    // The remaining rows hold ids 0, 1, 2, 5, 6, 7, 8 and 9, so rows 6 and 7 are ids[8] and
    // ids[9], and row 5, ids[7], becomes current.
    select({6, 7}); // the last two rows: the nearest unselected row above becomes current
    prompt_.AnswerMessage(answer::Yes);
    document->DeleteSelectedDefects();
    EXPECT_EQ(document->Current().Id(), ids[7]);

    select({0});
    // No leaves the 6 remaining rows as they were.
    prompt_.AnswerMessage(answer::No);
    document->DeleteSelectedDefects();
    EXPECT_EQ(document->List().Model().rowCount(), 6) << "No deletes nothing";

    // A DELETE the database refuses keeps the defect and its attachments alike.
    ASSERT_FALSE(DefectAttachmentFolder(path_, ids[0], true).isEmpty());
    Execute("CREATE TRIGGER keep_defects BEFORE DELETE ON defectlist "
            "BEGIN SELECT RAISE(ABORT, 'defects are kept'); END");
    select({0});
    // Yes confirms the delete, and Ok answers the failure message once the trigger aborts it.
    prompt_.AnswerMessage(answer::Yes);
    prompt_.AnswerMessage(answer::Ok);
    document->DeleteSelectedDefects();
    EXPECT_EQ(prompt_.MessageTexts().last(), "Delete command failed");
    EXPECT_EQ(Stored(ids[0], "subject"), "d0");
    // The attachment folder of ids[0] is removed only after its row is, so it must still exist
    // once the DELETE was refused.
    EXPECT_FALSE(DefectAttachmentFolder(path_, ids[0], false).isEmpty())
        << "the attachments stay with the defect";
}

// A member who can write the share put a link where a defect's attachment folder belongs:
// deleting the defect removes the link, never the files of the folder it points to, nor those
// of a link inside a real folder.
TEST_F(DefectDocEditingFileTest, DeletingADefectNeverFollowsALinkInItsAttachments) {
    const qint32 linked = AddDefect("linked");
    const qint32 real = AddDefect("real");
    const QString outside = folder_.Path("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile(outside + "/precious.txt").open(QIODevice::WriteOnly));
    const QString realFolder = DefectAttachmentFolder(path_, real, true);
    // A link inside the real attachment folder points outside; deleting the real defect must
    // remove the link but leave its target alone.
    ASSERT_TRUE(QFile::link(outside, realFolder + "/inner"));
    // Attachment folders sit side by side, named by the defect id padded with zeros to 10 digits;
    // the linked defect's folder is made a link to the outside folder.
    const QString linkedFolder =
        QFileInfo(realFolder).path() + QStringLiteral("/%1").arg(linked, 10, 10, QChar(u'0'));
    ASSERT_TRUE(QFile::link(outside, linkedFolder));
    auto document = OpenAs("anna", frame_, form_, header_);

    // Both defects are selected, so one delete deals with the linked folder and the real one.
    for (int row = 0; row < 2; ++row)
        document->List().Selection().select(document->List().ViewModel().index(row, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
    prompt_.AnswerMessage(answer::Yes);
    document->DeleteSelectedDefects();
    EXPECT_EQ(document->List().Model().rowCount(), 0);
    // The link itself is gone: neither the path nor a dangling link remains.
    EXPECT_FALSE(QFileInfo::exists(linkedFolder) || QFileInfo(linkedFolder).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(realFolder));
    EXPECT_TRUE(QFile::exists(outside + "/precious.txt")) << "the link's target was emptied";
}

TEST_P(DefectDocEditingTest, DeletingManyDefectsRunsSeveralStatementsAndDeletesThemAll) {
    // 200 defects come from one recursive insert, and "kept" is added after them, so it is the one
    // row outside rows 0 to 199.
    Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
            "INSERT INTO defectlist (statusid, subject, toid, fromid, opened, modified, closed, "
            "lastread) SELECT 1, 'defect ' || i, 1001, 1002, 46000, 46000, 0, 1 FROM n");
    AddDefect("kept");
    auto document = OpenAs("anna", frame_, form_, header_);
    // One range selects rows 0 to 199, a selection large enough to need several delete statements.
    document->List().Selection().select(QItemSelection(document->List().ViewModel().index(0, 0),
                                                       document->List().ViewModel().index(199, 0)),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    prompt_.AnswerMessage(answer::Yes);
    document->DeleteSelectedDefects();
    EXPECT_EQ(Query("SELECT subject FROM defectlist"), QStringList{"kept"});
    EXPECT_EQ(document->List().Model().rowCount(), 1);
}

TEST_P(DefectDocEditingTest, ReadMarksAndTheirEnabling) {
    const qint32 mine = AddDefect("mine", kAnna);
    const qint32 toms = AddDefect("toms", kTom);
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(mine);
    // Only the addressee may set the read mark: Anna may on her own defect but not on Tom's.
    EXPECT_TRUE(document->Current().CanMarkRead());
    document->Current().SetReadState(CurrentDefect::ReadState::Read);
    // Marking as read stores the clock's current date, and marking as unread stores 0.
    EXPECT_EQ(Stored(mine, "lastread").toDouble(), clock_.NowDate());
    document->Current().SetReadState(CurrentDefect::ReadState::Unread);
    EXPECT_EQ(Stored(mine, "lastread").toDouble(), 0);
    document->GoToDefect(toms);
    EXPECT_FALSE(document->Current().CanMarkRead());
}

TEST_P(DefectDocEditingTest, NavigationMovesTheFocusAndStopsAtTheEnds) {
    const qint32 first = AddDefect("first");
    const qint32 last = AddDefect("last");
    auto document = OpenAs("anna", frame_, form_, header_);
    // The first defect is current and its row has the focus: Next goes on to row 1.
    EXPECT_EQ(document->List().Selection().currentIndex().row(), 0);
    EXPECT_FALSE(document->List().CanMoveTo(ListController::Move::Previous));
    EXPECT_TRUE(document->List().CanMoveTo(ListController::Move::Next));
    // Next moves from row 0 to the last defect; a second Next at the end leaves it current, and
    // First goes back.
    document->List().MoveTo(ListController::Move::Next);
    EXPECT_EQ(document->Current().Id(), last);
    EXPECT_FALSE(document->List().CanMoveTo(ListController::Move::Last));
    document->List().MoveTo(ListController::Move::Next);
    EXPECT_EQ(document->Current().Id(), last);
    document->List().MoveTo(ListController::Move::First);
    EXPECT_EQ(document->Current().Id(), first);
}

TEST_P(DefectDocEditingTest, UndoRereadsTheDefect) {
    const qint32 defect = AddDefect("stored");
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(defect);
    form_.Edit([](DefectRecord& r) { r.Subject = "typed"; });
    EXPECT_TRUE(document->Current().IsModified());
    // Reload stands for undo: the stored subject is read again and the form is no longer modified.
    document->Current().Reload();
    EXPECT_EQ(form_.shown.Subject, "stored");
    EXPECT_FALSE(document->Current().IsModified());
}

INSTANTIATE_TEST_SUITE_P(Engines, DefectDocEditingTest, test::BothEngines(), test::EngineName);

struct LeaveNewCase {
    std::string name;
    // What the user does after Ctrl+N; `other` is a defect that was there before.
    std::function<void(CDefectDoc&, FakeForm&, qint32 other)> act;
    // Whether the new defect must still exist, in the database and in the list, after act has run.
    bool kept;
    friend void PrintTo(const LeaveNewCase& c, std::ostream* out) { *out << c.name; }
};

class LeaveNewDefectTest : public test::OnEachEngineWith<DefectDocEditingFixture, LeaveNewCase> {};

// A new defect left without a word typed into it is removed again, so that no empty
// "<new defect>" stays in the list everybody shares; one typed into or saved on purpose stays.
TEST_P(LeaveNewDefectTest, ANewDefectLeftUntouchedIsRemovedAgain) {
    const LeaveNewCase& c = TheCase();
    const qint32 other = AddDefect("before");
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(other);
    document->OnNewDefect();
    const qint32 fresh = document->Current().Id();
    ASSERT_NE(fresh, other);
    ASSERT_TRUE(document->Current().IsUntouchedNew());

    // c.act leaves the new defect in one of the ways listed at the instantiation below.
    c.act(*document, form_, other);
    EXPECT_EQ(Stored(fresh, "defect_id") != "<none>", c.kept);
    EXPECT_EQ(document->List().Model().RowOf(fresh) >= 0, c.kept);
    // A removed new defect must not stay current, or the document would point at a row that no
    // longer exists.
    if (!c.kept) {
        EXPECT_NE(document->Current().Id(), fresh) << "the removed defect is not current";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, LeaveNewDefectTest,
    ::testing::Combine(
        test::BothEngines(),
        ::testing::Values(LeaveNewCase{"MovingToAnotherDefect",
                                       [](CDefectDoc& d, FakeForm&, qint32 other) {
                                           d.GoToDefect(other);
                                       },
                                       false},
                          LeaveNewCase{"UndoAllChanges",
                                       [](CDefectDoc& d, FakeForm&, qint32 other) {
                                           // Undoing an untouched new defect removes it and makes
                                           // the defect shown before current again.
                                           d.UndoAllChanges();
                                           EXPECT_EQ(d.Current().Id(), other)
                                               << "the neighbour is current";
                                       },
                                       false},
                          LeaveNewCase{"UndoAllChangesAfterTyping",
                                       [](CDefectDoc& d, FakeForm& f, qint32) {
                                           f.Edit([](DefectRecord& r) { r.Subject = "typed"; });
                                           // OnFormChanged tells the document the form was typed
                                           // into; undo then drops the typing and the defect is
                                           // removed all the same.
                                           d.OnFormChanged();
                                           d.UndoAllChanges();
                                       },
                                       false},
                          LeaveNewCase{"ClosingTheProgram",
                                       [](CDefectDoc& d, FakeForm&,
                                          qint32) { EXPECT_TRUE(d.ConfirmClose()); },
                                       false},
                          LeaveNewCase{"AnotherNewDefect",
                                       [](CDefectDoc& d, FakeForm&, qint32) { d.OnNewDefect(); },
                                       false},
                          LeaveNewCase{"ABackgroundSaveThenMovingOn",
                                       [](CDefectDoc& d, FakeForm&, qint32 other) {
                                           // A background save does not count as a save on
                                           // purpose, so the new defect is still removed on
                                           // leaving it.
                                           EXPECT_TRUE(d.Current().Save(false));
                                           d.GoToDefect(other);
                                       },
                                       false},
                          LeaveNewCase{"TypedIntoThenMovingOn",
                                       [](CDefectDoc& d, FakeForm& f, qint32 other) {
                                           f.Edit([](DefectRecord& r) { r.Subject = "typed"; });
                                           // Typed into and announced through OnFormChanged, the
                                           // defect counts as the user's work and stays.
                                           d.OnFormChanged();
                                           d.GoToDefect(other);
                                       },
                                       true},
                          LeaveNewCase{"SavedOnPurposeThenMovingOn",
                                       [](CDefectDoc& d, FakeForm&, qint32 other) {
                                           // SaveNow is a save the user asked for, so the new
                                           // defect stays even without typing.
                                           EXPECT_TRUE(d.Current().SaveNow());
                                           d.GoToDefect(other);
                                       },
                                       true})),
    test::EngineAndCaseName{});

// A file put into the new defect's attachment folder is the user's work too.
TEST_F(DefectDocEditingFileTest, ANewDefectWithAnAttachmentFolderIsKept) {
    const qint32 other = AddDefect("before");
    auto document = OpenAs("anna", frame_, form_, header_);
    document->OnNewDefect();
    const qint32 fresh = document->Current().Id();
    // Creating the attachment folder is enough to keep the new defect when the user moves on.
    document->CurrentAttachments().CreateFolder();
    document->GoToDefect(other);
    EXPECT_EQ(Stored(fresh, "defect_id"), QString::number(fresh));
}

// The server goes away while a defect is edited. The first save already knows the database
// is away, not the save refused: it offers the retry dialog, and Cancel fails that save only.
// The form keeps the edits, the status bar and the tray say the program is not connected, and
// the next save asks again; once the server is back it goes through with the optimistic check
// intact.
TEST_F(DefectDocEditingServerTest, AServerThatWentAwayKeepsTheEditsUntilItIsBack) {
    const qint32 defect = AddDefect("before");
    std::unique_ptr<CDefectDoc> anna;
    const QString database = EditedWhileTheServerGoesAway(anna, defect);
    // Cancel answers the retry dialog; the save then throws database_unavailable instead of
    // returning false.
    prompt_.AnswerRetry(answer::Cancel);
    EXPECT_THROW(anna->Current().Save(true), database_unavailable);
    EXPECT_EQ(prompt_.Asks(Kind::Retry).size(), 1u) << "at the first attempt";
    // No message at all: an unreachable database is neither a refused save nor a conflict, so the
    // discard question must not come.
    EXPECT_TRUE(prompt_.MessageTexts().isEmpty()) << "no refused save, no discard question";
    EXPECT_TRUE(form_.modified);
    EXPECT_TRUE(form_.enabled);
    EXPECT_EQ(form_.shown.Subject, "mine");
    // The document counts as offline and says so in the status bar and in the connection reports.
    EXPECT_TRUE(anna->Keeper().IsOffline());
    EXPECT_EQ(frame_.statusText, OfflineNotice::NotConnectedText());
    ASSERT_FALSE(prompt_.ConnectionReports().empty());
    EXPECT_EQ(prompt_.ConnectionReports().back(), ConnectionState::NotConnected);

    // Retry is answered, and the callback readmits connections while the dialog is up, so the
    // retried save finds the server back.
    prompt_.AnswerRetry(answer::Retry, [&] { ServerDatabase::AllowConnections(database, true); });
    EXPECT_TRUE(anna->Current().Save(true));
    EXPECT_EQ(prompt_.Asks(Kind::Retry).size(), 2u);
    EXPECT_FALSE(anna->Keeper().IsOffline());
    EXPECT_EQ(prompt_.ConnectionReports().back(), ConnectionState::Connected);
    // The server ended the fixture's session too, so it is opened again before the stored subject
    // is read.
    session_.Close();
    ASSERT_EQ(session_.Open(path_), hr::Ok);
    EXPECT_EQ(Stored(defect, "subject"), "mine");
}

// Closing while the server is away: the user, not the database, decides whether the unsaved
// edits may go. No keeps the program and the edits; Yes closes.
TEST_F(DefectDocEditingServerTest, ClosingWithoutTheServerAsksWhetherToLoseTheEdits) {
    std::unique_ptr<CDefectDoc> anna;
    const QString database = EditedWhileTheServerGoesAway(anna, AddDefect("before"));
    // Every access asks the server, as after a while without use.
    const auto before = db::ServerConnection::SetIdleBeforeProbe(std::chrono::milliseconds(0));

    // Each round cancels the retry dialog, then answers the question about closing without the
    // database: No keeps the program open, Yes lets it close, and the edits stay in the form
    // either way.
    for (const int answer : {answer::No, answer::Yes}) {
        prompt_.AnswerRetry(answer::Cancel);
        prompt_.AnswerMessage(answer);
        EXPECT_EQ(anna->ConfirmClose(), answer == answer::Yes);
        EXPECT_EQ(prompt_.MessageTexts().last(), OfflineNotice::CloseWithoutDatabaseText());
        EXPECT_EQ(form_.shown.Subject, "mine");
        EXPECT_TRUE(form_.modified);
    }
    db::ServerConnection::SetIdleBeforeProbe(before);
    // Readmits connections to the database, which the server has refused since
    // EditedWhileTheServerGoesAway.
    ServerDatabase::AllowConnections(database, true);
}

} // namespace
} // namespace quil::test
