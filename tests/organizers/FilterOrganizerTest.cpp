/*
 * Exercises FilterOrganizer, which lists a user's filters and edits one row at a time, on each
 * engine. It also checks the text that the filter pick lists insert. The fixture builds a new
 * database with two users and one private filter for each, and gives the organizer its session
 * through a provider. Prompt answers are queued before the call that asks them. A test fills the
 * list, loads a row into the fields and edits them, then saves, leaves the row, copies or deletes.
 * It checks the stored Filter rows, the prompts shown, and where the current row ends up.
 */
#include "organizers/FilterOrganizer.h"
#include "base/Check.h"
#include "base/CommandIds.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "defects/ListQuery.h"
#include "storage/DbQuery.h"
#include "support/EngineDatabase.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"
#include "support/SessionProvider.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

using test::ScriptedPrompt;

// The ids of the two users that SetUp inserts; each also owns one private filter.
constexpr qint32 kAnna = 1001;
constexpr qint32 kBen = 1002;

// A new database with its six default filters, one private filter of Anna's and one of Ben's.
class FilterOrganizerFixture : public ::testing::Test, public test::OnEngine {
protected:
    void SetUp() override {
        QUILLON_SKIP_WITHOUT_SERVER(TheEngine());
        // The database is built in the test folder, and its address is opened by session_, which
        // the organizer reaches through provider_.
        database_.emplace(TheEngine(), folder_);
        path_ = database_->Address();
        ASSERT_EQ(session_.Open(path_), hr::Ok);
        Execute("INSERT INTO stakeholder(stakeholder_id,email,displayname,loginname) VALUES "
                "(1001,'anna@team','Anna Berg','anna'),(1002,'ben@team','Ben Ott','ben')");
        // Doubled quotes are SQL's escape for the apostrophe in the names.
        Execute("INSERT INTO Filter(Filtername,Filtertext,UserId) VALUES "
                "('Anna''s own','toid=1001',1001),('Ben''s own','toid=1002',1002)");
    }
    void Execute(const char* sql) {
        ASSERT_EQ(session_.Execute(QString::fromUtf8(sql)), hr::Ok) << sql;
    }
    // The where argument is appended as raw SQL. Each row comes back as name|text|owner, with
    // owner 0 for a public filter.
    QStringList Stored(const QString& where) {
        return test::Rows(session_,
                          QStringLiteral("SELECT Filtername, Filtertext, UserId FROM Filter "
                                         "WHERE ") +
                              where);
    }
    // Returns -1 after recording a failure, so a missing name fails the test without stopping it.
    static int RowNamed(const FilterOrganizer& organizer, const QString& name) {
        for (int i = 0; i < organizer.RowCount(); ++i)
            if (organizer.RowAt(i).name == name)
                return i;
        ADD_FAILURE() << "no row " << name.toStdString();
        return -1;
    }
    // Another workstation deletes the filter, as between opening the dialog and saving.
    void DeleteElsewhere(const QString& name) {
        // A second session on the same database, so neither the organizer's session nor its list
        // knows of the delete.
        db::Session other;
        ASSERT_EQ(other.Open(path_), hr::Ok);
        ASSERT_EQ(other.Execute(QStringLiteral("DELETE FROM Filter WHERE Filtername=?"), {name}),
                  hr::Ok);
    }

    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    std::optional<test::EngineDatabase> database_;
    QString path_;
    db::Session session_;
    // Declared after session_, so it is built after the session it wraps and destroyed before it.
    test::SessionProvider provider_{session_};
};
using FilterOrganizerTest = test::OnEachEngine<FilterOrganizerFixture>;

TEST_P(FilterOrganizerTest, ListsPublicAndOwnFiltersByNameAndLoadsTheFirst) {
    FilterOrganizer organizer(provider_, kAnna);
    // Constructing the organizer asks the provider to keep its session open exactly once.
    EXPECT_EQ(provider_.KeepOpenCount(), 1);
    organizer.Fill();
    QStringList names;
    for (int i = 0; i < organizer.RowCount(); ++i)
        names << organizer.RowAt(i).name + (organizer.RowAt(i).isPrivate ? "*" : "");
    // The user's own private filter, marked *, sorts by name among the six public ones. The other
    // user's private filter is not listed.
    EXPECT_EQ(names, QStringList({"Anna's own*", "default", "my drafts", "my templates",
                                  "new defects", "unfinished defects", "unread"}));
    EXPECT_EQ(organizer.Current(), 0);
    EXPECT_EQ(organizer.Name(), "Anna's own");
    EXPECT_TRUE(organizer.Private());
    EXPECT_EQ(organizer.Text(), "toid=1001");
}

TEST_P(FilterOrganizerTest, TheDefaultFilterIsViewedAndCopiedButNeverChanged) {
    FilterOrganizer organizer(provider_, kAnna);
    organizer.Fill();
    organizer.LoadRow(RowNamed(organizer, "default"));
    EXPECT_FALSE(organizer.FieldsEnabled());
    EXPECT_TRUE(organizer.CanCopy());
    const QStringList before = Stored("Id=1");
    const std::size_t asked = prompt_.Log().size();
    organizer.SetName("renamed");
    organizer.SetPrivate(true);
    organizer.SetText("1=1");
    // For the default filter, Save reports success but writes nothing and asks nothing, as the
    // unchanged row and prompt log show.
    EXPECT_TRUE(organizer.Save());
    organizer.Delete(); // nothing asked: the default filter cannot be deleted
    EXPECT_EQ(Stored("Id=1"), before);
    EXPECT_EQ(prompt_.Log().size(), asked) << "nothing asked";

    organizer.LoadRow(RowNamed(organizer, "default"));
    // The copy is stored as a private filter of the current user, named with a leading *. The list
    // is read again, and since * sorts before letters, the copy is its first row.
    EXPECT_TRUE(organizer.Copy());
    EXPECT_EQ(Stored("Filtername='*default'"),
              QStringList({"*default|statusid<>0 AND (statusid<>999 or "
                           "fromid=@loggedInId)|1001"}));
    EXPECT_EQ(organizer.Current(), 0) << "the first row of the list read again";
    EXPECT_EQ(organizer.Name(), "*default");
}

TEST_P(FilterOrganizerTest, CopyTakesTheFieldsAsShownAndIsAlwaysPrivate) {
    FilterOrganizer organizer(provider_, kAnna);
    organizer.Fill();
    organizer.LoadRow(RowNamed(organizer, "unread"));
    organizer.SetName("unread edited");
    organizer.SetText("lastread=0 AND toid=@loggedInId");
    // Copy stores the edited name and text rather than the stored ones, and leaves the source row
    // unchanged.
    EXPECT_TRUE(organizer.Copy());
    EXPECT_EQ(Stored("Filtername LIKE '*%'"),
              QStringList({"*unread edited|lastread=0 AND toid=@loggedInId|1001"}));
    EXPECT_EQ(Stored("Filtername='unread'"), QStringList({"unread|lastread=0|0"}))
        << "the unsaved edit went into the copy only";
}

TEST_P(FilterOrganizerTest, LeavingARowSavesItsFieldsCutToTheirWidths) {
    FilterOrganizer organizer(provider_, kAnna);
    organizer.Fill();
    const QString longName = QString(60, QLatin1Char('n'));
    // Eleven characters plus 289 spaces make 300, so the stored text is the first 255. The
    // 60-character name keeps its first 50.
    const QString longText = QStringLiteral("statusid>0 ") + QString(289, QLatin1Char(' '));
    organizer.LoadRow(RowNamed(organizer, "new defects"));
    organizer.SetName(longName);
    organizer.SetText(longText);
    // Selecting another row saves the row being left, and the list row is then refreshed with the
    // cut values.
    ASSERT_TRUE(organizer.SelectRow(RowNamed(organizer, "unread")));
    EXPECT_EQ(Stored("Filtername LIKE 'nnn%'"),
              QStringList({longName.left(50) + "|" + longText.left(255) + "|0"}));
    EXPECT_EQ(organizer.RowAt(RowNamed(organizer, longName.left(50))).text, longText.left(255))
        << "the list row shows what was stored";
    EXPECT_EQ(organizer.Name(), "unread");
}

// Making a public filter private asks message 114; No restores the row, Yes stores the owner.
TEST_P(FilterOrganizerTest, MakingAPublicFilterPrivateAsksFirst) {
    FilterOrganizer organizer(provider_, kAnna);
    organizer.Fill();
    struct Case {
        int answer;
        const char* stored;
        bool fieldPrivate;
    };
    // The No case keeps the filter public and resets the private field. The Yes case stores the
    // user's id as the owner.
    for (const Case& c : {Case{answer::No, "unread|lastread=0|0", false},
                          Case{answer::Yes, "unread|lastread=0|1001", true}}) {
        organizer.LoadRow(RowNamed(organizer, "unread"));
        organizer.SetPrivate(true);
        prompt_.AnswerMessage(c.answer);
        // Save still returns true after a No answer.
        EXPECT_TRUE(organizer.Save());
        EXPECT_EQ(prompt_.MessageTexts().back(), MessageText(msg::MakeFilterPrivate));
        EXPECT_EQ(Stored("Filtername='unread'"), QStringList({c.stored}));
        EXPECT_EQ(organizer.Private(), c.fieldPrivate);
    }
    // A private filter made public again asks nothing.
    organizer.SetPrivate(false);
    EXPECT_TRUE(organizer.Save());
    EXPECT_EQ(Stored("Filtername='unread'"), QStringList({"unread|lastread=0|0"}));
    // Only the two changes to private asked; making the filter public again added no message.
    EXPECT_EQ(prompt_.MessageTexts().size(), 2);
}

// A filter text is prepared as the list would run it before it is stored: what the engine
// refuses is reported with its message and the row keeps the typed text, unsaved.
TEST_P(FilterOrganizerTest, ATextTheListCannotRunIsNotSaved) {
    struct Case {
        const char* text;
        const char* named;       // a part of the message
        const char* serverNamed; // the server's, where its message differs
    };
    const Case refused[] = {
        {"status= AND", "syntax error", nullptr},
        // A second statement: inside the list's parentheses it is a syntax error, and closing
        // them first unbalances the condition.
        {"lastread=0; DELETE FROM Filter", "near \";\": syntax error",
         "syntax error at or near \";\""},
        {"1=1); DELETE FROM Filter; SELECT (1", "parentheses", nullptr},
        {"1=1) OR (1=1", "parentheses", nullptr},
        {"1=1 /* (", "parentheses", nullptr},
        {"nosuchcolumn=1", "no such column: nosuchcolumn",
         "column \"nosuchcolumn\" does not exist"},
        // On the server @ is an operator: the misspelt keyword is an unknown column there.
        {"fromid=@loggedinid", "the only keyword is @loggedInId",
         "column \"loggedinid\" does not exist"},
        // The server refuses a parameter without a value before it runs the list.
        {"toid=?", "the only keyword is @loggedInId", "requires 1"},
        {"1=1 --", "parentheses", nullptr},
        {"status='new' AND lastread=julianday(", "parentheses", nullptr},
        // The server's reading refuses every function a condition may not call, whether the
        // server knows it or not.
        {"status='new' AND nosuchfunction(1)", "no such function: nosuchfunction",
         "may not call the function nosuchfunction"},
        {"status='new' AND length(randomblob(8)) > 0", "may not call the function randomblob",
         nullptr},
        {"status='new' OR pg_sleep(1) IS NULL", "no such function: pg_sleep",
         "may not call the function pg_sleep"},
        {"defect_id IN (WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r "
         "WHERE i < 3) SELECT i FROM r)",
         "recursive query", nullptr},
        // Both engines' readings are asked: here the file engine's refuses first.
        {"$$($$ IS NOT NULL AND false) OR (true OR $$)$$ IS NULL", "parentheses", nullptr},
        {"subject = $q$()$q$", "syntax error", "dollar-quoted string"},
    };
    FilterOrganizer organizer(provider_, kAnna);
    organizer.Fill();
    const int row = RowNamed(organizer, "new defects");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        organizer.LoadRow(row);
        organizer.SetText(QString::fromUtf8(c.text));
        // One Ok answer is queued for the error message that each refused text shows.
        prompt_.AnswerMessage(answer::Ok);
        // Leaving the row fails because its text cannot be saved.
        EXPECT_FALSE(organizer.SelectRow(RowNamed(organizer, "unread")));
        // On the server engine, the server's own wording is expected where a case gives one;
        // otherwise the same text is expected on both engines.
        const char* named =
            TheEngine() == test::Engine::Server && c.serverNamed ? c.serverNamed : c.named;
        EXPECT_TRUE(prompt_.MessageTexts().back().contains(QString::fromUtf8(named)))
            << prompt_.MessageTexts().back().toStdString();
        EXPECT_FALSE(prompt_.MessageTexts().back().contains(QStringLiteral("FROM defectlist")))
            << "the message names the condition, not the list's query around it";
        EXPECT_EQ(organizer.Current(), row) << "the row stays";
        EXPECT_EQ(organizer.Text(), QString::fromUtf8(c.text)) << "with what was typed";
        EXPECT_EQ(Stored("Filtername='new defects'"), QStringList({"new defects|status='new'|0"}));
    }
    // Six default filters plus the two private ones: the refused texts added and removed nothing.
    EXPECT_EQ(test::Rows(session_, "SELECT count(*) FROM Filter"), QStringList({"8"}));

    // What the list runs is stored; an empty text filters nothing and is allowed.
    for (const char* accepted :
         {"", "[To].eMail='anna@team' OR toid=@loggedInId",
          "modified>=julianday('now','localtime','start of day')-2415018.5"}) {
        organizer.LoadRow(row);
        organizer.SetText(QString::fromUtf8(accepted));
        // Id 3 is the "new defects" row loaded here, and each accepted text replaces its stored
        // text.
        EXPECT_TRUE(organizer.Save()) << accepted;
        EXPECT_EQ(Stored("Id=3"),
                  QStringList({"new defects|" + QString::fromUtf8(accepted) + "|0"}));
    }
}

TEST_P(FilterOrganizerTest, CopyRefusesATextTheListCannotRun) {
    FilterOrganizer organizer(provider_, kAnna);
    organizer.Fill();
    organizer.LoadRow(RowNamed(organizer, "unread"));
    // A second statement is refused for a copy just as for a save, and no row is added.
    organizer.SetText("lastread=0; DROP TABLE Filter");
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(organizer.Copy());
    EXPECT_EQ(test::Rows(session_, "SELECT count(*) FROM Filter"), QStringList({"8"}));
}

TEST_P(FilterOrganizerTest, DeleteAsksMessage115AndSelectsTheFirstRow) {
    FilterOrganizer organizer(provider_, kAnna);
    organizer.Fill();
    organizer.LoadRow(RowNamed(organizer, "unread"));
    // A No answer keeps the filter and leaves its row loaded.
    prompt_.AnswerMessage(answer::No);
    organizer.Delete();
    EXPECT_EQ(Stored("Filtername='unread'").size(), 1);
    EXPECT_EQ(organizer.Name(), "unread");

    prompt_.AnswerMessage(answer::Yes);
    organizer.Delete();
    EXPECT_TRUE(Stored("Filtername='unread'").isEmpty());
    EXPECT_EQ(prompt_.MessageTexts(),
              QStringList({MessageText(msg::DeleteFilter), MessageText(msg::DeleteFilter)}));
    // Seven rows less the deleted one leave six, and the first row is selected.
    EXPECT_EQ(organizer.RowCount(), 6);
    EXPECT_EQ(organizer.Current(), 0);
}

TEST_P(FilterOrganizerTest, DeletingTheOnlyRowLeavesNothingLoaded) {
    // Only the public "unread" filter remains, so the second user's list holds one row.
    Execute("DELETE FROM Filter WHERE Filtername<>'unread'");
    FilterOrganizer organizer(provider_, kBen);
    organizer.Fill();
    ASSERT_EQ(organizer.RowCount(), 1);
    prompt_.AnswerMessage(answer::Yes);
    organizer.Delete();
    EXPECT_EQ(organizer.RowCount(), 0);
    // With no rows the current index is -1, the fields and copy are disabled, and Exit has nothing
    // to save.
    EXPECT_EQ(organizer.Current(), -1);
    EXPECT_FALSE(organizer.FieldsEnabled());
    EXPECT_FALSE(organizer.CanCopy());
    EXPECT_TRUE(organizer.Exit()) << "nothing to save";
}

// A filter deleted by another workstation meanwhile: the operation fails with its contract
// message and context, and the organizer goes on with the list as it now is.
TEST_P(FilterOrganizerTest, AFilterDeletedElsewhereGivesTheContractMessage) {
    struct Case {
        const char* name;
        std::function<void(FilterOrganizer&)> act;
        const char* contract;
        const char* context;
    };
    const Case cases[] = {
        {"save",
         [](FilterOrganizer& o) {
             o.SetText("statusid=1");
             o.Save();
         },
         "filter was deleted from the database", "Saving filter data"},
        {"leave the row",
         [](FilterOrganizer& o) {
             o.SetName("moved on");
             o.SelectRow(0);
         },
         "filter was deleted from the database", "Saving filter data"},
        {"delete",
         [this](FilterOrganizer& o) {
             prompt_.AnswerMessage(answer::Yes);
             o.Delete();
         },
         "Database has been modified externally, filter no longer exists.", "Deleting filter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The doomed public filter is added anew for each case, because the previous case's other
        // session deleted it.
        Execute("INSERT INTO Filter(Filtername,Filtertext,UserId) VALUES ('doomed','1=1',0)");
        FilterOrganizer organizer(provider_, kAnna);
        organizer.Fill();
        organizer.LoadRow(RowNamed(organizer, "doomed"));
        DeleteElsewhere("doomed");
        // Each action is expected to throw check::assertion_failed; reaching the next line means
        // it did not throw.
        try {
            c.act(organizer);
            ADD_FAILURE() << "no contract failure";
        } catch (const check::assertion_failed& failure) {
            EXPECT_STREQ(failure.what(), c.contract);
        }
        // The trace taken while failing must name the operation.
        EXPECT_TRUE(TakeContextTrace(true).contains(QString::fromUtf8(c.context)));
        // After the failure the list has been read again without the deleted filter: six public
        // filters and the user's own.
        EXPECT_EQ(organizer.RowCount(), 7) << "the list as it now is";
        EXPECT_EQ(organizer.Current(), 0);
        organizer.SetText("statusid=2");
        // The organizer stays usable, and its first row saves.
        EXPECT_TRUE(organizer.Save()) << "and it goes on";
    }
}

// Another workstation holds a lock that keeps this one from reading the filters for longer
// than it waits: the whole file's exclusive lock, or the server's lock of the table.
class FiltersHeldElsewhere {
public:
    // Shortens the waiting session's lock timeout to 50 ms first, so a blocked read fails quickly
    // instead of waiting. Only then does the second session take its lock.
    FiltersHeldElsewhere(test::Engine engine, const QString& path, db::Session& waiting) {
        const bool file = engine == test::Engine::File;
        EXPECT_EQ(waiting.Execute(file ? QStringLiteral("PRAGMA busy_timeout=50")
                                       : QStringLiteral("SET lock_timeout = 50")),
                  hr::Ok);
        EXPECT_EQ(other_.Open(path), hr::Ok);
        if (file) {
            // On the file engine, the exclusive transaction locks the whole database file for as
            // long as it lasts.
            EXPECT_EQ(other_.Execute(QStringLiteral("BEGIN EXCLUSIVE")), hr::Ok);
        } else {
            // A server table lock holds only inside a transaction, so one is begun first.
            EXPECT_EQ(other_.BeginTransaction(), hr::Ok);
            EXPECT_EQ(other_.Execute(QStringLiteral("LOCK TABLE filter IN ACCESS EXCLUSIVE MODE")),
                      hr::Ok);
        }
    }
    // Aborting the transaction releases the lock when the object goes out of scope.
    ~FiltersHeldElsewhere() { other_.Abort(); }

private:
    db::Session other_;
};

// A database that cannot answer in time has not lost the filter: its failure is reported as
// the database's, with the operation's context, and the list and the fields stay as they were
// for another try.
TEST_P(FilterOrganizerTest, ABusyDatabaseIsNoDeletedFilterAndKeepsWhatWasTyped) {
    struct Case {
        const char* name;
        std::function<void(FilterOrganizer&)> act;
        const char* context; // nullptr: the operation names none
    };
    const Case cases[] = {
        {"save", [](FilterOrganizer& o) { o.Save(); }, "Saving filter data"},
        {"leave the row", [](FilterOrganizer& o) { o.SelectRow(0); }, "Saving filter data"},
        {"delete",
         [this](FilterOrganizer& o) {
             prompt_.AnswerMessage(answer::Yes);
             o.Delete();
         },
         "Deleting filter"},
        {"read the list again", [](FilterOrganizer& o) { o.Fill(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterOrganizer organizer(provider_, kAnna);
        organizer.Fill();
        const int row = RowNamed(organizer, "unread");
        organizer.LoadRow(row);
        // Unsaved edits that must survive the failure.
        organizer.SetName("unread typed");
        organizer.SetText("lastread=0 AND toid=@loggedInId");
        {
            // The lock is held only inside this block, so the checks after it run against a
            // database that answers.
            FiltersHeldElsewhere held(TheEngine(), path_, session_);
            try {
                c.act(organizer);
                ADD_FAILURE() << "no failure";
            } catch (CHResult& failure) {
                failure.MarkHandled();
            }
            const QString trace = TakeContextTrace(true);
            if (c.context) {
                EXPECT_TRUE(trace.contains(QString::fromUtf8(c.context))) << trace.toStdString();
            }
            // Clears the error record the failure left, so the next case starts without it.
            ClearLastErrorRecord();
        }
        // Unlike a deleted filter, a busy database leaves the list, the current row and the typed
        // fields as they were.
        EXPECT_EQ(organizer.RowCount(), 7) << "the list as it was";
        EXPECT_EQ(organizer.Current(), row);
        EXPECT_EQ(organizer.Name(), "unread typed");
        EXPECT_EQ(organizer.Text(), "lastread=0 AND toid=@loggedInId");

        EXPECT_TRUE(organizer.Save()) << "once the database answers again";
        EXPECT_EQ(Stored("Filtername LIKE 'unread%'"),
                  QStringList({"unread typed|lastread=0 AND toid=@loggedInId|0"}));
        // Restores the row so that the next case finds "unread" again.
        Execute("UPDATE Filter SET Filtername='unread', Filtertext='lastread=0' "
                "WHERE Filtername='unread typed'");
    }
}

TEST_P(FilterOrganizerTest, SaveAndCopyWithoutARowBreakTheirContracts) {
    // With every filter deleted, the list is empty and no row is loaded.
    Execute("DELETE FROM Filter");
    FilterOrganizer organizer(provider_, kAnna);
    organizer.Fill();
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&organizer] { organizer.Save(); }, "no filter selected"},
        {[&organizer] { organizer.Copy(); }, "no item selected"},
        {[&organizer] { organizer.Delete(); }, "No item selected."},
    };
    for (const auto& [act, contract] : cases) {
        try {
            act();
            ADD_FAILURE() << contract;
        } catch (const check::assertion_failed& failure) {
            EXPECT_STREQ(failure.what(), contract);
        }
        // Clears the trace each contract left, so the next case starts with an empty one.
        ContextTrace::Instance().Clear();
    }
}

// What the pick lists insert, and that each inserted condition runs in the list.
TEST(FilterPickTextTest, InsertsWhatTheFilterLanguageWrites) {
    // These feed the four "same" picks in order, as the expected texts show: toid, componentid,
    // priorityid and severityid.
    const PickListDefect shown{1002, 7, 3, 4};
    const std::pair<CommandId, const char*> cases[] = {
        {cmd::PickStatusId, "statusid"},
        {cmd::PickPriorityId, "priorityid"},
        {cmd::PickSeverityId, "severityid"},
        {cmd::PickToDisplayName, "[To].displayname"},
        {cmd::PickToEmail, "[To].eMail"},
        {cmd::PickToId, "toid"},
        {cmd::PickFromDisplayName, "[From].displayname"},
        {cmd::PickFromEmail, "[From].eMail"},
        {cmd::PickFromId, "fromid"},
        {cmd::PickStatus, "status"},
        {cmd::PickPriority, "priority"},
        {cmd::PickSeverity, "severity"},
        {cmd::PickEqual, "="},
        {cmd::PickGreater, ">"},
        {cmd::PickLess, "<"},
        {cmd::PickGreaterOrEqual, ">="},
        {cmd::PickLessOrEqual, "<="},
        {cmd::PickNotEqual, "<>"},
        {cmd::PickLoggedIn, "@loggedInId"},
        {cmd::PickSameUser, "toid=1002"},
        {cmd::PickSameComponent, "componentid=7"},
        {cmd::PickSamePriority, "priorityid=3"},
        {cmd::PickSameSeverity, "severityid=4"},
        {cmd::PickToday, "modified>=julianday('now','localtime','start of day')-2415018.5"},
    };
    for (const auto& [command, text] : cases)
        EXPECT_EQ(FilterPickText(command, shown), QString::fromUtf8(text)) << Number(command);
    // Without a shown defect the "same" picks insert nothing, while the logged-in keyword needs no
    // defect.
    for (CommandId command :
         {cmd::PickSameUser, cmd::PickSameComponent, cmd::PickSamePriority, cmd::PickSameSeverity})
        EXPECT_TRUE(FilterPickText(command, std::nullopt).isEmpty()) << "no defect shown";
    EXPECT_EQ(FilterPickText(cmd::PickLoggedIn, std::nullopt), "@loggedInId");
    // A command that is not a pick inserts nothing.
    EXPECT_TRUE(FilterPickText(cmd::SetupLists, shown).isEmpty());
}

TEST_P(FilterOrganizerTest, TheInsertedConditionsRunInTheList) {
    // "old" is inserted first, so the UPDATE sets only its modified value to now. "older" keeps an
    // old date and differs in every compared field.
    Execute("INSERT INTO defectlist(statusid,subject,componentid,priorityid,severityid,toid,"
            "fromid,opened,modified) VALUES (1,'old',1,1,1,1001,1002,40000,40000)");
    Execute("UPDATE defectlist SET modified=julianday('now','localtime')-2415018.5");
    Execute("INSERT INTO defectlist(statusid,subject,componentid,priorityid,severityid,toid,"
            "fromid,opened,modified) VALUES (1,'older',2,2,2,1002,1001,40000,40000)");
    // These values match "old", so every condition, including the one for today, selects "old"
    // only.
    const PickListDefect shown{1001, 1, 1, 1};
    for (CommandId command : {cmd::PickSameUser, cmd::PickSameComponent, cmd::PickSamePriority,
                              cmd::PickSameSeverity, cmd::PickToday}) {
        ListConditions conditions;
        conditions.loggedInId = kAnna;
        conditions.filterApplies = true;
        conditions.filterText = FilterPickText(command, shown);
        // Each inserted text must pass the same check as a saved filter before it runs in the
        // list.
        ASSERT_EQ(CheckFilterText(session_, conditions.filterText, kAnna), hr::Ok)
            << Number(command);
        const ListWhere query = BuildListQuery(conditions, true);
        // The built list query is wrapped as a subquery so that only the subjects are read.
        EXPECT_EQ(test::Rows(session_, QStringLiteral("SELECT subject FROM (") + query.text +
                                           QStringLiteral(") AS listed")),
                  QStringList({"old"}))
            << conditions.filterText.toStdString();
    }
}

// Runs every TEST_P above once per engine, named by engine.
INSTANTIATE_TEST_SUITE_P(Engines, FilterOrganizerTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
