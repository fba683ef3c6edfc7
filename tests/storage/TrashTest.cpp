/*
 * Tests moving files to the desktop trash and getting them back. IsInFindableTrash decides from
 * paths alone whether a trashed file sits right inside the files folder of the home trash or of
 * the volume's own trash for the given user id. MoveToTrash reports where the file went, and when
 * it lands outside a findable trash it is put back and the call fails. PutBackFromTrash refuses to
 * overwrite. SecondFileSystemTest uses a folder on /dev/shm so that CreateNewDatabase sends the
 * old database to that volume's .Trash-uid folder.
 */
#include "storage/Trash.h"
#include "ScopedHome.h"
#include "base/Check.h"
#include "storage/DataConnection.h"
#include "storage/DbFiles.h"
#include "storage/Maintenance.h"
#include "storage/MaintenanceFiles.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quil {
namespace {

using test::FileBytes;

TEST(FindableTrashTest, OnlyTheHomeTrashAndTheVolumesOwnTrashCount) {
    const QString home = "/home/anna/.local/share/Trash";
    struct Case {
        const char* trashed;
        const char* volumeRoot;
        bool findable;
    };
    // Both per-user forms of a volume trash, .Trash-uid and .Trash/uid, count, and a trailing
    // slash on the volume root is accepted. The file must sit directly in files, so info, a
    // subfolder or a ".." step is rejected.
    const Case cases[] = {
        {"/home/anna/.local/share/Trash/files/#team.quil.mt", "/", true},
        {"/home/anna/.local/share/Trash/files/team.attach-0001", "/home", true},
        {"/srv/share/.Trash-1000/files/#team.quil.mt", "/srv/share", true},
        {"/srv/share/.Trash/1000/files/#team.quil.mt", "/srv/share/", true},
        {"/.Trash-1000/files/team.quil", "/", true},
        // What the desktop's trash does without a data folder: a files folder where it stands.
        {"./files/#team.quil.mt", "/srv/share", false},
        {"/tmp/files/#team.quil.mt", "/", false},
        {"/srv/share/team/files/#team.quil.mt", "/srv/share", false},
        // Another user's trash, the wrong volume, and not right inside the files folder.
        {"/srv/share/.Trash-1001/files/#team.quil.mt", "/srv/share", false},
        {"/mnt/other/.Trash-1000/files/#team.quil.mt", "/srv/share", false},
        {"/srv/share/.Trash-1000/info/#team.quil.mt", "/srv/share", false},
        {"/srv/share/.Trash-1000/files/old/#team.quil.mt", "/srv/share", false},
        {"/srv/share/.Trash-1000/files/../#team.quil.mt", "/srv/share", false},
        {"/home/anna/.local/share/Trash/#team.quil.mt", "/", false},
        {"", "/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInFindableTrash(c.trashed, home, c.volumeRoot, 1000), c.findable) << c.trashed;
    // With no home trash and no volume root known, no path qualifies.
    EXPECT_FALSE(IsInFindableTrash("/x/files/a", QString(), QString(), 1000));
}

class TrashTest : public ::testing::Test {
protected:
    test::TestFolder folder_;
};

TEST_F(TrashTest, AnAccountWithoutDataFolderGetsItsHomeTrash) {
    ASSERT_TRUE(QDir().mkpath(folder_.Path("home")));
    // Points the home folder at the test folder for this scope, so the home trash is created
    // inside it.
    test::ScopedHome home(folder_.Path("home"));
    folder_.WriteFile("team.quil", "the old database");

    QString where;
    ASSERT_TRUE(MoveToTrash(folder_.Path("team.quil"), &where));
    // Built from the canonical path so that it compares equal to the reported location even when
    // the test folder's path contains links.
    const QString trash =
        QFileInfo(folder_.Path("home")).canonicalFilePath() + "/.local/share/Trash";
    EXPECT_EQ(where, trash + "/files/team.quil");
    EXPECT_EQ(FileBytes(where), "the old database");
    EXPECT_TRUE(QFile::exists(trash + "/info/team.quil.trashinfo"));
    EXPECT_FALSE(QFile::exists(folder_.Path("team.quil")));
}

TEST_F(TrashTest, WhatLandsOutsideAFindableTrashIsPutBack) {
    // The data folder cannot be made (".local" is a file), so the desktop's trash falls back to
    // a files folder in the current folder.
    ASSERT_TRUE(QDir().mkpath(folder_.Path("home")));
    // A file named .local blocks creation of the data folder below it.
    folder_.WriteFile("home/.local", "not a folder");
    ASSERT_TRUE(QDir().mkpath(folder_.Path("work")));
    test::ScopedHome home(folder_.Path("home"));
    const QString previous = QDir::currentPath();
    // The fallback files folder is made in the current folder, so it is moved into the test folder
    // and restored right after the call, before any ASSERT can end the test early.
    ASSERT_TRUE(QDir::setCurrent(folder_.Path("work")));
    folder_.WriteFile("team.quil", "the old database");

    // Preset so the test proves that a failed move clears the reported location.
    QString where = "stale";
    const bool moved = MoveToTrash(folder_.Path("team.quil"), &where);
    QDir::setCurrent(previous);

    EXPECT_FALSE(moved);
    EXPECT_TRUE(where.isEmpty()) << where.toStdString();
    EXPECT_EQ(FileBytes(folder_.Path("team.quil")), "the old database");
    // The files folder exists, so the fallback really was used, and it is empty because the file
    // was put back.
    ASSERT_TRUE(QFileInfo(folder_.Path("work/files")).isDir()) << "the fallback was not taken";
    EXPECT_TRUE(QDir(folder_.Path("work/files")).isEmpty());
    EXPECT_FALSE(QFile::exists(folder_.Path("work/info/team.quil.trashinfo")));
}

TEST_F(TrashTest, PuttingBackNeverOverwrites) {
    folder_.WriteFile("trashed", "old");
    folder_.WriteFile("original", "new");
    // The original exists, so the put-back fails and leaves both files as they were.
    EXPECT_FALSE(PutBackFromTrash(folder_.Path("trashed"), folder_.Path("original")));
    EXPECT_EQ(FileBytes(folder_.Path("original")), "new");
    EXPECT_EQ(FileBytes(folder_.Path("trashed")), "old");
}

// A database on a second file system (a memory file system here) goes to that volume's own
// trash; where that trash cannot be made, the desktop's trash refuses (the home trash lies on
// another volume) and creating over the database stops with nothing lost.
class SecondFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder_.Path("home")));
        // Skipped when the temporary folder could not be made or /dev/shm shares a file system
        // with the home folder, because then no second volume is being tested.
        if (!volume_.isValid() ||
            QStorageInfo(volume_.path()) == QStorageInfo(folder_.Path("home")))
            GTEST_SKIP() << "no second writable file system at /dev/shm";
        volumeTrash_ =
            QStorageInfo(volume_.path()).rootPath() + "/.Trash-" + QString::number(::getuid());
        // Skipped when such a trash already exists, so TearDown never deletes a trash that the
        // test did not make.
        if (QFileInfo::exists(volumeTrash_))
            GTEST_SKIP() << "the volume already has a trash of this user: "
                         << volumeTrash_.toStdString();
        path_ = volume_.filePath("team.quil");
        ASSERT_EQ(db::CreateDatabaseFile(path_), hr::Ok);
        original_ = FileBytes(path_);
    }
    void TearDown() override {
        // Removes whatever the test left at the trash path: the trash folder made by the move or
        // the blocker file.
        if (!volumeTrash_.isEmpty() && QFileInfo(volumeTrash_).isDir())
            QDir(volumeTrash_).removeRecursively();
        else if (!volumeTrash_.isEmpty())
            QFile::remove(volumeTrash_);
    }

    test::TestFolder folder_;
    // Members are initialised in declaration order, so folder_ must come before home_, which uses
    // its path.
    test::ScopedHome home_{folder_.Path("home")};
    QTemporaryDir volume_{"/dev/shm/quillon-test-XXXXXX"};
    test::ScriptedPrompt prompt_;
    QString volumeTrash_;
    QString path_;
    QByteArray original_;
};

TEST_F(SecondFileSystemTest, TheOldDatabaseGoesToTheVolumesTrash) {
    DataConnection connection(path_);
    // Answers the workflow question with choice 0.
    prompt_.AnswerWorkflow(0);
    TrashedFiles trashed;
    ASSERT_TRUE(CreateNewDatabase(connection, test::AskedWorkflow, &trashed));
    EXPECT_EQ(trashed.database, volumeTrash_ + "/files/#team.quil.mt");
    EXPECT_EQ(FileBytes(trashed.database), original_);
    EXPECT_TRUE(trashed.attachmentRoot.isEmpty());
    // The new database stands at the old path and reports schema version 10.
    EXPECT_EQ(test::Rows(path_, "SELECT dbversion FROM versiontable"), QStringList({"10"}));
}

TEST_F(SecondFileSystemTest, WhenTheVolumesTrashCannotBeMadeNothingIsLost) {
    QFile blocker(volumeTrash_);
    // A plain file where the trash folder would go makes creating the folder fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the trash folder would be
    blocker.close();

    test::ExpectCreationRefusedOverOldDatabase(path_);
    EXPECT_EQ(FileBytes(path_), original_);
    // Neither the maintenance nor the rescue file is left beside the database, and the home trash
    // received nothing.
    EXPECT_FALSE(QFile::exists(MaintenanceFilePath(path_)));
    EXPECT_FALSE(QFile::exists(RescueFilePath(path_)));
    EXPECT_FALSE(QFile::exists(folder_.Path("home/.local/share/Trash/files/#team.quil.mt")));
}

} // namespace
} // namespace quil
