// The attachment folder of a server database: which setting counts, and how the folder in
// force is found again from the address. Server addresses only as names: nothing connects.
#include "storage/AttachmentRoots.h"
#include "storage/MaintenanceFiles.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

TEST(AttachmentRootsTest, TheWorkstationsFolderComesBeforeTheDatabasesAndOnlyAbsoluteOnesCount) {
    struct Case {
        const char* name;
        QString workstation;
        QString database;
        QString inForce;
    };
    const Case cases[] = {
        {"both set: the workstation's", "/mnt/team", "/srv/share/team", "/mnt/team"},
        {"only the database's", "", "/srv/share/team", "/srv/share/team"},
        {"only the workstation's", "/mnt/team", "", "/mnt/team"},
        {"neither: none", "", "", ""},
        {"a relative workstation folder counts as none", "team.attach", "/srv/share/team",
         "/srv/share/team"},
        {"a relative database folder counts as none", "", "share/team", ""},
        {"a folder is written clean", "/mnt//team/./files/", "", "/mnt/team/files"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EffectiveAttachmentRoot(c.workstation, c.database), c.inForce) << c.name;
}

class ServerAttachmentRootTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetServerAttachmentRoot(kAddress, QString());
        SetServerAttachmentRoot(kOther, QString());
    }
    const QString kAddress = QStringLiteral("postgresql://anna:s3cret@db/team");
    const QString kOther = QStringLiteral("postgresql://anna@db/other");
};

// The document records the folder by the address it connects with, password and all; the
// callers that ask may hold the address with or without it.
TEST_F(ServerAttachmentRootTest, TheFolderInForceIsTheRootOfItsDatabaseAlone) {
    SetServerAttachmentRoot(kAddress, QStringLiteral("/mnt/team"));
    EXPECT_EQ(AttachmentRootPath(kAddress), QStringLiteral("/mnt/team"));
    EXPECT_EQ(AttachmentRootPath(QStringLiteral("postgresql://anna@db/team")),
              QStringLiteral("/mnt/team"));
    EXPECT_EQ(AttachmentRootPath(kOther), QString()) << "another database has none yet";
    EXPECT_EQ(AttachmentRootPath(QStringLiteral("/srv/team.quil")),
              QStringLiteral("/srv/team.attach"))
        << "a file keeps its folder beside itself";

    SetServerAttachmentRoot(kAddress, QStringLiteral("/mnt/elsewhere"));
    EXPECT_EQ(AttachmentRootPath(kAddress), QStringLiteral("/mnt/elsewhere"));
    SetServerAttachmentRoot(kAddress, QString());
    EXPECT_EQ(AttachmentRootPath(kAddress), QString()) << "an empty folder forgets it";
    SetServerAttachmentRoot(kAddress, QStringLiteral("relative/team"));
    EXPECT_EQ(AttachmentRootPath(kAddress), QString()) << "a relative folder is never used";
}

} // namespace
} // namespace quil
