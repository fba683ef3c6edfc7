/*
 * Tests renaming and trashing inside a defect's attachment folder. Each case first rebuilds the
 * folder with "trace.log", "notes.txt" and a subfolder "shots" beside the database file
 * "team.quil". ScopedDataHome points the desktop data folder at the test's own "data", so trashed
 * items land under "data/Trash/files". Renames must stay within the folder and never replace an
 * entry. Trashing asks one question per call, moves items only when the user says yes, and names
 * every item it could not move.
 */
#include "attachments/AttachmentFiles.h"
#include "AttachmentTestSupport.h"
#include "base/UserPrompt.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;

using test::Entries;
using test::FileContent;

// A defect's folder holding trace.log, notes.txt and a subfolder "shots", beside the database
// and inside a data folder of the test's own, where the trash goes.
class AttachmentFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.WriteFile(QStringLiteral("team.quil"), "the database");
        PutAttachments();
    }
    // Rebuilds the folder from scratch; removeRecursively also returns true when the folder does
    // not exist yet, which the first call from SetUp relies on.
    void PutAttachments() {
        ASSERT_TRUE(QDir(Defect()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(Defect() + QStringLiteral("/shots")));
        folder_.WriteFile(QStringLiteral("team.attach/0000000007/trace.log"), "trace");
        folder_.WriteFile(QStringLiteral("team.attach/0000000007/notes.txt"), "notes");
    }

    QString Defect() const { return folder_.Path(QStringLiteral("team.attach/0000000007")); }
    QString TrashFiles() const { return folder_.Path(QStringLiteral("data/Trash/files")); }

    test::TestFolder folder_;
    ScriptedPrompt prompt_;
    // Declared after folder_, so the temporary folder exists before the data home is pointed into
    // it, and the old value is restored before that folder goes away.
    test::ScopedDataHome dataHome_{folder_.Path(QStringLiteral("data"))};
};

// Rename returns a FileError: code 0 with empty text on success, and EEXIST when any entry, file
// or folder, already has the new name. Any "/" in either name, ".", "..", an empty name or a NUL
// gives EINVAL before anything moves. A source that is gone gives ENOENT with the system's text.
TEST_F(AttachmentFilesTest, RenamesOnlyWithinTheFolderAndNeverOverANamedFile) {
    struct Case {
        const char* name;
        const char* from;
        QString to;
        int code;
        QStringList after; // the defect's folder afterwards
        const char* text;
    };
    // The folder's entries when a rename is refused or, as in "same name", changes nothing.
    const QStringList untouched{"notes.txt", "shots", "trace.log"};
    const Case cases[] = {
        {"plain", "notes.txt", "notes-old.txt", 0, {"notes-old.txt", "shots", "trace.log"}, ""},
        {"same name", "notes.txt", "notes.txt", 0, untouched, ""},
        {"taken by a file", "notes.txt", "trace.log", EEXIST, untouched,
         "\"trace.log\" already exists in the defect's folder; choose another name."},
        {"taken by a folder", "notes.txt", "shots", EEXIST, untouched,
         "\"shots\" already exists in the defect's folder; choose another name."},
        {"up and out", "notes.txt", "../notes.txt", EINVAL, untouched,
         "A name cannot hold \"/\": the file would leave the defect's folder."},
        {"into a subfolder", "notes.txt", "shots/notes.txt", EINVAL, untouched,
         "A name cannot hold \"/\": the file would leave the defect's folder."},
        {"elsewhere", "notes.txt", folder_.Path(QStringLiteral("notes.txt")), EINVAL, untouched,
         "A name cannot hold \"/\": the file would leave the defect's folder."},
        {"parent", "notes.txt", "..", EINVAL, untouched, "\"..\" names a folder, not a file."},
        {"itself", "notes.txt", ".", EINVAL, untouched, "\".\" names a folder, not a file."},
        {"empty", "notes.txt", "", EINVAL, untouched, "A file needs a name."},
        {"nul", "notes.txt", QStringLiteral("a%1b").arg(QChar(0)), EINVAL, untouched,
         "A name cannot hold a NUL character."},
        {"from outside", "../../team.quil", "mine.quil", EINVAL, untouched,
         "A name cannot hold \"/\": the file would leave the defect's folder."},
        {"vanished", "gone.txt", "here.txt", ENOENT, untouched,
         "Could not rename \"gone.txt\" to \"here.txt\": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same three entries, so a rename from an earlier case cannot
        // affect the next.
        PutAttachments();
        const FileError error = RenameAttachment(Defect(), QString::fromUtf8(c.from), c.to);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.text, QString::fromUtf8(c.text));
        EXPECT_EQ(Entries(Defect()), c.after);
        // The parent folder must still hold only the root and the database, so no rename moved
        // anything out or in.
        EXPECT_EQ(Entries(folder_.Path(QString())), QStringList({"team.attach", "team.quil"}))
            << "nothing left the folder or came in";
        EXPECT_EQ(FileContent(folder_.Path(QStringLiteral("team.quil"))), "the database");
        // Only a successful rename is checked for content, under its new name.
        if (c.code == 0) {
            EXPECT_EQ(FileContent(Defect() + '/' + c.to), "notes");
        }
    }
}

// Each call asks exactly once. One item is named in the question; several are counted, as in
// "these 2 items". A No moves nothing and returns 0, while a Yes returns the number of items
// moved.
TEST_F(AttachmentFilesTest, TrashAsksOnceAndMovesToTheTrashOnlyWhenConfirmed) {
    struct Case {
        const char* name;
        QStringList names;
        const char* question;
        int answerGiven;
        QStringList left; // in the defect's folder afterwards
    };
    const Case cases[] = {
        {"one, declined",
         {"notes.txt"},
         "Move \"notes.txt\" to the trash?",
         answer::No,
         {"notes.txt", "shots", "trace.log"}},
        {"two, confirmed",
         {"notes.txt", "shots"},
         "Move these 2 items to the trash?",
         answer::Yes,
         {"trace.log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        // A prompt of each case's own, holding the single answer that case's question consumes.
        prompt.AnswerMessage(c.answerGiven);

        const int moved = TrashAttachments(Defect(), c.names);

        const auto asked = prompt.Asks(ScriptedPrompt::Kind::Message);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, QString::fromUtf8(c.question));
        EXPECT_EQ(asked[0].style, mb::YesNo | mb::IconQuestion);
        EXPECT_EQ(moved, c.answerGiven == answer::Yes ? c.names.size() : 0);
        EXPECT_EQ(Entries(Defect()), c.left);
    }
    // Kept by the trash, not deleted: the user can put them back.
    EXPECT_EQ(FileContent(TrashFiles() + QStringLiteral("/notes.txt")), "notes");
    EXPECT_TRUE(QFileInfo(TrashFiles() + QStringLiteral("/shots")).isDir());
}

// After a Yes, only "trace.log" can move. Paths leaving the folder and ".." are refused as not the
// folder's files, and "gone.txt" is missing. All three are listed in one second message, answered
// with the scripted Ok.
TEST_F(AttachmentFilesTest, WhatCannotGoToTheTrashStaysAndIsNamed) {
    prompt_.AnswerMessage(answer::Yes);
    prompt_.AnswerMessage(answer::Ok);

    const int moved =
        TrashAttachments(Defect(), {"trace.log", "../../team.quil", "..", "gone.txt"});

    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Entries(Defect()), QStringList({"notes.txt", "shots"}));
    // The database named through "../../" is left as it was.
    EXPECT_EQ(FileContent(folder_.Path(QStringLiteral("team.quil"))), "the database");
    EXPECT_EQ(Entries(TrashFiles()), QStringList{"trace.log"});
    const QStringList texts = prompt_.MessageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1], "These could not be moved to the trash; nothing was deleted:\n"
                        "../../team.quil: not a file of the defect's folder\n"
                        "..: not a file of the defect's folder\n"
                        "gone.txt: it is no longer there");
}

} // namespace
} // namespace quil
