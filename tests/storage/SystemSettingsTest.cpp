/*
 * Checks how the shared settings row is loaded, saved and used to decide compaction. The fixture
 * builds a fresh database per test on its engine, and Execute writes to it through its own
 * session, outside any DataConnection under test, so tests can plant rows that loading must cope
 * with. Rows reads stored values back as '|'-joined text, so tests compare both the connection's
 * memory and the stored row. CompactionDue is tested as a pure function of settings, size and
 * date; NeedsCompacting is tested against a real file whose row is changed behind the connection.
 */
#include "storage/SystemSettings.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "storage/AutomationDate.h"
#include "storage/DataConnection.h"
#include "support/EngineDatabase.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

using test::Rows;
using test::ScriptedPrompt;

// coalesce turns NULL texts into empty strings, so NULL and empty compare alike; the column order
// matches the indices split out below.
const char* kStoredRow = "SELECT BackupsToKeep, SizeAfterLastCompress, DateOfLastCompress, "
                         "CompressEveryNDays, CompressGrowthFactor, coalesce(email_template, ''), "
                         "coalesce(compressionTool, ''), coalesce(sendmailTool, '') "
                         "FROM SystemSettings";

// A new database on the engine of the test.
class SystemSettingsFixture : public ::testing::Test, public test::OnEngine {
protected:
    void SetUp() override {
        QUILLON_SKIP_WITHOUT_SERVER(TheEngine());
        database_.emplace(TheEngine(), folder_);
        path_ = database_->Address();
    }
    // ASSERT here fails only this helper and returns from it; the calling test carries on unless
    // it checks for fatal failures.
    void Execute(const QString& sql, const db::Params& params = {}) {
        db::Session session;
        ASSERT_EQ(session.Open(path_), hr::Ok);
        ASSERT_EQ(session.Execute(sql, params), hr::Ok) << sql.toStdString();
    }

    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    std::optional<test::EngineDatabase> database_;
    QString path_;
};
using SystemSettingsTest = test::OnEachEngine<SystemSettingsFixture>;
// File only: the size of the database file.
using FileSystemSettingsTest = test::OnFileOnly<SystemSettingsFixture>;

TEST_F(FileSystemSettingsTest, FirstLoadStoresTheDefaultsWithTodayAndTheFileSize) {
    // Measured before the first load because the load records it, and cast to compare as the
    // unsigned 32-bit SizeAfterLastCompress.
    const auto size = std::uint32_t(QFileInfo(path_).size());
    DataConnection connection(path_);
    // Two clock readings bracket the load, so the date recorded during the load must fall between
    // them.
    const double before = AutomationNow();
    CHResult result = LoadSystemSettings(connection);
    const double after = AutomationNow();
    EXPECT_TRUE(result.IsChecked()) << "callers decide themselves whether a failure matters";
    EXPECT_EQ(result.Value(), hr::Ok);
    EXPECT_FALSE(connection.IsConnected()) << "a connection that was closed is closed again";

    const SystemSettings& s = connection.Settings();
    // The defaults: keep 5 backups, compact every 7 days, growth factor 2.
    EXPECT_EQ(s.BackupsToKeep, 5);
    EXPECT_EQ(s.SizeAfterLastCompress, size);
    EXPECT_GE(s.DateOfLastCompress, before);
    EXPECT_LE(s.DateOfLastCompress, after);
    EXPECT_EQ(s.CompressEveryNDays, 7);
    EXPECT_EQ(s.CompressGrowthFactor, 2);
    EXPECT_EQ(s.email_template, MessageText(msg::DefaultMailTemplate))
        << "the empty template is replaced in memory";
    EXPECT_TRUE(s.compressionTool.isEmpty());
    EXPECT_TRUE(s.sendmailTool.isEmpty());

    // The row holds the defaults themselves: the template stays empty in the file.
    const QStringList stored = Rows(path_, kStoredRow);
    ASSERT_EQ(stored.size(), 1);
    const QStringList values = stored[0].split('|');
    EXPECT_EQ(values.mid(0, 2), QStringList({"5", QString::number(size)}));
    // Compared as a double, allowing for the small loss when the date is written as text and
    // parsed back.
    EXPECT_DOUBLE_EQ(values[2].toDouble(), s.DateOfLastCompress);
    // The three trailing values are the template, compression tool and sendmail tool, all empty
    // through coalesce.
    EXPECT_EQ(values.mid(3), QStringList({"7", "2", "", "", ""}));
}

// On the server the size is the database's, which has no file.
TEST_P(SystemSettingsTest, AFreshDatabaseIsMeasuredAndNotDueForCompaction) {
    DataConnection connection(path_);
    ASSERT_EQ(LoadSystemSettings(connection).Value(), hr::Ok);
    // Any positive size passes, since a server database's size cannot be predicted.
    EXPECT_GT(connection.Settings().SizeAfterLastCompress, 0u);
    EXPECT_FALSE(NeedsCompacting(connection)) << "measured just now, it has not grown";
    EXPECT_FALSE(connection.IsConnected()) << "a connection that was closed is closed again";
}

TEST_P(SystemSettingsTest, SavedValuesComeBackOnTheNextLoad) {
    {
        DataConnection connection(path_);
        ASSERT_EQ(LoadSystemSettings(connection).Value(), hr::Ok);
        SystemSettings& s = connection.Settings();
        s.BackupsToKeep = 0;
        s.SizeAfterLastCompress = 3000000000u; // above the signed 32-bit range
        // A date with a fraction, to show that the fractional part survives the round trip.
        s.DateOfLastCompress = 45123.75;
        // Zero switches the age test off, as the policy cases below show, and must be stored as
        // zero rather than replaced by the default.
        s.CompressEveryNDays = 0;
        s.CompressGrowthFactor = 3;
        s.email_template = "Defect %DEFECTID% changed";
        s.compressionTool = "zip -r %ZIPFILE% %DIRECTORY%";
        s.sendmailTool = "mailer \"%TO%\"";
        // Opened before saving, so the save must leave it open, unlike a load, which closes a
        // connection it opened itself.
        connection.GetDataConnection(RetryMode::NoRetry);
        EXPECT_EQ(SaveSystemSettings(connection).Value(), hr::Ok);
        EXPECT_TRUE(connection.IsConnected()) << "an open connection stays open";
    }
    // The save overwrites the single row instead of adding a second one.
    EXPECT_EQ(Rows(path_, "SELECT count(*) FROM SystemSettings"), QStringList({"1"}));
    DataConnection connection(path_);
    EXPECT_EQ(LoadSystemSettings(connection).Value(), hr::Ok);
    const SystemSettings& s = connection.Settings();
    EXPECT_EQ(s.BackupsToKeep, 0);
    EXPECT_EQ(s.SizeAfterLastCompress, 3000000000u);
    EXPECT_DOUBLE_EQ(s.DateOfLastCompress, 45123.75);
    EXPECT_EQ(s.CompressEveryNDays, 0);
    EXPECT_EQ(s.CompressGrowthFactor, 3);
    EXPECT_EQ(s.email_template, "Defect %DEFECTID% changed");
    EXPECT_EQ(s.compressionTool, "zip -r %ZIPFILE% %DIRECTORY%");
    EXPECT_EQ(s.sendmailTool, "mailer \"%TO%\"");
}

TEST_P(SystemSettingsTest, SavingAnEmptyTemplateStoresItEmptyAndShowsTheStandardText) {
    DataConnection connection(path_);
    ASSERT_EQ(LoadSystemSettings(connection).Value(), hr::Ok);
    connection.Settings().email_template.clear();
    EXPECT_EQ(SaveSystemSettings(connection).Value(), hr::Ok);
    // Memory shows the standard text even though an empty template was saved, as after the first
    // load.
    EXPECT_EQ(connection.Settings().email_template, MessageText(msg::DefaultMailTemplate));
    EXPECT_EQ(Rows(path_, "SELECT coalesce(email_template, '') FROM SystemSettings"),
              QStringList({""}));
}

TEST_P(SystemSettingsTest, TextsLongerThanTheirBuffersAreCut) {
    // Planted directly, without a save, with texts of 9000, 2500 and 2002 characters, each longer
    // than the buffer it loads into.
    Execute("INSERT INTO SystemSettings (BackupsToKeep, SizeAfterLastCompress, "
            "DateOfLastCompress, CompressEveryNDays, CompressGrowthFactor, email_template, "
            "compressionTool, sendmailTool) VALUES (5, 1000, 45000, 7, 2, ?, ?, ?)",
            {QString(9000, 'a'), QString(2500, 'b'), QString(2002, 'c')});
    DataConnection connection(path_);
    ASSERT_EQ(LoadSystemSettings(connection).Value(), hr::Ok);
    const SystemSettings& s = connection.Settings();
    // The kept length is one less than the buffer size: a buffer of N holds N-1 characters.
    EXPECT_EQ(s.email_template, QString(SystemSettings::kTemplateBuffer - 1, 'a'));
    EXPECT_EQ(s.compressionTool, QString(SystemSettings::kToolBuffer - 1, 'b'));
    // The sendmail tool shares the compression tool's buffer size.
    EXPECT_EQ(s.sendmailTool, QString(SystemSettings::kToolBuffer - 1, 'c'));
}

TEST_F(FileSystemSettingsTest, AMissingFileHasNoSize) {
    DataConnection connection(folder_.Path("gone.quil"));
    // A missing file makes GetDatabaseFileSize throw CBResult rather than return a size.
    EXPECT_THROW(GetDatabaseFileSize(connection), CBResult);
    // Works on a temporary connection, and the result equals the size on disk.
    EXPECT_EQ(qint64(GetDatabaseFileSize(DataConnection(path_))), QFileInfo(path_).size());
}

// The size after the last compaction is fixed at 100, so fileSize reads as a percentage. Factor f
// is due only strictly above 1 + f/2 times, and factors above 4 count as 4: factor 3 gives 2.5, so
// 250 is not due and 251 is. Age is due only strictly beyond N days (7.01 is due, 6.99 is not).
// Zero or negative values switch either test off, and either test alone makes compaction due.
TEST(CompactionPolicyTest, AgeAndGrowthDecide) {
    constexpr double kNow = 45000.5;
    struct Case {
        const char* name;
        int everyNDays;
        double lastCompress;
        int growthFactor;
        std::uint32_t fileSize; // the size after the last compaction is 100
        bool due;
    };
    const Case cases[] = {
        {"both tests off", 0, 0.0, 0, 1000000, false},
        {"negative values are off too", -1, 0.0, -2, 1000000, false},
        {"older than N days", 7, kNow - 7.01, 0, 100, true},
        {"not yet N days", 7, kNow - 6.99, 0, 100, false},
        {"factor 1 at 1.5 times", 0, 0.0, 1, 150, false},
        {"factor 1 above 1.5 times", 0, 0.0, 1, 151, true},
        {"factor 2 at 2.0 times", 0, 0.0, 2, 200, false},
        {"factor 2 above 2.0 times", 0, 0.0, 2, 201, true},
        {"factor 3 at 2.5 times", 0, 0.0, 3, 250, false},
        {"factor 3 above 2.5 times", 0, 0.0, 3, 251, true},
        {"factor 4 at 3.0 times", 0, 0.0, 4, 300, false},
        {"factor 9 counts as 4: at 3.0 times", 0, 0.0, 9, 300, false},
        {"factor 9 counts as 4: above 3.0 times", 0, 0.0, 9, 301, true},
        {"recent date, grown file", 7, kNow - 1, 2, 201, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemSettings settings;
        settings.CompressEveryNDays = c.everyNDays;
        settings.DateOfLastCompress = c.lastCompress;
        settings.CompressGrowthFactor = c.growthFactor;
        settings.SizeAfterLastCompress = 100;
        EXPECT_EQ(CompactionDue(settings, c.fileSize, kNow), c.due);
        // CompactionDue caps the factor at 4 in the settings it is given; values below 4,
        // negatives included, stay as they were.
        EXPECT_EQ(settings.CompressGrowthFactor, std::min(c.growthFactor, 4));
    }
}

TEST_F(FileSystemSettingsTest, NeedsCompactingReadsTheStoredPolicyAndTheRealFileSize) {
    DataConnection connection(path_);
    ASSERT_EQ(LoadSystemSettings(connection).Value(), hr::Ok);
    EXPECT_FALSE(NeedsCompacting(connection)) << "just recorded: neither old nor grown";

    // Now and the size are taken once; each case rewrites the row so that the file looks c.growth
    // times its recorded size. For example, growth 3.2 records size/3.2, and factor 9 counts as 4
    // with a limit of 3.0, so compaction is due.
    const double now = AutomationNow();
    const qint64 size = QFileInfo(path_).size();
    struct Case {
        const char* name;
        double age;
        int factor;
        double growth; // actual size / size after the last compaction
        bool due;
    };
    const Case cases[] = {
        {"eight days old", 8, 2, 1.0, true},
        {"six days old", 6, 2, 1.0, false},
        {"factor 9 at 2.8 times", 0, 9, 2.8, false},
        {"factor 9 at 3.2 times", 0, 9, 3.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The date is written with six decimals so the age keeps its fraction; CompressEveryNDays
        // stays at the default 7, so an age of 0 leaves only the growth test deciding.
        Execute(QString("UPDATE SystemSettings SET DateOfLastCompress=%1, CompressGrowthFactor=%2, "
                        "SizeAfterLastCompress=%3")
                    .arg(now - c.age, 0, 'f', 6)
                    .arg(c.factor)
                    .arg(qint64(double(size) / c.growth)));
        // The ratio depends on the file not growing with the update; otherwise every case would
        // shift.
        ASSERT_EQ(QFileInfo(path_).size(), size) << "the update changed the file size";
        // NeedsCompacting has to read the row again, because Execute changed it behind the
        // connection.
        EXPECT_EQ(NeedsCompacting(connection), c.due);
    }
    // The clamp stays in memory until somebody saves.
    EXPECT_EQ(connection.Settings().CompressGrowthFactor, 4);
    // The stored row still holds 9.
    EXPECT_EQ(Rows(path_, "SELECT CompressGrowthFactor FROM SystemSettings"), QStringList({"9"}));
}

// Runs each TEST_P on both engines, named by test::EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, SystemSettingsTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
