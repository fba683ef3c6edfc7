/*
 * Checks that the private temporary folder is made inside the test's temporary folder with
 * owner-only permissions, and that writing a private file refuses a path that is a symbolic link.
 * It also checks that a folder of that name, once opened to everyone, is not handed out again.
 */
#include "base/PrivateFiles.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quil {
namespace {

TEST(PrivateTempFolder, IsClosedToOthersAndFilesNeverFollowALink) {
    test::ScopedTempFolder temp;
    const QString folder = PrivateTempFolder();
    ASSERT_TRUE(folder.startsWith(temp.Path() + "/quillon-"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const QString target = temp.FilePath("target");
    const QString planted = folder + "/mail.txt";
    // The planted link points at a file that does not exist yet; if the write followed the link,
    // target would appear.
    ASSERT_TRUE(QFile::link(target, planted));
    EXPECT_FALSE(WritePrivateFile(planted, "secret"));
    EXPECT_FALSE(QFile::exists(target));

    // A folder of that name that others may enter is not used.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    EXPECT_NE(PrivateTempFolder(), folder);
}

} // namespace
} // namespace quil
