// What a user's filter may do inside the list's query, on each engine: call the functions a
// condition needs and nothing else, never recurse, and run within a time limit and, on a
// file, a limit on the length of the values it builds. The program's own statements keep no
// such limit.
#include "base/ErrorRecord.h"
#include "defects/ListQuery.h"
#include "storage/DbQuery.h"
#include "storage/DbSession.h"
#include "support/EngineDatabase.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

using namespace std::chrono_literals;

// Each test runs on one engine with one stakeholder and one defect, so a filter that runs always
// has a row to evaluate.
class UserConditionFixture : public ::testing::Test, public test::OnEngine {
protected:
    void SetUp() override {
        QUILLON_SKIP_WITHOUT_SERVER(TheEngine());
        database_.emplace(TheEngine(), folder_);
        ASSERT_EQ(session_.Open(database_->Address()), hr::Ok);
        Execute("INSERT INTO stakeholder (stakeholder_id, email, loginname) "
                "VALUES (1, 'anna@team', 'anna')");
        Execute("INSERT INTO defectlist (statusid, subject, description, toid, fromid) "
                "VALUES (1, 'Crash on start', 'x', 1, 1)");
    }
    // The condition timeout is set through a free function, not on the session. Restoring 20 s
    // keeps the 50 ms set by the limits test from reaching later tests.
    void TearDown() override { db::SetConditionTimeout(20s); }

    // A failed ASSERT here ends only this helper, so SetUp carries on after a failed insert; the
    // failure is still reported with the statement.
    void Execute(const QString& sql, const db::Params& params = {}) {
        ASSERT_EQ(session_.Execute(sql, params), hr::Ok) << sql.toStdString();
    }

    // The list's query with the filter, run as the list runs it and read to its end; the
    // reason of a refusal stays the thread's error record.
    HRESULT RunList(const QString& filter) {
        // Only the filter is set, so any refusal comes from the filter text.
        ListConditions conditions;
        conditions.loggedInId = 1;
        conditions.filterApplies = true;
        conditions.filterText = filter;
        const ListWhere where = BuildListQuery(conditions, true);
        EXPECT_TRUE(where.valid);
        db::Query query;
        HRESULT result = query.Open(session_, where.text, where.params, where.Options());
        // Reads to the end, so a limit hit while rows are produced is caught and not only one hit
        // at Open.
        while (result == hr::Ok)
            result = query.MoveNext();
        // A complete read reports Ok; any other code, from Open or MoveNext, is returned as it is.
        return result == hr::EndOfRowset ? hr::Ok : result;
    }

    // The refusal's reason, which a person reads.
    static QString Reason() {
        const std::optional<ErrorRecord> record = TakeLastErrorRecord();
        // The placeholder keeps the failure message readable when no record was left.
        return record ? record->description : QStringLiteral("<no error record>");
    }

    test::TestFolder folder_;
    std::optional<test::EngineDatabase> database_;
    db::Session session_;
};

// refusal is looked for in the reason on both engines unless fileRefusal replaces it for the file
// engine.
struct FunctionCase {
    std::string name;
    const char* text;
    const char* refusal;     // a part of the reason; nullptr: the filter runs
    const char* fileRefusal; // the file engine's, where it differs
    friend void PrintTo(const FunctionCase& c, std::ostream* out) { *out << c.name; }
};

class ConditionFunctionTest : public test::OnEachEngineWith<UserConditionFixture, FunctionCase> {};

TEST_P(ConditionFunctionTest, CallsOnlyWhatAConditionNeedsWhenSavedAndWhenRun) {
    const FunctionCase& c = TheCase();
    const QString text = QString::fromUtf8(c.text);
    // On the file engine the refusal falls back to the common one when fileRefusal is null.
    const char* refusal =
        TheEngine() == test::Engine::File && c.fileRefusal ? c.fileRefusal : c.refusal;
    const HRESULT checked = CheckFilterText(session_, text, 1);
    // Each reason is taken right after its own step, so the check's record is read before the run
    // can leave another.
    const QString checkReason = Failed(checked) ? Reason() : QString();
    const HRESULT run = RunList(text);
    const QString runReason = Failed(run) ? Reason() : QString();
    if (!refusal) {
        EXPECT_EQ(checked, hr::Ok) << checkReason.toStdString();
        EXPECT_EQ(run, hr::Ok) << runReason.toStdString();
        return;
    }
    // A refused filter must be refused both by the save-time check and when the list runs, with
    // CommandTextError and the same reason fragment.
    EXPECT_EQ(checked, hr::CommandTextError) << "refused when the filter is saved";
    EXPECT_TRUE(checkReason.contains(QString::fromUtf8(refusal))) << checkReason.toStdString();
    EXPECT_EQ(run, hr::CommandTextError) << "refused when the filter runs";
    EXPECT_TRUE(runReason.contains(QString::fromUtf8(refusal))) << runReason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Functions, ConditionFunctionTest,
    ::testing::Combine(
        test::BothEngines(),
        ::testing::Values(
            FunctionCase{"Today", "modified>=julianday('now','localtime','start of day')-2415018.5",
                         nullptr, nullptr},
            FunctionCase{"Texts",
                         "lower(subject) LIKE '%crash%' AND upper(trim(subject)) <> 'X' AND "
                         "length(replace(subject, 'a', '')) > 3 AND substr(subject, 1, 1) = 'C'",
                         nullptr, nullptr},
            FunctionCase{"NumbersAndMissingValues",
                         "abs(round(defect_id / 2.0)) >= 0 AND "
                         "coalesce(nullif(toid, 0), fromid) > 0",
                         nullptr, nullptr},
            FunctionCase{"CountingSubqueries",
                         "(SELECT count(*) FROM defectlist d WHERE d.toid = defectlist.toid) > 0 "
                         "AND (SELECT max(defect_id) FROM defectlist) > 0",
                         nullptr, nullptr},
            FunctionCase{"QuickSearch", "quil_search('crash', subject)", nullptr, nullptr},
            FunctionCase{"HugeBlob", "length(randomblob(1000)) > 0", "function randomblob;",
                         nullptr},
            // Functions of the server only: the file engine knows none of them.
            FunctionCase{"Sleep", "pg_sleep(0) IS NOT NULL", "function pg_sleep;",
                         "no such function: pg_sleep"},
            FunctionCase{"DropsThePresenceLock", "pg_advisory_unlock_all() IS NOT NULL",
                         "function pg_advisory_unlock_all;",
                         "no such function: pg_advisory_unlock_all"},
            FunctionCase{"HoldsTheMaintenanceKey", "pg_advisory_lock(5522) IS NOT NULL",
                         "function pg_advisory_lock;", "no such function: pg_advisory_lock"},
            FunctionCase{
                "WritesTheLog", "pg_logical_emit_message(false, 'quillon', 'x') IS NOT NULL",
                "function pg_logical_emit_message;", "no such function: pg_logical_emit_message"},
            FunctionCase{"NamedWithItsSchema", "pg_catalog.pg_sleep(0) IS NOT NULL",
                         "function pg_catalog.pg_sleep;", "syntax error"},
            FunctionCase{"TableValued", "EXISTS (SELECT 1 FROM json_each('[1]'))",
                         "function json_each;", nullptr},
            FunctionCase{"EnginesOwnTables",
                         "(SELECT count(*) FROM pragma_table_info('defectlist')) > 0",
                         "function pragma_table_info;", nullptr},
            FunctionCase{"Recursive",
                         "defect_id IN (WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL "
                         "SELECT i + 1 FROM r WHERE i < 3) SELECT i FROM r)",
                         "recursive query", nullptr})),
    test::EngineAndCaseName());

class ConditionLimitsTest : public test::OnEachEngine<UserConditionFixture> {};

TEST_P(ConditionLimitsTest, ARunawayConditionIsStoppedAtTheTimeLimit) {
    // The program's own statement may recurse: 299 rows are added to the one from SetUp, making
    // 300.
    Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
            "INSERT INTO defectlist (statusid, subject, toid, fromid) "
            "SELECT 1, 'defect ' || i, 1, 1 FROM n");
    // Crossing 300 rows three times gives 27,000,000 combinations, far more than 50 ms allows.
    const QString runaway =
        QStringLiteral("(SELECT count(*) FROM defectlist a, defectlist b, defectlist c) > 0");
    db::SetConditionTimeout(50ms);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RunList(runaway), hr::CommandTextError);
    // Elapsed time must stay under 5000 ms, so the stop must come from the limit and not from the
    // count finishing.
    EXPECT_LT(clock.elapsed(), 5000);
    const QString reason = Reason();
    // The engines word the stop differently: the file engine names the 0.05-second limit, the
    // server reports a statement timeout.
    EXPECT_TRUE(reason.contains(TheEngine() == test::Engine::File ? "longer than 0.05 seconds"
                                                                  : "statement timeout"))
        << reason.toStdString();

    // The session goes on, and the program's own statements run as long as they need: this
    // one for longer than the limit.
    EXPECT_FALSE(session_.InTransaction());
    qint64 combinations = 0;
    // Same count run through QueryInteger under the 50 ms setting still finishes, giving 300 × 300
    // × 300.
    EXPECT_EQ(db::QueryInteger(session_,
                               "SELECT count(*) FROM defectlist a, defectlist b, defectlist c",
                               combinations),
              hr::Ok);
    EXPECT_EQ(combinations, 300LL * 300 * 300);
}

INSTANTIATE_TEST_SUITE_P(Engines, ConditionLimitsTest, test::BothEngines(), test::EngineName);

// File only: the server keeps its own limits on the values a statement builds.
class ConditionValueLimitTest : public test::OnFileOnly<UserConditionFixture> {};

TEST_F(ConditionValueLimitTest, AValueLongerThanTheLimitStopsTheCondition) {
    // Sets 5000 'x' characters in the only defect's description.
    Execute("UPDATE defectlist SET description = ?", {QString(5000, QLatin1Char('x'))});
    // 25,000,000 characters.
    EXPECT_EQ(RunList("length(replace(description, 'x', description)) > 0"), hr::CommandTextError);
    const QString reason = Reason();
    // 16777216 bytes is the limit the reason names; the 25,000,000-character value exceeds it.
    EXPECT_TRUE(reason.contains("longer than 16777216 bytes")) << reason.toStdString();

    qint64 length = 0;
    EXPECT_EQ(db::QueryInteger(session_,
                               "SELECT length(replace(description, 'x', description)) "
                               "FROM defectlist",
                               length),
              hr::Ok)
        << "the program's own statements keep the engine's own limit";
    // Replacing each of 5000 characters with the 5000-character description gives 5000 × 5000 =
    // 25,000,000.
    EXPECT_EQ(length, 25000000);
}

} // namespace
} // namespace quil
