// The attachment folder among the shared settings: a server database keeps it in its settings
// row; a file keeps its folder beside itself, so its row neither has nor takes one.
#include "storage/DataConnection.h"
#include "storage/SystemSettings.h"
#include "support/EngineDatabase.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

using test::Engine;

// Each test runs once per engine from the instantiation at the end, and the engine decides whether
// the attachment folder is expected back.
class SharedSettingsEngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // Placed before emplace so that a skipped engine never creates a database.
        QUILLON_SKIP_WITHOUT_SERVER(GetParam());
        database_.emplace(GetParam(), folder_);
    }
    bool Server() const { return GetParam() == Engine::Server; }
    const QString& Address() const { return database_->Address(); }
    // The settings as a new connection reads them.
    SystemSettings Reloaded() {
        // A separate connection, so the values come from the stored row and not from the memory of
        // the connection that saved them; EXPECT is used because ASSERT cannot return from a
        // function that returns a value.
        DataConnection connection(Address());
        EXPECT_EQ(LoadSystemSettings(connection).Value(), hr::Ok);
        return connection.Settings();
    }

    test::TestFolder folder_;
    test::ScriptedPrompt prompt_;
    std::optional<test::EngineDatabase> database_;
};

TEST_P(SharedSettingsEngineTest, TheAttachmentFolderComesBackOnlyFromAServer) {
    // On a file the saved folder is dropped, so the expected value is empty; on a server it is the
    // path set below.
    const QString kept = Server() ? QStringLiteral("/mnt/share/team") : QString();
    {
        DataConnection connection(Address());
        ASSERT_EQ(LoadSystemSettings(connection).Value(), hr::Ok);
        EXPECT_EQ(connection.Settings().attachmentRoot, QString()) << "a new database has none";
        connection.Settings().attachmentRoot = QStringLiteral("/mnt/share/team");
        // Changed together with the folder to show that the rest of the row is still saved when
        // the folder is not.
        connection.Settings().BackupsToKeep = 3;
        ASSERT_EQ(SaveSystemSettings(connection).Value(), hr::Ok);
    }
    SystemSettings loaded = Reloaded();
    EXPECT_EQ(loaded.attachmentRoot, kept);
    EXPECT_EQ(loaded.BackupsToKeep, 3) << "the other settings travel as before";
    // On a server the raw column is checked as well, so the value is known to be stored and not
    // only held in memory.
    if (Server()) {
        EXPECT_EQ(test::Rows(Address(), "SELECT attachmentroot FROM systemsettings"),
                  QStringList({"/mnt/share/team"}));
    }
}

TEST_P(SharedSettingsEngineTest, TheOptionsStoreTheAttachmentFolderWithTheOtherSharedOnes) {
    DataConnection connection(Address());
    ASSERT_EQ(LoadSystemSettings(connection).Value(), hr::Ok);
    // Starts from the loaded settings, so only the two options changed below differ from the
    // stored row.
    SharedOptions options = SharedOptionsOf(connection.Settings());
    options.attachmentRoot = QStringLiteral("/srv/attachments/team");
    options.CompressEveryNDays = 30;
    ASSERT_EQ(SaveSharedOptions(connection, options).Value(), hr::Ok);

    const QString kept = Server() ? options.attachmentRoot : QString();
    EXPECT_EQ(connection.Settings().attachmentRoot, kept) << "the record is read anew";
    const SystemSettings loaded = Reloaded();
    EXPECT_EQ(loaded.attachmentRoot, kept);
    EXPECT_EQ(loaded.CompressEveryNDays, 30);

    // Cleared again, a server database has no folder any more.
    options.attachmentRoot.clear();
    // Saving an empty folder must overwrite the server's stored one; on a file the folder was
    // empty already.
    ASSERT_EQ(SaveSharedOptions(connection, options).Value(), hr::Ok);
    EXPECT_EQ(Reloaded().attachmentRoot, QString());
}

// Both engines, named by test::EngineName so each failure shows which engine it ran on.
INSTANTIATE_TEST_SUITE_P(Engines, SharedSettingsEngineTest,
                         ::testing::Values(Engine::File, Engine::Server), test::EngineName);

} // namespace
} // namespace quil
