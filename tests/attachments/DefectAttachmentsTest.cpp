#include "attachments/DefectAttachments.h"

#include "AttachmentTestSupport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

using test::Entries;
using test::FileContent;

// A database file with the folders of defects 7 and 8 beside it, each holding notes.txt and
// trace.log, and a data folder of the test's own, where the trash goes.
class DefectAttachmentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.WriteFile(QStringLiteral("team.quil"), "the database");
        for (const char* defect : {"0000000007", "0000000008"}) {
            ASSERT_TRUE(QDir().mkpath(Defect(defect)));
            for (const char* file : {"notes.txt", "trace.log"})
                folder_.WriteFile(QStringLiteral("team.attach/%1/%2")
                                      .arg(QLatin1String(defect), QLatin1String(file)),
                                  QByteArray(defect) + " " + file);
        }
    }

    QString Database() const { return folder_.Path(QStringLiteral("team.quil")); }
    QString Defect(const char* id) const {
        return folder_.Path(QStringLiteral("team.attach/") + QLatin1String(id));
    }

    test::TestFolder folder_;
    test::ScriptedPrompt prompt_;
    test::ScopedDataHome dataHome_{folder_.Path(QStringLiteral("data"))};
};

// Whether the page shows a folder, offers to make one, or says where a server database's
// folder is set.
TEST_F(DefectAttachmentsTest, ADefectMayHaveAFolderWhereItsDatabaseHasARootForThem) {
    const QString bare = QStringLiteral("postgresql://db/team");
    const QString withFolder = QStringLiteral("postgresql://db/shared");
    const QString share = folder_.Path(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(share + QStringLiteral("/0000000007")));
    const test::ScopedServerAttachmentRoot root(withFolder, share);

    const struct {
        const char* name;
        QString database;
        std::optional<qint32> defect;
        bool canHaveFolder;
        bool lacksServerFolder;
        QString folder;
    } cases[] = {
        {"a defect of a file", Database(), 7, true, false, Defect("0000000007")},
        {"a defect of a file without a folder yet", Database(), 9, true, false, QString()},
        {"no defect", Database(), std::nullopt, false, false, QString()},
        {"no database", QString(), 7, false, false, QString()},
        {"a server database without a folder", bare, 7, false, true, QString()},
        {"no defect of a server database without a folder", bare, std::nullopt, false, false,
         QString()},
        {"a server database with its folder set", withFolder, 7, true, false,
         share + QStringLiteral("/0000000007")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DefectAttachments attachments(c.database, c.defect);
        EXPECT_EQ(attachments.CanHaveFolder(), c.canHaveFolder);
        EXPECT_EQ(attachments.LacksServerFolder(), c.lacksServerFolder);
        EXPECT_EQ(attachments.Folder(), c.folder);
    }
}

TEST_F(DefectAttachmentsTest, WithoutADefectNothingIsMade) {
    const DefectAttachments none(Database(), std::nullopt);
    EXPECT_ANY_THROW(none.CreateFolder());
    EXPECT_ANY_THROW(none.AddPicture("picture", QDateTime(QDate(2026, 12, 14), QTime(10, 0))));
    EXPECT_ANY_THROW(none.AddFiles({Database()}));
    EXPECT_EQ(Entries(folder_.Path(QStringLiteral("team.attach"))),
              (QStringList{"0000000007", "0000000008"}));
}

// A pasted picture arrives as its encoded bytes: they become a file of their own, named by the
// moment, in the defect's folder, which is made when missing.
TEST_F(DefectAttachmentsTest, APictureIsWrittenAsANewFileNamedByTheMoment) {
    const DefectAttachments attachments(Database(), 9);
    const QDateTime moment(QDate(2026, 12, 14), QTime(10, 0, 7));
    EXPECT_TRUE(attachments.AddPicture("first picture", moment));
    EXPECT_TRUE(attachments.AddPicture("second picture", moment));
    EXPECT_EQ(attachments.Folder(), Defect("0000000009"));
    EXPECT_EQ(Entries(Defect("0000000009")), (QStringList{"screenshot-2026-12-14_10-00-07-2.png",
                                                          "screenshot-2026-12-14_10-00-07.png"}));
    EXPECT_EQ(FileContent(Defect("0000000009") + "/screenshot-2026-12-14_10-00-07.png"),
              "first picture");
    EXPECT_EQ(FileContent(Defect("0000000009") + "/screenshot-2026-12-14_10-00-07-2.png"),
              "second picture");
    EXPECT_TRUE(prompt_.MessageTexts().isEmpty());
}

// Every name of that second taken: the picture cannot be put anywhere, and the user is told in
// the system's words.
TEST_F(DefectAttachmentsTest, APictureThatCannotBeWrittenIsReportedAndLeavesNothing) {
    const QString stem = Defect("0000000007") + QStringLiteral("/screenshot-2026-12-14_10-00-07");
    folder_.WriteFile(QStringLiteral("team.attach/0000000007/screenshot-2026-12-14_10-00-07.png"),
                      "taken");
    for (int number = 2; number <= 1000; ++number) {
        QFile taken(QStringLiteral("%1-%2.png").arg(stem).arg(number));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    const QStringList before = Entries(Defect("0000000007"));

    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(DefectAttachments(Database(), 7)
                     .AddPicture("picture", QDateTime(QDate(2026, 12, 14), QTime(10, 0, 7))));
    EXPECT_EQ(
        prompt_.MessageTexts(),
        QStringList{FormatMessage(msg::CopyFailed, QString::fromLocal8Bit(std::strerror(EEXIST)))});
    EXPECT_EQ(Entries(Defect("0000000007")), before);
}

// Renaming and trashing act on the defect's own folder only, by the names of its files.
TEST_F(DefectAttachmentsTest, RenameAndTrashActOnTheDefectsOwnFolder) {
    const DefectAttachments seven(Database(), 7);
    EXPECT_FALSE(seven.Rename("notes.txt", "old notes.txt").Failed());
    prompt_.AnswerMessage(answer::Yes);
    EXPECT_EQ(seven.Trash({"trace.log"}), 1);
    EXPECT_EQ(Entries(Defect("0000000007")), QStringList{"old notes.txt"});
    EXPECT_EQ(FileContent(Defect("0000000007") + "/old notes.txt"), "0000000007 notes.txt");
    EXPECT_EQ(FileContent(folder_.Path(QStringLiteral("data/Trash/files/trace.log"))),
              "0000000007 trace.log");
    EXPECT_EQ(Entries(Defect("0000000008")), (QStringList{"notes.txt", "trace.log"}));

    // A defect without a folder, or no defect at all, has no files to act on: nothing is
    // asked, nothing elsewhere is touched.
    for (const DefectAttachments& none :
         {DefectAttachments(Database(), 9), DefectAttachments(Database(), std::nullopt)}) {
        EXPECT_EQ(none.Rename("notes.txt", "x.txt").code, ENOENT);
        EXPECT_EQ(none.Trash({"notes.txt"}), 0);
    }
    EXPECT_EQ(Entries(Defect("0000000008")), (QStringList{"notes.txt", "trace.log"}));
    EXPECT_EQ(prompt_.Log().size(), 1u);
}

} // namespace
} // namespace quil
