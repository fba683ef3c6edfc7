#include "DocumentFixture.h"
#include "base/MessageIds.h"

#include "base/ContextTrace.h"
#include "base/Messages.h"
#include "defects/SpecialStatuses.h"
#include "filters_views/DefectColumnTable.h"
#include "filters_views/ListColumns.h"
#include "organizers/FilterOrganizer.h"
#include "organizers/LookupTableEditor.h"
#include "organizers/ViewOrganizer.h"

#include "storage/UserCondition.h"
#include "support/TempFolder.h"
#include <QFile>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>

namespace quil::test {
namespace {

using Kind = ScriptedPrompt::Kind;

// How long a user's condition may run, for one test.
class ConditionTimeoutScope {
public:
    explicit ConditionTimeoutScope(std::chrono::milliseconds timeout)
        : previous_(db::ConditionTimeout()) {
        db::SetConditionTimeout(timeout);
    }
    ~ConditionTimeoutScope() { db::SetConditionTimeout(previous_); }
    ConditionTimeoutScope(const ConditionTimeoutScope&) = delete;
    ConditionTimeoutScope& operator=(const ConditionTimeoutScope&) = delete;

private:
    std::chrono::milliseconds previous_;
};

class DefectDocListFixture : public DocumentFixture {
protected:
    // The subjects in list order.
    QStringList Subjects(CDefectDoc& document) {
        QStringList subjects;
        for (int row = 0; row < document.List().Model().rowCount(); ++row)
            subjects << document.List().Model().Text(row, column::Subject);
        return subjects;
    }
    // Gives the user a private filter with the text and switches it on.
    void UseFilter(CDefectDoc& document, const QString& text) {
        ChoosePrivateFilter(document, text);
        document.List().Refresh(); // loads the filter text, which "On" then checks
        document.List().SwitchFilter(true);
    }

    FakeFrame frame_;
    FakeForm form_;
    FakeListHeader header_;
};
using DefectDocListTest = test::OnEachEngine<DefectDocListFixture>;
// File only: a condition that fails in the middle of the rows; the server sorts the whole list
// before it sends the first row, so there a failing condition fails before any row.
using DefectDocListFileTest = test::OnFileOnly<DefectDocListFixture>;

TEST_P(DefectDocListTest, TheBaseConditionHidesOtherUsersTemplatesAndDrafts) {
    AddDefect("ordinary");
    AddDefect("Toms template", kAnna, kTom, status::Template);
    AddDefect("Annas template", kAnna, kAnna, status::Template);
    AddDefect("public template", kAnna, 0, status::Template);
    AddDefect("Toms draft", kAnna, kTom, status::Draft);
    AddDefect("Annas draft", kAnna, kAnna, status::Draft);
    auto document = OpenAs("anna", frame_, form_, header_);
    EXPECT_EQ(Subjects(*document),
              (QStringList{"ordinary", "Annas template", "public template", "Annas draft"}));
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, 4));
}

TEST_P(DefectDocListTest, TheFirstRowBecomesCurrentWhenTheCurrentDefectIsNotListed) {
    const qint32 first = AddDefect("first", kAnna);
    const qint32 second = AddDefect("second", kTom);
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(second);
    document->List().Refresh();
    EXPECT_EQ(document->Current().Id(), second) << "a listed defect stays current";
    EXPECT_EQ(document->List().Selection().currentIndex().row(), 1);

    document->List().SwitchMyDefects(true);
    EXPECT_EQ(document->Current().Id(), first);
    EXPECT_EQ(document->List().Selection().currentIndex().row(), 0)
        << "the new current row shows it";
    EXPECT_TRUE(document->List().Selection().isRowSelected(0));
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::FilteredEntryCount, 1, 2));
    EXPECT_EQ(form_.shown.Subject, "first");
}

TEST_P(DefectDocListTest, AnEmptyListLeavesNoCurrentDefect) {
    auto document = OpenAs("anna", frame_, form_, header_);
    EXPECT_EQ(document->List().Model().rowCount(), 0);
    EXPECT_EQ(document->Current().Id(), -1);
    EXPECT_FALSE(document->Current().IsLoaded());
    EXPECT_FALSE(form_.enabled);
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, 0));
}

TEST_P(DefectDocListTest, AFilterWithATopLevelOrCannotWidenTheBaseCondition) {
    AddDefect("new one");
    AddDefect("Toms template", kAnna, kTom, status::Template);
    auto document = OpenAs("anna", frame_, form_, header_);
    UseFilter(*document, "statusid=1 OR statusid=0");
    EXPECT_EQ(Subjects(*document), QStringList{"new one"});
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::FilteredEntryCount, 1, 2));
}

TEST_P(DefectDocListTest, QuickSearchNarrowsTheListAndTheExportWithMyDefects) {
    AddDefect("Crash on start", kAnna);
    AddDefect("crash when saving", kTom);
    AddDefect("Ärger mit Umlauten", kAnna);
    AddDefect("x' OR 1=1 -- typed in a subject", kAnna);
    AddDefect("grew by 100%", kAnna);
    AddDefect("Größe der Liste", kTom);
    // Not listed, so not counted either: the count names the list the user saw before.
    AddDefect("Toms crash template", kAnna, kTom, status::Template);
    auto document = OpenAs("anna", frame_, form_, header_);

    const struct {
        const char* words;
        bool myDefects;
        QStringList subjects;
        const char* countText;
    } cases[] = {
        {"CRASH", false, {"Crash on start", "crash when saving"}, "2 of 6 entries (searched)"},
        {"crash start", false, {"Crash on start"}, "1 of 6 entries (searched)"},
        {"crash", true, {"Crash on start"}, "1 of 4 entries (searched)"},
        {"ärger", false, {"Ärger mit Umlauten"}, "1 of 6 entries (searched)"},
        {"GRÖSSE", false, {"Größe der Liste"}, "1 of 6 entries (searched)"},
        {"x' OR 1=1 --", false, {"x' OR 1=1 -- typed in a subject"}, "1 of 6 entries (searched)"},
        {"%", false, {"grew by 100%"}, "1 of 6 entries (searched)"},
        {"_", false, {}, "No defect matches \"_\"."},
        {"crash  saving", true, {}, "No defect matches \"crash saving\"."},
    };
    for (const auto& c : cases) {
        document->List().SwitchMyDefects(c.myDefects);
        document->List().Search(QString::fromUtf8(c.words));
        EXPECT_EQ(Subjects(*document), c.subjects) << c.words;
        EXPECT_EQ(frame_.statusText, QString::fromUtf8(c.countText)) << c.words;
        EXPECT_EQ(document->List().NoMatchText(),
                  c.subjects.isEmpty() ? QString::fromUtf8(c.countText) : QString())
            << c.words;
    }
    document->List().SwitchMyDefects(false);
    document->List().Search(QStringLiteral("crash"));
    const QString out = folder_.Path("searched.csv");
    document->ExportList(out);
    const QByteArray exported = test::FileContent(out);
    EXPECT_TRUE(exported.contains("crash when saving"));
    EXPECT_FALSE(exported.contains("Umlauten")) << "the export writes the list as searched";

    document->List().Search(QStringLiteral("  "));
    EXPECT_EQ(document->List().Model().rowCount(), 6) << "an empty search shows the whole list";
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, 6));
    EXPECT_EQ(document->List().NoMatchText(), QString());
}

TEST_P(DefectDocListTest, ASearchWithinAFilterCountsAgainstTheFilteredList) {
    AddDefect("crash one", kAnna);
    AddDefect("crash two", kTom);
    AddDefect("slow", kTom);
    auto document = OpenAs("anna", frame_, form_, header_);
    UseFilter(*document, "ToID=@loggedInId OR subject LIKE 'slow%'");
    document->List().Search(QStringLiteral("crash"));
    EXPECT_EQ(Subjects(*document), QStringList{"crash one"});
    EXPECT_EQ(frame_.statusText, QStringLiteral("1 of 2 entries (searched)"));
}

TEST_P(DefectDocListTest, TheCountTextNamesOneEntryInTheSingular) {
    auto document = OpenAs("anna", frame_, form_, header_);
    const char* const expected[] = {"0 entries", "1 entry", "2 entries"};
    for (int rows = 0; rows < 3; ++rows) {
        if (rows > 0)
            AddDefect(QStringLiteral("defect %1").arg(rows));
        document->List().Refresh();
        EXPECT_EQ(frame_.statusText, QLatin1String(expected[rows]));
    }
}

class InvalidFilterTest : public test::OnEachEngineWith<DefectDocListFixture, const char*> {};

TEST_P(InvalidFilterTest, FallsBackToTheBaseConditionWith112AndChangesNothing) {
    AddDefect("new one");
    AddDefect("Toms template", kAnna, kTom, status::Template);
    auto document = OpenAs("anna", frame_, form_, header_);
    prompt_.AnswerMessage(answer::Ok);
    UseFilter(*document, QString::fromUtf8(TheCase()));
    EXPECT_EQ(prompt_.MessageTexts(), QStringList{MessageText(msg::InvalidFilter)});
    EXPECT_EQ(Subjects(*document), QStringList{"new one"})
        << "never another user's template, even in the fallback";
    EXPECT_EQ(frame_.statusText, MessageText(msg::OneEntryCount));
    EXPECT_TRUE(document->List().State().FilterOn()) << "the switch keeps its state";
    prompt_.AnswerMessage(answer::Ok);
    document->List().Refresh();
    EXPECT_EQ(prompt_.MessageTexts().size(), 2) << "tried again at the next refresh";
    EXPECT_EQ(Query("SELECT count(*) FROM defectlist"), QStringList{"2"});
}

INSTANTIATE_TEST_SUITE_P(
    Filters, InvalidFilterTest,
    ::testing::Combine(test::BothEngines(),
                       ::testing::Values("statusid = = 1",              // a syntax error
                                         "no_such_column = 1",          // an unknown column
                                         "1=1; DELETE FROM defectlist", // a second statement
                                         "1=1) OR (1=1", // parentheses that do not balance
                                         // a comment that would swallow the closing parenthesis
                                         "1=1 OR statusid IN (SELECT 1) --",
                                         // valid SQL that only the read-only guard refuses
                                         "(SELECT count(*) FROM pragma_table_info("
                                         "'defectlist')) > 0",
                                         // Texts that close the list's parenthesis as one
                                         // engine reads them, though not as the file engine's
                                         // balance count used to: dollar quotes, nested
                                         // comments and escape strings of the server, and the
                                         // file engine's "$name(...)" parameters.
                                         "$$($$ IS NOT NULL AND false) OR (true OR $$)$$ IS NULL",
                                         "/* /* */ ( */ false) OR (true /* /* */ ) */",
                                         "E'\\'' IS NOT NULL AND false) OR (true OR 'a' = "
                                         "E'\\''",
                                         "$a(') IS NULL) OR (1=1 OR $b(')",
                                         // what a condition may not call or do
                                         "length(randomblob(8)) > 0", "pg_sleep(0) IS NOT NULL",
                                         "defect_id IN (WITH RECURSIVE r(i) AS (SELECT 1 UNION "
                                         "ALL SELECT i + 1 FROM r WHERE i < 3) SELECT i FROM r)")));

// The fallback's message says why on request, in the engine's words or the program's.
TEST_P(DefectDocListTest, TheInvalidFilterMessageSaysWhyOnRequest) {
    AddDefect("new one");
    auto document = OpenAs("anna", frame_, form_, header_);
    prompt_.AnswerMessage(answer::Ok);
    UseFilter(*document, "length(randomblob(8)) > 0");
    const auto asked = prompt_.Asks(Kind::Message);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, MessageText(msg::InvalidFilter));
    EXPECT_TRUE(asked[0].details.contains("may not call the function randomblob"))
        << asked[0].details.toStdString();
    EXPECT_FALSE(asked[0].details.contains("FROM defectlist"))
        << "the details name the filter's fault, not the list's query around it";
    EXPECT_EQ(Subjects(*document), QStringList{"new one"});
}

// A filter that runs away is stopped at the time limit, as an invalid one: the list falls
// back and the program goes on. Kept as the user's last filter, it is not run again when the
// database opens the next time: the filter is off, and the user is told why.
TEST_P(DefectDocListTest, ARunawayFilterIsStoppedAndLeftOffAtTheNextOpen) {
    Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO defectlist (statusid, subject, toid, fromid, opened, modified, closed, "
            "lastread) SELECT 1, 'defect ' || i, 1001, 1002, 46000, 46000, 0, 1 FROM n");
    const ConditionTimeoutScope timeout(std::chrono::milliseconds(50));
    {
        auto document = OpenAs("anna", frame_, form_, header_);
        prompt_.AnswerMessage(answer::Ok);
        UseFilter(*document, "(SELECT count(*) FROM defectlist a, defectlist b, defectlist c) > 0");
        const auto asked = prompt_.Asks(Kind::Message);
        ASSERT_EQ(asked.size(), 1u) << "stopped";
        EXPECT_EQ(asked[0].text, MessageText(msg::InvalidFilter));
        EXPECT_TRUE(asked[0].details.contains(
            TheEngine() == Engine::File ? "longer than 0.05 seconds" : "statement timeout"))
            << asked[0].details.toStdString();
        EXPECT_EQ(document->List().Model().rowCount(), 300);
        EXPECT_TRUE(document->List().State().FilterOn());
        ASSERT_TRUE(document->ConfirmClose()) << "the user's settings keep the filter on";
    }
    FakeFrame frame;
    FakeForm form;
    FakeListHeader header;
    prompt_.AnswerMessage(answer::Ok);
    auto document = OpenAs("anna", frame, form, header);
    const auto asked = prompt_.Asks(Kind::Message);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, MessageText(msg::FilterLeftOff));
    EXPECT_FALSE(document->List().State().FilterOn());
    EXPECT_EQ(document->List().Model().rowCount(), 300);
    EXPECT_EQ(frame.statusText, FormatMessage(msg::EntryCount, 300));
}

// The workstation's settings store that the run of a filter has begun before it begins, and
// forget it once its rows are read: a run that never ends, because the program hung or was
// killed, leaves the filter off at the next start too.
TEST_P(DefectDocListTest, AFilteredRunIsRecordedUntilItHasReadItsRows) {
    Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
            "INSERT INTO defectlist (statusid, subject, toid, fromid, opened, modified, closed, "
            "lastread) SELECT 1, 'defect ' || i, 1001, 1002, 46000, 46000, 0, 1 FROM n");
    const QString killed = folder_.Path("killed.ini");
    qint32 filterId = 0;
    {
        setup_.openSettingsStore = [this] { return Store(); };
        auto document = OpenAs("anna", frame_, form_, header_);
        QVariant recorded;
        QObject::connect(&document->List(), &ListController::listProgress, [&] {
            if (!document->List().State().FilterOn())
                return;
            // What the disk holds while the filtered rows arrive: all a killed program leaves.
            recorded = Store()->value("Settings/unfinishedFilterRun/filterId");
            EXPECT_TRUE(QFile::copy(StorePath(), killed));
        });
        UseFilter(*document, "statusid=1");
        filterId = document->List().State().FilterId();
        ASSERT_EQ(document->List().Model().rowCount(), 150);
        EXPECT_EQ(recorded, QVariant(filterId).toString()) << "written before the rows came";
        EXPECT_FALSE(Store()->contains("Settings/unfinishedFilterRun/filterId"))
            << "forgotten once they are read";
        ASSERT_TRUE(document->ConfirmClose());
    }

    // The next start finds the settings as the killed program left them.
    TheLocalSettings() = LocalSettings{};
    QSettings killedStore(killed, QSettings::IniFormat);
    LoadLocalSettings(TheLocalSettings(), killedStore);
    ASSERT_TRUE(TheLocalSettings().unfinishedFilterRun.has_value());
    EXPECT_EQ(TheLocalSettings().unfinishedFilterRun->filterId, filterId);
    TheLocalSettings().mail.method = MailMethod::SystemMail;
    FakeFrame frame;
    FakeForm form;
    FakeListHeader header;
    prompt_.AnswerMessage(answer::Ok);
    auto document = OpenAs("anna", frame, form, header);
    EXPECT_EQ(prompt_.MessageTexts(), QStringList{MessageText(msg::FilterLeftOff)});
    EXPECT_FALSE(document->List().State().FilterOn());
    EXPECT_EQ(document->List().State().FilterId(), filterId) << "still chosen, only off";
}

TEST_P(DefectDocListTest, SavedRowsAreUpdatedInPlaceAndFoundById) {
    const qint32 first = AddDefect("first");
    const qint32 second = AddDefect("second");
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(second);
    form_.Edit([](DefectRecord& r) { r.Subject = "second, edited"; });
    ASSERT_TRUE(document->Current().Save(true));
    EXPECT_EQ(Subjects(*document), (QStringList{"first", "second, edited"}));
    EXPECT_EQ(document->List().Model().RowOf(first), 0);
    EXPECT_EQ(document->List().Model().RowOf(second), 1);
}

TEST_P(DefectDocListTest, LongTextsAreCutToFiveHundredCharactersWhateverTheirBytes) {
    const QString umlauts = QString(600, QChar(0x00E4));
    const QString emoji = QString::fromUtf8("\U0001F41B").repeated(300); // two units each
    for (const QString& text : {umlauts, emoji}) {
        Execute(QStringLiteral("DELETE FROM defectlist"));
        const qint32 id = AddDefect("long");
        ASSERT_EQ(session_.Execute("UPDATE defectlist SET description=?, comments=? "
                                   "WHERE defect_id=?",
                                   {text, text, id}),
                  hr::Ok);
        FakeFrame frame;
        FakeForm form;
        FakeListHeader header;
        auto document = OpenAs("anna", frame, form, header);
        document->List().ToggleColumn(column::Comments); // details, hidden in the default view
        EXPECT_EQ(document->List().Model().Text(0, column::Description), text.left(500));
        EXPECT_EQ(document->List().Model().Text(0, column::Comments), text.left(500));
        EXPECT_EQ(document->Current().Record().Description, text)
            << "the record keeps the whole text";
    }
}

TEST_P(DefectDocListTest, ALongListShowsProgressAfterEachBatchOfAFewThousandRows) {
    Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
            "INSERT INTO defectlist (statusid, subject, toid, fromid, opened, modified, closed, "
            "lastread) SELECT 1, 'defect ' || i, 1001, 1002, 46000, 46000, 0, 1 FROM n");
    FakeFrame frame;
    FakeForm form;
    FakeListHeader header;
    auto document = OpenAs("anna", frame, form, header);
    QSignalSpy progress(&document->List(), &ListController::listProgress);
    document->List().Refresh();
    ASSERT_GE(progress.size(), 3);
    int before = 0;
    for (const QList<QVariant>& shown : progress) {
        EXPECT_GT(shown[0].toInt(), before);
        EXPECT_LE(shown[0].toInt() - before, 4000);
        before = shown[0].toInt();
    }
    EXPECT_EQ(before, 9000);
    EXPECT_EQ(document->List().Model().rowCount(), 9000);
}

// The list reads the texts of the columns it shows and no others; a column shown later is
// read with the list, and never shows blank: not after a view change, not after a save the
// user refused.
TEST_P(DefectDocListTest, TheListReadsTheTextsOfTheColumnsShownAndNoOthers) {
    const qint32 id = AddDefect("with long texts");
    AddDefect("another");
    ASSERT_EQ(session_.Execute("UPDATE defectlist SET description='a needle in the description', "
                               "comments='the details', history='the history' WHERE defect_id=?",
                               {id}),
              hr::Ok);
    Execute("INSERT INTO views (userid, viewname) VALUES (0, 'everything')");
    const QString everything = Query("SELECT id FROM views WHERE viewname='everything'").first();
    Execute(QStringLiteral("INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, "
                           "sortorder, descending, invisible) SELECT %1, columnid, [name], width, "
                           "columnorder, sortorder, descending, 0 FROM viewcolumns WHERE viewid=1")
                .arg(everything));
    auto document = OpenAs("anna", frame_, form_, header_);
    ListController& list = document->List();
    const auto selected = [&] {
        const ListWhere query = list.CurrentQuery();
        db::Query run;
        EXPECT_EQ(run.Open(session_, query.text, query.params, query.Options()), hr::Ok);
        QStringList names;
        for (int column = 0; column < run.ColumnCount(); ++column)
            names << run.ColumnName(column).toLower();
        return names;
    };
    const auto text = [&](int column) {
        const DefectListModel& model = list.Model();
        return model.data(model.index(model.RowOf(id), column)).toString();
    };
    const auto allShownHeld = [&] { return list.Model().Holds(ShownColumns(header_)); };
    EXPECT_TRUE(selected().contains("description"));
    EXPECT_FALSE(selected().contains("comments")) << "details are hidden in the default view";
    EXPECT_FALSE(selected().contains("history"));
    EXPECT_FALSE(list.Model().Holds({column::Comments}));
    EXPECT_EQ(text(column::Description), "a needle in the description");

    // Shown from the columns menu: read with the list.
    list.ToggleColumn(column::Comments);
    EXPECT_GT(header_.Width(column::Comments), 0);
    EXPECT_TRUE(selected().contains("comments"));
    EXPECT_EQ(text(column::Comments), "the details");

    // Hidden: no longer read, and the search still finds the defect by it.
    list.ToggleColumn(column::Description);
    EXPECT_FALSE(selected().contains("description"));
    EXPECT_FALSE(list.Model().Holds({column::Description}));
    list.Search(QStringLiteral("needle"));
    EXPECT_EQ(Subjects(*document), QStringList{"with long texts"});
    list.Search(QString());

    // A save the user refuses before the list can be read again leaves the column hidden.
    form_.Edit([](DefectRecord& r) { r.Subject = "edited"; });
    form_.refuse = true;
    list.ToggleColumn(column::Description);
    EXPECT_EQ(header_.Width(column::Description), 0);
    EXPECT_EQ(list.Model().rowCount(), 2);
    EXPECT_TRUE(allShownHeld());
    form_.refuse = false;
    form_.modified = false;

    // Another view that shows it: the rows are read with it.
    prompt_.AnswerMessage(answer::No); // the default view's changes stay unsaved
    list.ChooseView(everything.toInt());
    ASSERT_EQ(list.State().View().viewId, everything.toInt());
    EXPECT_TRUE(allShownHeld());
    EXPECT_EQ(text(column::Description), "a needle in the description");
    EXPECT_EQ(text(column::Comments), "the details");
}

// A read that fails in the middle of the rows is reported, and what the list then shows is
// described truly: the count text counts the rows shown and the current defect is selected.
TEST_F(DefectDocListFileTest, AReadFailingInTheMiddleLeavesAListThatDescribesItself) {
    Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
            "INSERT INTO defectlist (statusid, subject, toid, fromid, opened, modified, closed, "
            "lastread) SELECT 1, 'defect ' || i, 1001, 1002, 46000, 46000, 0, 1 FROM n");
    auto document = OpenAs("anna", frame_, form_, header_);
    ASSERT_EQ(document->List().Model().rowCount(), 250);
    // The engine fails on the 151st row it reads (an integer overflow).
    EXPECT_THROW(UseFilter(*document, "1 = CASE WHEN defect_id <= 150 THEN 1 "
                                      "ELSE abs(-9223372036854775807 - 1) END"),
                 CHResult);
    TakeContextTrace(true);
    const int shown = document->List().Model().rowCount();
    EXPECT_GE(shown, 100);
    EXPECT_LT(shown, 250);
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::FilteredEntryCount, shown, 250));
    const QModelIndex current = document->List().Selection().currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(document->List().Model().DefectIdAt(current.row()), document->Current().Id());
}

// The count text follows the rows shown when a defect is added or deleted between refreshes.
TEST_P(DefectDocListTest, TheCountTextFollowsInsertsAndDeletes) {
    AddDefect("one");
    auto document = OpenAs("anna", frame_, form_, header_);
    ASSERT_EQ(frame_.statusText, MessageText(msg::OneEntryCount));
    document->OnNewDefect();
    ASSERT_EQ(document->List().Model().rowCount(), 2);
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, 2));

    prompt_.AnswerMessage(answer::Yes); // 107
    document->DeleteSelectedDefects();
    ASSERT_EQ(document->List().Model().rowCount(), 1);
    EXPECT_EQ(frame_.statusText, MessageText(msg::OneEntryCount));

    // Filtered, the total of the table moves with them.
    document->List().SwitchMyDefects(true);
    document->OnNewDefect();
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::FilteredEntryCount, 2, 2));
}

TEST_P(DefectDocListTest, TheListShowsTheColumnsOfTheViewAndSortsOnHeaderClicks) {
    AddDefect("b", kTom);
    AddDefect("a", kAnna);
    auto document = OpenAs("anna", frame_, form_, header_);
    EXPECT_EQ(header_.ColumnCount(), kColumnCount);
    EXPECT_EQ(header_.Width(column::Comments), 0) << "Details is hidden in the default view";
    document->List().SortByHeader(column::Subject);
    EXPECT_EQ(Subjects(*document), (QStringList{"a", "b"}));
    document->List().SortByHeader(column::Subject);
    EXPECT_EQ(Subjects(*document), (QStringList{"b", "a"}));
    EXPECT_TRUE(document->List().State().View().modified);
    prompt_.AnswerMessage(answer::Cancel);
    EXPECT_FALSE(document->ConfirmClose()) << "message 136 was cancelled";
}

// The header shows which column the rows are sorted by, and which way, after every load.
TEST_P(DefectDocListTest, TheHeaderMarksTheColumnAndDirectionTheListIsSortedBy) {
    AddDefect("b");
    auto document = OpenAs("anna", frame_, form_, header_);
    EXPECT_EQ(header_.sortColumn, column::DefectID) << "the default view sorts by the id";
    EXPECT_FALSE(header_.sortDescending);
    const std::pair<int, bool> afterClick[] = {
        {column::Subject, false}, {column::Subject, true}, {column::Status, false}};
    for (const auto& [column, descending] : afterClick) {
        document->List().SortByHeader(column);
        EXPECT_EQ(header_.sortColumn, column);
        EXPECT_EQ(header_.sortDescending, descending) << column;
    }
}

TEST_P(DefectDocListTest, LookupListsAreReadAtMostEveryFifteenSecondsUnlessForced) {
    auto document = OpenAs("anna", frame_, form_, header_);
    const auto users = [&] { return document->Lookups().stakeholders.size(); };
    const std::size_t before = users();
    Execute("INSERT INTO stakeholder (stakeholder_id, email, displayname, loginname, "
            "sys_sortorder, sys_readonly) VALUES (1005, '', 'Eve', 'eve', 5, 0)");
    clock_.seconds += 10;
    document->LoadLookupLists(false);
    EXPECT_EQ(users(), before);
    document->LoadLookupLists(true);
    EXPECT_EQ(users(), before + 1);
    Execute("DELETE FROM stakeholder WHERE stakeholder_id=1005");
    clock_.seconds += 16;
    document->LoadLookupLists(false);
    EXPECT_EQ(users(), before);
}

TEST_P(DefectDocListTest, TheCurrentFilterAndViewEntriesAreOfferedToTheDialogBar) {
    auto document = OpenAs("anna", frame_, form_, header_);
    ASSERT_FALSE(document->List().State().FilterEntries().empty());
    EXPECT_EQ(document->List().State().FilterEntries().front().text.left(2), "::");
    ASSERT_FALSE(document->List().State().ViewEntries().empty());
    EXPECT_EQ(document->List().State().ViewEntries().front().text, "::default");
}

// The Organize Filters dialog edits through the organizer while the connection is held open.
// Afterwards the combo box shows what is stored now, and the chosen filter is chosen again; one
// deleted in the dialog leaves no filter chosen and the list unfiltered.
TEST_P(DefectDocListTest, OrganizingFiltersRefillsTheComboBoxAndChoosesAgain) {
    AddDefect("new one");
    auto document = OpenAs("anna", frame_, form_, header_);
    UseFilter(*document, "subject='nothing like it'");
    ASSERT_TRUE(Subjects(*document).isEmpty());
    const qint32 chosen = document->List().State().FilterId();
    const auto loadRowNamed = [](FilterOrganizer& organizer, const QString& name) {
        organizer.Fill();
        for (int row = 0; row < organizer.RowCount(); ++row)
            if (organizer.RowAt(row).name == name)
                return organizer.LoadRow(row);
        ADD_FAILURE() << "no filter named " << name.toStdString();
    };
    QSignalSpy refilled(&document->List(), &ListController::filterComboChanged);
    document->List().OrganizeFilters([&](FilterOrganizer& organizer) {
        EXPECT_TRUE(document->Keeper().IsKeptOpen());
        loadRowNamed(organizer, "mine");
        organizer.SetName("all");
        organizer.SetText("1=1");
        EXPECT_TRUE(organizer.Save());
    });
    EXPECT_FALSE(document->Keeper().IsKeptOpen());
    EXPECT_EQ(refilled.count(), 1);
    const auto& entries = document->List().State().FilterEntries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const ComboEntry& e) { return e.text == "all"; }));
    EXPECT_EQ(document->List().State().FilterId(), chosen);
    EXPECT_EQ(Subjects(*document), QStringList({"new one"})) << "the changed text applies";

    // Message 115 asks before the delete.
    prompt_.AnswerMessage(answer::Yes);
    document->List().OrganizeFilters([&](FilterOrganizer& organizer) {
        loadRowNamed(organizer, "all");
        organizer.Delete();
    });
    EXPECT_EQ(document->List().State().FilterId(), -1);
    EXPECT_EQ(Subjects(*document), QStringList({"new one"}));
}

// The setup lists edit through the editor while the connection is held open; afterwards the
// lookup lists and the list's rows are read anew.
TEST_P(DefectDocListTest, SetupListsReadsTheLookupListsAndTheRowsAnew) {
    AddDefect("first");
    auto document = OpenAs("anna", frame_, form_, header_);
    ASSERT_EQ(Subjects(*document), QStringList({"first"}));
    document->SetupLists([&](LookupTableEditor& editor) {
        EXPECT_TRUE(document->Keeper().IsKeptOpen());
        editor.OpenPage(0); // the stakeholders
        for (int column = 0; column < int(editor.Columns().size()); ++column) {
            const QString& name = editor.Columns()[std::size_t(column)].name;
            if (name.compare("displayname", Qt::CaseInsensitive) == 0)
                editor.SetFieldText(column, "Eve Stone");
            else if (name.compare("loginname", Qt::CaseInsensitive) == 0)
                editor.SetFieldText(column, "eve");
            else if (name.compare("email", Qt::CaseInsensitive) == 0)
                editor.SetFieldText(column, "eve@team");
        }
        EXPECT_TRUE(editor.Finish());
        AddDefect("added meanwhile");
    });
    EXPECT_FALSE(document->Keeper().IsKeptOpen());
    const auto& stakeholders = document->Lookups().stakeholders;
    EXPECT_TRUE(std::any_of(stakeholders.begin(), stakeholders.end(),
                            [](const StakeholderEntry& e) { return e.loginName == "eve"; }));
    EXPECT_EQ(Subjects(*document).size(), 2) << Subjects(*document).join('/').toStdString();
}

TEST_P(DefectDocListTest, OrganizingViewsRefillsTheComboBoxAndGivesUpADeletedCurrentView) {
    // Ids 2 and 3 from the counter, which the server would not move past ids given.
    Execute("INSERT INTO views (userid, viewname) VALUES (0, 'wide'), (0, 'narrow')");
    ASSERT_EQ(Query("SELECT id FROM views WHERE viewname='narrow'"), QStringList{"3"});
    for (int viewId : {2, 3})
        Execute(QStringLiteral("INSERT INTO viewcolumns (viewid, columnid, [name], width, "
                               "columnorder, sortorder, descending, invisible) SELECT %1, "
                               "columnid, [name], width + 1, columnorder, sortorder, descending, "
                               "invisible FROM viewcolumns WHERE viewid=1")
                    .arg(viewId));
    auto document = OpenAs("anna", frame_, form_, header_);
    document->List().ChooseView(2);
    ASSERT_EQ(document->List().State().View().viewId, 2);
    const auto entryTexts = [&] {
        QStringList texts;
        for (const ComboEntry& entry : document->List().State().ViewEntries())
            texts << entry.text;
        return texts;
    };
    const auto rowOf = [](const ViewOrganizer& organizer, const QString& name) {
        for (std::size_t row = 0; row < organizer.Rows().size(); ++row)
            if (organizer.Rows()[row].name == name)
                return int(row);
        return -1;
    };

    // Another view renamed: the combo box shows the name, the current view stays loaded.
    document->List().OrganizeViews([&](ViewOrganizer& organizer) {
        const int row = rowOf(organizer, "narrow");
        organizer.LoadRow(row);
        organizer.SetNameField("slim");
        organizer.SaveRow(row);
    });
    EXPECT_EQ(entryTexts(), QStringList({"::default", "::slim", "::wide"}));
    EXPECT_EQ(document->List().State().View().viewId, 2);

    // The current view deleted: the list goes back to the default view at once.
    prompt_.AnswerMessage(answer::Yes);
    document->List().OrganizeViews([&](ViewOrganizer& organizer) {
        organizer.LoadRow(rowOf(organizer, "wide"));
        organizer.Delete();
    });
    EXPECT_EQ(entryTexts(), QStringList({"::default", "::slim"}));
    EXPECT_EQ(document->List().State().ViewId(), 1);
    EXPECT_EQ(document->List().State().View().viewId, 1);

    // A cancelled question about the changed layout keeps the dialog shut.
    document->List().SortByHeader(2);
    prompt_.AnswerMessage(answer::Cancel);
    bool shown = false;
    document->List().OrganizeViews([&](ViewOrganizer&) { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_EQ(prompt_.Asks(ScriptedPrompt::Kind::Message).back().text,
              MessageText(msg::SaveViewChanges));
}

struct SwitchViewCase {
    std::string name;
    bool privateView;
    std::vector<int> answers; // what the user answers, in order
    bool asked;
    bool stored;
    friend void PrintTo(const SwitchViewCase& c, std::ostream* out) { *out << c.name; }
};

class SwitchViewTest : public test::OnEachEngineWith<DefectDocListFixture, SwitchViewCase> {};

// Columns hidden and a sort chosen in a view are not dropped silently when another view is
// chosen: the question of the end of the program comes, and a private view, which nobody else
// sees, is stored without it.
TEST_P(SwitchViewTest, ChoosingAnotherViewKeepsWhatWasArranged) {
    const SwitchViewCase& c = TheCase();
    Execute(QStringLiteral("INSERT INTO views (userid, viewname) VALUES (%1, 'arranged')")
                .arg(c.privateView ? kAnna : 0));
    const QString arranged = Query("SELECT id FROM views WHERE viewname='arranged'").first();
    Execute(QStringLiteral("INSERT INTO viewcolumns (viewid, columnid, [name], width, "
                           "columnorder, sortorder, descending, invisible) SELECT %1, columnid, "
                           "[name], width, columnorder, sortorder, descending, invisible FROM "
                           "viewcolumns WHERE viewid=1")
                .arg(arranged));
    auto document = OpenAs("anna", frame_, form_, header_);
    document->List().ChooseView(arranged.toInt());
    ASSERT_EQ(document->List().State().View().viewId, arranged.toInt());
    document->List().ToggleColumn(column::Severity);
    document->List().SortByHeader(column::Subject);
    for (int answer : c.answers)
        prompt_.AnswerMessage(answer);

    document->List().ChooseView(1);
    EXPECT_EQ(document->List().State().ViewId(), 1);
    EXPECT_EQ(prompt_.MessageTexts().contains(MessageText(msg::SaveViewChanges)), c.asked);
    const QStringList stored =
        Query(QStringLiteral("SELECT invisible, sortorder FROM viewcolumns WHERE viewid=%1 AND "
                             "columnid IN (%2, %3) ORDER BY columnid")
                  .arg(arranged)
                  .arg(column::Subject)
                  .arg(column::Severity));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].section('|', 0, 0).toInt() != 0, c.stored) << "severity hidden";
    EXPECT_EQ(stored[0].section('|', 1, 1).toInt() == 1, c.stored) << "subject sorts first";
}

INSTANTIATE_TEST_SUITE_P(
    Views, SwitchViewTest,
    ::testing::Combine(
        test::BothEngines(),
        ::testing::Values(SwitchViewCase{"PublicViewAskedYes", false, {answer::Yes}, true, true},
                          SwitchViewCase{"PublicViewAskedNo", false, {answer::No}, true, false},
                          SwitchViewCase{"PrivateViewStoredWithoutAsking", true, {}, false, true})),
    test::EngineAndCaseName{});

INSTANTIATE_TEST_SUITE_P(Engines, DefectDocListTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil::test
