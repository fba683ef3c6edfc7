/*
 * Tests the copying of files into a defect's attachment folder, which sits beside the database in
 * a folder named after it with ".attach" and, for server databases, under a share set for the
 * address. A ScriptedPrompt answers file choices and messages in the order they are scripted and
 * records every question, so each test checks both the files left on disk and what the user was
 * asked or told. The fixture writes a source "report.txt" holding "new report"; a taken attachment
 * holds "old report", so the content shows which file survived. The checks cover cancelling, taken
 * names, system errors, server roots, dropped files, links and screenshot naming.
 */
#include "attachments/AttachmentCopy.h"
#include "AttachmentTestSupport.h"
#include "attachments/AttachmentFolder.h"
#include "base/Messages.h"
#include "storage/AttachmentRoots.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

using test::ScriptedPrompt;

using test::FileContent;

// Builds the exact message the user sees when a copy fails, with the system's error text appended;
// the tests pass "File exists", the text they expect for EEXIST.
QString CopyFailure(const char* systemText) {
    return QStringLiteral("Could not copy the file. The operating system returned the following "
                          "error: %1")
        .arg(QString::fromLatin1(systemText));
}

class AttachmentCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.WriteFile(QStringLiteral("report.txt"), "new report");
        source_ = folder_.Path(QStringLiteral("report.txt"));
    }
    QString Database() const { return folder_.Path(QStringLiteral("team.quil")); }
    // Defect 7's folder: the id is padded to ten digits, so 7 becomes "0000000007", under
    // "team.attach" beside "team.quil".
    QString DefectFolder() const { return folder_.Path(QStringLiteral("team.attach/0000000007")); }
    // An attachment already there under the same name as the source.
    QString PutTakenAttachment() const {
        // Makes the defect folder and writes "old report" under the source's own name, so a later
        // copy meets a taken name; the returned path lets tests check whether it was replaced.
        QDir().mkpath(DefectFolder());
        const QString taken = DefectFolder() + QStringLiteral("/report.txt");
        QFile file(taken);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old report");
        return taken;
    }

    // Each test gets a fresh temporary folder, so the database, the source and the attachment tree
    // never carry over between tests.
    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    QString source_;
};

TEST_F(AttachmentCopyTest, AddCopiesTheChosenFileIntoANewFolder) {
    QFile source(source_);
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    // Gives the source a known modification time so the test can show that the copy keeps it
    // rather than taking the moment of copying.
    const QDateTime written(QDate(2024, 3, 1), QTime(8, 30));
    ASSERT_TRUE(source.setFileTime(written, QFileDevice::FileModificationTime));
    source.close();
    prompt_.AnswerFile(source_);

    // True means a file was chosen and copied; the empty message list below shows that no error
    // was reported on the way.
    EXPECT_TRUE(AddAttachment(Database(), 7));

    const QString copy = DefectFolder() + QStringLiteral("/report.txt");
    EXPECT_EQ(FileContent(copy), "new report");
    EXPECT_EQ(QFileInfo(copy).lastModified(), written);
    EXPECT_TRUE(prompt_.MessageTexts().isEmpty());
}

// A cancelled file choice must return false before anything is made: the root "team.attach" itself
// must not exist afterwards.
TEST_F(AttachmentCopyTest, CancellingTheFileChoiceMakesNoFolder) {
    prompt_.AnswerFile(std::nullopt);
    EXPECT_FALSE(AddAttachment(Database(), 7));
    EXPECT_FALSE(QFileInfo::exists(folder_.Path(QStringLiteral("team.attach"))));
}

// The first file answer picks the source and the second answers the save question that follows the
// clash. A cancelled save still attempts the copy without overwriting and reports EEXIST. A new
// name copies beside the old file, and choosing the taken name again counts as a confirmed
// overwrite.
TEST_F(AttachmentCopyTest, ATakenNameAsksForAnotherPathAndNeverOverwritesSilently) {
    struct Case {
        const char* name;
        std::optional<QString> chosen; // relative to the defect folder
        QByteArray takenAfter;
        QStringList messages;
    };
    const QString failure = CopyFailure("File exists");
    const Case cases[] = {
        {"cancelled", std::nullopt, "old report", {failure}},
        {"another name", QStringLiteral("report-2.txt"), "old report", {}},
        {"overwrite confirmed", QStringLiteral("report.txt"), "new report", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A prompt of each case's own, so answers and recorded questions cannot leak from one case
        // into the next.
        ScriptedPrompt prompt;
        const QString taken = PutTakenAttachment();
        prompt.AnswerFile(source_);
        prompt.AnswerFile(c.chosen ? std::optional(DefectFolder() + "/" + *c.chosen)
                                   : std::nullopt);
        // The Ok is scripted only for the case that expects a failure message, so an unexpected
        // message in another case has no answer to consume.
        if (!c.messages.isEmpty())
            prompt.AnswerMessage(answer::Ok);

        // The return value is not checked; each case is judged by the file contents and the
        // questions and messages recorded.
        AddAttachment(Database(), 7);

        const auto files = prompt.Asks(ScriptedPrompt::Kind::File);
        ASSERT_EQ(files.size(), 2u);
        // The second file question must start at the taken path, so the user sees which name
        // clashed.
        EXPECT_EQ(files[1].text, taken) << "the save choice proposes the taken path";
        EXPECT_EQ(FileContent(taken), c.takenAfter);
        if (c.chosen) {
            EXPECT_EQ(FileContent(DefectFolder() + "/" + *c.chosen), "new report");
        }
        EXPECT_EQ(prompt.MessageTexts(), c.messages);
        // Removing the folder lets the next case's PutTakenAttachment start from a single "old
        // report" again.
        QDir(DefectFolder()).removeRecursively();
    }
}

// CopyFileTo reports failures as the system's errno and its text rather than throwing. A missing
// source gives ENOENT. An existing target without overwrite gives EEXIST, even when the target is
// the source itself.
TEST_F(AttachmentCopyTest, CopyFileToReportsTheSystemsErrors) {
    const FileError missing = CopyFileTo(folder_.Path(QStringLiteral("gone.txt")),
                                         folder_.Path(QStringLiteral("copy.txt")), false);
    EXPECT_EQ(missing.code, ENOENT);
    EXPECT_EQ(missing.text, QStringLiteral("No such file or directory"));

    const FileError taken = CopyFileTo(source_, source_, false);
    EXPECT_EQ(taken.code, EEXIST);
    EXPECT_EQ(taken.text, QStringLiteral("File exists"));

    // A source that cannot be read halfway (a folder) leaves no partial copy behind.
    const QString partial = folder_.Path(QStringLiteral("partial"));
    // The test folder itself is used as the source: reading it fails with EISDIR, and the target
    // path must not exist afterwards.
    const FileError unreadable = CopyFileTo(folder_.Path(QString()), partial, false);
    EXPECT_EQ(unreadable.code, EISDIR);
    EXPECT_FALSE(QFileInfo::exists(partial));
}

// Overwriting a file with itself must not empty it before it is read; the content and a clear
// error both show that.
TEST_F(AttachmentCopyTest, OverwritingAFileWithItselfKeepsIt) {
    const FileError error = CopyFileTo(source_, source_, true);
    EXPECT_FALSE(error.Failed()) << error.text.toStdString();
    EXPECT_EQ(FileContent(source_), "new report");
}

TEST_F(AttachmentCopyTest, AFolderThatCannotBeMadeStopsBeforeCopying) {
    // A plain file named like the root blocks making the folder; AddAttachment then throws instead
    // of reporting through a message, and no copy is tried.
    folder_.WriteFile(QStringLiteral("team.attach"), "a file where the root folder belongs");
    prompt_.AnswerFile(source_);
    EXPECT_ANY_THROW(AddAttachment(Database(), 7));
    EXPECT_TRUE(prompt_.MessageTexts().isEmpty());
}

// A server database has nothing beside it: an address read as a path would put the folder
// into the working folder, so none is shown and adding stops before anything is made.
TEST_F(AttachmentCopyTest, AServerDatabaseGetsNoFolderBesideItsAddress) {
    // Restores the working folder when the test leaves by any path, including a failed ASSERT,
    // because the test changes it process-wide.
    const struct Back {
        QString to = QDir::currentPath();
        ~Back() { QDir::setCurrent(to); }
    } back;
    ASSERT_TRUE(QDir().mkpath(folder_.Path(QStringLiteral("work"))));
    QDir::setCurrent(folder_.Path(QStringLiteral("work")));
    const QString address = QStringLiteral("postgresql://db/team");
    prompt_.AnswerFile(source_);
    // With false nothing is made; an empty result means a server address without a set share has
    // no folder.
    EXPECT_EQ(DefectAttachmentFolder(address, 7, false), QString());
    EXPECT_ANY_THROW(AddAttachment(address, 7));
    // The working folder must stay empty, showing that the address was never treated as a relative
    // path.
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

// With a folder set, a server database's defects get their folders under it, named by the id
// in ten digits as beside a file. The folder itself is a share that is set, never made.
TEST_F(AttachmentCopyTest, AServerDatabasesDefectsGetTheirFoldersUnderTheFolderSet) {
    const QString address = QStringLiteral("postgresql://anna:s3cret@db/team");
    const QString share = folder_.Path(QStringLiteral("share"));
    // Sets the share for this address for the test's life and clears it again on destruction.
    const test::ScopedServerAttachmentRoot root(address, share);

    // With true the defect folder is made, but a missing share is an error, and the share itself
    // is not created.
    EXPECT_ANY_THROW(DefectAttachmentFolder(address, 7, true))
        << "a share that is not there is not made";
    EXPECT_FALSE(QFileInfo::exists(share));

    ASSERT_TRUE(QDir().mkpath(share));
    // The share now exists but defect 7's folder does not, and asking without making it gives an
    // empty result.
    EXPECT_EQ(DefectAttachmentFolder(address, 7, false), QString()) << "not made yet";
    const QString made = DefectAttachmentFolder(address, 7, true);
    EXPECT_EQ(made, share + QStringLiteral("/0000000007"));
    EXPECT_TRUE(QFileInfo(made).isDir());
    // The lookup must match the address without its password, so the share is keyed on the address
    // with the password left out.
    EXPECT_EQ(DefectAttachmentFolder(QStringLiteral("postgresql://anna@db/team"), 7, false), made)
        << "found again by the address without its password";

    prompt_.AnswerFile(source_);
    // A larger id is padded too: 1234567 becomes "0001234567".
    EXPECT_TRUE(AddAttachment(address, 1234567));
    EXPECT_EQ(FileContent(share + QStringLiteral("/0001234567/report.txt")), "new report");
    // Removing the defect folder returns true and the folder is gone afterwards.
    EXPECT_TRUE(RemoveDefectAttachmentFolder(address, 7));
    EXPECT_FALSE(QFileInfo::exists(made));
}

// Each dropped file runs its own copy with its own clash question: the taken "report.txt" is kept
// after a cancelled save and its failure is reported, while "screen.png" copies without a
// question, so one file is counted.
TEST_F(AttachmentCopyTest, DroppedFilesAreCopiedEachWithItsOwnNameQuestion) {
    const QString taken = PutTakenAttachment();
    folder_.WriteFile(QStringLiteral("screen.png"), "png bytes");
    prompt_.AnswerFile(std::nullopt); // report.txt is taken: keep the old one
    prompt_.AnswerMessage(answer::Ok);

    const int copied =
        AddDroppedAttachments(Database(), 7, {source_, folder_.Path(QStringLiteral("screen.png"))});

    EXPECT_EQ(copied, 1);
    EXPECT_EQ(FileContent(taken), "old report");
    EXPECT_EQ(FileContent(DefectFolder() + QStringLiteral("/screen.png")), "png bytes");
    EXPECT_EQ(prompt_.MessageTexts(), QStringList{CopyFailure("File exists")});
}

// A member who can write the share put a link where the attachment root or a defect's folder
// belongs: it counts as no folder, and adding, dropping or pasting into it is refused, so that
// nothing lands in (or is later mailed from) the folder it points to.
TEST_F(AttachmentCopyTest, ALinkedRootOrDefectFolderIsNeverFollowed) {
    // A symbolic link in place of either the root or defect 7's folder, pointing at a folder
    // outside the attachment tree.
    const struct {
        const char* name;
        QString link;
    } cases[] = {
        {"root", folder_.Path(QStringLiteral("team.attach"))},
        {"defect folder", DefectFolder()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString outside = folder_.Path(QStringLiteral("outside-%1").arg(c.name));
        ASSERT_TRUE(QDir().mkpath(outside));
        // The link's parent must exist before QFile::link can create it; for the root case this is
        // the test folder itself.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.link).path()));
        ASSERT_TRUE(QFile::link(outside, c.link));

        // A linked folder reads as no folder at all, and every way of putting files there throws.
        EXPECT_EQ(DefectAttachmentFolder(Database(), 7, false), QString());
        EXPECT_ANY_THROW(MakeAttachmentFolder(Database(), 7)) << "the page's paste";
        prompt_.AnswerFile(source_);
        EXPECT_ANY_THROW(AddAttachment(Database(), 7));
        EXPECT_ANY_THROW(AddDroppedAttachments(Database(), 7, {source_}));
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList())
            << "nothing was made in the link's target";
        // Removing still succeeds, but the link's target and its contents must stay.
        EXPECT_TRUE(RemoveDefectAttachmentFolder(Database(), 7));
        EXPECT_TRUE(QFileInfo(outside).isDir()) << "the link's target stays";
        QFile::remove(c.link);
        // Clears the root and anything made under it so the next case links into an empty tree.
        QDir(folder_.Path(QStringLiteral("team.attach"))).removeRecursively();
    }
    EXPECT_TRUE(prompt_.MessageTexts().isEmpty());
}

// Each call creates and opens a new file named from the moment. When the name is taken, "-2", "-3"
// and so on go before ".png", so three shots in the same second get three files.
TEST_F(AttachmentCopyTest, ScreenshotNamesFollowTheMomentAndNeverReplaceAFile) {
    const QDateTime moment(QDate(2026, 12, 15), QTime(14, 3, 7));
    const QString folder = folder_.Path(QString());
    QStringList names;
    for (int shot = 0; shot < 3; ++shot) {
        QFile file;
        const FileError error = CreateScreenshotFile(folder, moment, file);
        ASSERT_FALSE(error.Failed()) << error.text.toStdString();
        ASSERT_TRUE(file.isOpen());
        // Each shot writes its own number, so the content checks below show that no later shot
        // replaced an earlier file.
        file.write(QByteArray::number(shot));
        names << QFileInfo(file.fileName()).fileName();
    }
    EXPECT_EQ(names, QStringList({"screenshot-2026-12-15_14-03-07.png",
                                  "screenshot-2026-12-15_14-03-07-2.png",
                                  "screenshot-2026-12-15_14-03-07-3.png"}));
    EXPECT_EQ(FileContent(folder_.Path(names[0])), "0");
    EXPECT_EQ(FileContent(folder_.Path(names[1])), "1");
}

} // namespace
} // namespace quil
