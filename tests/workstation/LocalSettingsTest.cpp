/*
 * Tests how the workstation's local settings are loaded from and saved to a QSettings store, and
 * how the hint dialog behaves. Each test writes raw values with Put or a full save, then calls the
 * library's load, save, remove or remember functions, and checks the fields of a LocalSettings or
 * the keys left in the store. The fixture reopens the store through Store() for every step, so
 * what is checked is what was written to it, not a shared in-memory object. The ScriptedPrompt
 * records every question and gives back answers queued with AnswerMessage or AnswerHint before the
 * call that asks.
 */
#include "workstation/LocalSettings.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/FailureReport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"
#include "support/SettingsFixture.h"

#include <QFile>
#include <QSettings>
#include <QtEndian>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>

namespace quil {
namespace {

using test::ScriptedPrompt;

// Turns each value into four little-endian bytes, in order, because hint lists and the mail record
// are stored as packed 32-bit integers. For example, {8, 2} gives eight bytes: 08 00 00 00
// followed by 02 00 00 00.
QByteArray Int32s(std::initializer_list<std::int32_t> values) {
    QByteArray bytes;
    for (const std::int32_t value : values) {
        char le[4];
        // qToLittleEndian writes into the buffer in a fixed byte order, so the expected bytes are
        // the same on any host.
        qToLittleEndian(value, le);
        bytes.append(le, 4);
    }
    return bytes;
}

// A placement with all its fields set and length set to kSize, so that StoredPlacement accepts it.
// It is the reference value for every placement comparison below.
WindowPlacement SomePlacement() {
    WindowPlacement p;
    p.length = WindowPlacement::kSize;
    p.flags = 2;
    p.showCommand = WindowPlacement::Maximized;
    p.minX = -32000;
    p.minY = -32000;
    p.maxX = -1;
    p.maxY = -8;
    p.left = 10;
    p.top = 20;
    p.right = 810;
    p.bottom = 620;
    return p;
}

void ExpectSamePlacement(const WindowPlacement& a, const WindowPlacement& b) {
    // Comparing the serialised bytes checks every field at once, including ones without their own
    // comparison, against the exact form that is stored.
    EXPECT_EQ(a.ToBytes(), b.ToBytes());
}

class LocalSettingsTest : public test::SettingsFixture {
protected:
    // Writes one raw value under its full key. Tests use it to damage or replace single entries
    // after a complete save.
    void Put(const QString& key, const QVariant& value) const {
        auto store = Store();
        store->setValue(key, value);
    }
    // Returns what LoadLocalSettings returns. The tests below expect true only when the store
    // holds a placement and a mail record.
    bool Load(LocalSettings& settings) const { return LoadLocalSettings(settings, *Store()); }
    bool Save(LocalSettings& settings) const { return SaveLocalSettings(settings, *Store()); }
    // The values a complete save would leave, so that a test can take single ones away.
    void PutCompleteStore() const {
        // Setting the placement is what makes a later Load see a complete store; every other field
        // keeps its default.
        LocalSettings settings;
        settings.placement = SomePlacement();
        Save(settings);
    }

    ScriptedPrompt prompt; // the engine check must not need to ask anything
};

// ---- loading ----------------------------------------------------------------------------

TEST_F(LocalSettingsTest, FirstStartKeepsTheDefaults) {
    // An empty store: Load reports false and every field keeps its default. Placement length 0
    // means StoredPlacement will offer nothing.
    LocalSettings settings;
    EXPECT_FALSE(Load(settings));
    EXPECT_FALSE(settings.loaded);
    EXPECT_EQ(settings.mainWindowIsVisible, 1);
    EXPECT_EQ(settings.placement.length, 0);
    EXPECT_TRUE(settings.hints.isEmpty());
    EXPECT_TRUE(settings.sendHistory.to);
    EXPECT_EQ(settings.sendmailProgram, "/usr/sbin/sendmail");
    EXPECT_EQ(settings.homepage, QString())
        << "no address of this workstation's own files, which mean nothing to others";
    EXPECT_FALSE(settings.mailOwnChanges) << "nobody is mailed what he changed himself";
    EXPECT_TRUE(settings.engineSortsLongTexts) << "SQLite sorts long texts";
    EXPECT_TRUE(prompt.Log().empty());
}

// The hints are read first. The ten bytes make 10 / 4 = 2 whole integers, 135 and 1000, and the
// two bytes left over are dropped. Systray is present in the store but is never reached, because
// the load gives up without a placement.
TEST_F(LocalSettingsTest, HintsAreReadEvenWhenTheRestIsMissing) {
    // Ten bytes: two whole entries and a remainder that is ignored.
    Put("Settings/hints", Int32s({135, 1000}) + QByteArray("\x01\x02", 2));
    Put("Settings/systray", 1);
    LocalSettings settings;
    EXPECT_FALSE(Load(settings));
    EXPECT_EQ(settings.hints, (QList<int>{135, 1000}));
    EXPECT_FALSE(settings.systray) << "the load stopped before the other values";
}

TEST_F(LocalSettingsTest, TheSupportAddressComesFromTheWorkstationSettings) {
    // The support address is process-wide state that a load changes, so the test keeps the current
    // value and sets it back at the end. EXPECT failures do not return early, so the restore still
    // runs.
    const QString productAddress = SupportMailAddress();
    Put("Settings/supportMailAddress", QString("helpdesk@team.example"));
    LocalSettings settings;
    Load(settings);
    EXPECT_EQ(SupportMailAddress(), "helpdesk@team.example");
    SetSupportMailAddress(productAddress);
}

TEST_F(LocalSettingsTest, DamagedWindowPlacementFailsTheLoad) {
    // None of these byte counts is the placement's size. Each one must make Load throw with the
    // damage message rather than return, and must leave a context trace that names the load.
    for (const int size : {0, 4, 43, 45, 88}) {
        SCOPED_TRACE(size);
        Put("Settings/mainWindowPosition", QByteArray(size, '\x01'));
        LocalSettings settings;
        try {
            Load(settings);
            // Reached only if Load returned normally, which means the damaged placement was
            // accepted.
            ADD_FAILURE() << "a placement of " << size << " bytes was taken";
        } catch (const check::assertion_failed& e) {
            EXPECT_STREQ(e.what(), "the workstation settings are damaged");
        }
        EXPECT_EQ(TakeContextTrace(true).toStdString(), "loading the workstation settings\n ");
        EXPECT_FALSE(settings.loaded);
    }
}

TEST_F(LocalSettingsTest, LoadWithoutMailStopsAfterThePlacement) {
    // Starts from a complete store, then removes only the mail record. This shows how far the load
    // gets: the placement and the visibility are read before the mail record, systray after it,
    // and the send history regardless.
    PutCompleteStore();
    Put("Settings/mainWindowIsVisible", 0);
    Put("Settings/systray", 1);
    Put("SendMailDialogHistory/addr", "qa@example.org");
    Store()->remove("Settings/mail");

    LocalSettings settings;
    EXPECT_FALSE(Load(settings));
    ExpectSamePlacement(settings.placement, SomePlacement());
    EXPECT_EQ(settings.mainWindowIsVisible, 0);
    EXPECT_FALSE(settings.systray);
    EXPECT_EQ(settings.sendHistory.address, "qa@example.org")
        << "the send dialog's choices are written at Send, so they are read whatever else is";
    EXPECT_FALSE(settings.loaded);
}

// One stored mail record, with the size and method a load must leave. PrintTo gives each case its
// name in the test output.
struct MailCase {
    const char* name;
    friend void PrintTo(const MailCase& c, std::ostream* out) { *out << c.name; }
    QByteArray stored;
    std::int32_t size;
    MailMethod method;
};

class MailRecordLoadTest : public LocalSettingsTest,
                           public ::testing::WithParamInterface<MailCase> {};

TEST_P(MailRecordLoadTest, TakesAtMostTheFirstEightBytes) {
    const MailCase& c = GetParam();
    PutCompleteStore();
    Put("Settings/mail", c.stored);
    LocalSettings settings;
    // A value no case stores. It shows whether the load wrote the method or left the old value in
    // place.
    settings.mail.method = MailMethod{7}; // what memory held before
    // Load reads the size from the first four bytes and the method from the next four. A record of
    // only four bytes sets the size and leaves the method at 7, and bytes past the eighth are
    // ignored.
    EXPECT_TRUE(Load(settings));
    EXPECT_EQ(settings.mail.size, c.size);
    EXPECT_EQ(settings.mail.method, c.method);
}

// Three stored lengths: exactly eight bytes, twelve bytes whose trailing 99 is ignored, and four
// bytes that carry the size alone.
INSTANTIATE_TEST_SUITE_P(StoredLengths, MailRecordLoadTest,
                         ::testing::Values(MailCase{"Exact", Int32s({8, 2}), 8, MailMethod{2}},
                                           MailCase{"Longer", Int32s({8, 2, 99}), 8, MailMethod{2}},
                                           MailCase{"ShorterKeepsTheRest", Int32s({8}), 8,
                                                    MailMethod{7}}),
                         test::CaseName());

// The send dialog's remembered method is kept as its entry's position: 0 the system mail,
// 1 the tool; any other position, which the dialog cannot show, offers the system mail.
TEST_F(LocalSettingsTest, TheRememberedSendMethodIsKeptAsItsPositionInTheDialog) {
    // Each row gives the stored position, the method a load gives, and the position the next save
    // writes. For example, 2 loads as SystemMail and is saved back as 0, so an out-of-range value
    // is replaced by the first save.
    const struct {
        int stored;
        MailMethod loaded;
        int savedAgain;
    } cases[] = {{0, MailMethod::SystemMail, 0},
                 {1, MailMethod::ExternalTool, 1},
                 {2, MailMethod::SystemMail, 0},
                 {-1, MailMethod::SystemMail, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PutCompleteStore();
        Put("SendMailDialogHistory/sendMethod", c.stored);
        LocalSettings settings;
        ASSERT_TRUE(Load(settings));
        EXPECT_EQ(settings.sendHistory.sendMethod, c.loaded);
        ASSERT_TRUE(Save(settings));
        EXPECT_EQ(Store()->value("SendMailDialogHistory/sendMethod").toInt(), c.savedAgain);
    }
}

// ---- saving -----------------------------------------------------------------------------

TEST_F(LocalSettingsTest, SaveAlwaysWritesEightAsTheMailRecordSize) {
    // The stored size 12345 is not written: the record saved is always the two integers 8 and the
    // method.
    LocalSettings settings;
    settings.mail.size = 12345;
    settings.mail.method = MailMethod{2};
    EXPECT_TRUE(Save(settings));
    EXPECT_EQ(Store()->value("Settings/mail").toByteArray(), Int32s({8, 2}));
}

// Every field is set to a value other than its default, so a field that is saved or loaded under
// the wrong key, or not at all, shows up as a mismatch. The comment holds a line break to show
// that even a multi-line comment is dropped.
LocalSettings EveryFieldChanged() {
    LocalSettings s;
    s.placement = SomePlacement();
    s.mainWindowIsVisible = 0;
    s.mail.method = MailMethod::SystemMail;
    s.mailTool = "/usr/bin/mailx -s \"$subject\"";
    s.sendmailProgram = "/usr/local/bin/msmtp-sendmail";
    s.homepage = "https://tracker.example.org/";
    s.includeAttachments = true;
    s.mailOwnChanges = true;
    s.hints = {135, 180, 1003};
    s.systray = true;
    s.sendHistory.to = false;
    s.sendHistory.from = true;
    s.sendHistory.extra = true;
    s.sendHistory.attach = true;
    s.sendHistory.address = "qa@example.org; dev@example.org";
    s.sendHistory.comment = "please retest\nwith build 62";
    s.sendHistory.sendMethod = MailMethod::ExternalTool;
    return s;
}

TEST_F(LocalSettingsTest, SaveWritesEveryValueUnderItsName) {
    LocalSettings settings = EveryFieldChanged();
    EXPECT_TRUE(Save(settings));

    const auto store = Store();
    // The placement and the hints are compared as raw bytes, since both are stored packed.
    EXPECT_EQ(store->value("Settings/mainWindowPosition").toByteArray(), SomePlacement().ToBytes());
    EXPECT_EQ(store->value("Settings/hints").toByteArray(), Int32s({135, 180, 1003}));
    // The values are compared as strings, so an int or bool written and read back as text still
    // matches. A missing key reads as an empty string, which is how the comment's empty
    // expectation is met.
    const struct {
        const char* key;
        QVariant value;
    } expected[] = {
        {"Settings/mainWindowIsVisible", 0},
        {"Settings/mailTool", "/usr/bin/mailx -s \"$subject\""},
        {"Settings/sendmailProgram", "/usr/local/bin/msmtp-sendmail"},
        {"Settings/homepage", "https://tracker.example.org/"},
        {"Settings/systray", 1},
        {"Settings/includeAttachments", 1},
        {"Settings/mailOwnChanges", 1},
        {"SendMailDialogHistory/to", 0},
        {"SendMailDialogHistory/from", 1},
        {"SendMailDialogHistory/extra", 1},
        {"SendMailDialogHistory/attach", 1},
        {"SendMailDialogHistory/addr", "qa@example.org; dev@example.org"},
        {"SendMailDialogHistory/comment", QVariant()}, // a comment is never kept
        {"SendMailDialogHistory/sendMethod", 1},
    };
    for (const auto& e : expected)
        EXPECT_EQ(store->value(e.key).toString(), e.value.toString()) << e.key;
}

TEST_F(LocalSettingsTest, EveryFieldSurvivesARoundTrip) {
    // Saves the changed fields and reads them into a fresh object. Only the comment fails to come
    // back, and the mail size comes back as the 8 the save wrote.
    LocalSettings saved = EveryFieldChanged();
    ASSERT_TRUE(Save(saved));

    LocalSettings loaded;
    EXPECT_TRUE(Load(loaded));
    EXPECT_TRUE(loaded.loaded);
    ExpectSamePlacement(loaded.placement, saved.placement);
    EXPECT_EQ(loaded.mainWindowIsVisible, 0);
    EXPECT_EQ(loaded.mail.size, 8);
    EXPECT_EQ(loaded.mail.method, MailMethod::SystemMail);
    EXPECT_EQ(loaded.mailTool, saved.mailTool);
    EXPECT_EQ(loaded.sendmailProgram, saved.sendmailProgram);
    EXPECT_EQ(loaded.homepage, "https://tracker.example.org/");
    EXPECT_TRUE(loaded.mailOwnChanges);
    EXPECT_TRUE(loaded.includeAttachments);
    EXPECT_EQ(loaded.hints, saved.hints);
    EXPECT_TRUE(loaded.systray);
    const SendDialogHistory& h = loaded.sendHistory;
    EXPECT_FALSE(h.to);
    EXPECT_TRUE(h.from);
    EXPECT_TRUE(h.extra);
    EXPECT_TRUE(h.attach);
    EXPECT_EQ(h.address, saved.sendHistory.address);
    EXPECT_EQ(h.comment, QString());
    EXPECT_EQ(h.sendMethod, MailMethod::ExternalTool);
}

// The choices of the send dialog and of the options are written when they are taken: a first
// start that ended before the window was placed finds them at the next start.
TEST_F(LocalSettingsTest, ChoicesWrittenAtOnceAreReadAfterAFirstStartThatEndedBadly) {
    LocalSettings taken;
    taken.sendHistory.from = true;
    taken.sendHistory.address = "qa@team";
    taken.mail.method = MailMethod::ExternalTool;
    taken.mailOwnChanges = true;
    // These two partial writes store no placement, so the following Load returns false. It still
    // fills in the send-dialog and option fields they wrote.
    SaveSendDialogHistory(taken, *Store());
    SaveWorkstationOptions(taken, *Store());

    LocalSettings loaded;
    EXPECT_FALSE(Load(loaded)) << "no window placement: a first start";
    EXPECT_TRUE(loaded.sendHistory.from);
    EXPECT_EQ(loaded.sendHistory.address, "qa@team");
    EXPECT_EQ(loaded.mail.method, MailMethod::ExternalTool);
    EXPECT_TRUE(loaded.mailOwnChanges);
}

// Somebody else's comment, kept by an earlier version, is neither offered nor kept.
TEST_F(LocalSettingsTest, AStoredCommentIsNeitherReadNorWrittenBack) {
    LocalSettings settings = EveryFieldChanged();
    ASSERT_TRUE(Save(settings));
    // A comment written straight into a complete store: Load leaves it out, and the next Save
    // removes the key instead of copying it forward.
    Put("SendMailDialogHistory/comment", "Bitte neu testen");
    LocalSettings loaded;
    EXPECT_TRUE(Load(loaded));
    EXPECT_EQ(loaded.sendHistory.comment, QString());
    ASSERT_TRUE(Save(loaded));
    EXPECT_FALSE(Store()->contains("SendMailDialogHistory/comment"));
}

TEST_F(LocalSettingsTest, AnEmptyHintListSurvivesARoundTrip) {
    // The store starts with one hint, so saving an empty list must overwrite it. The loaded object
    // is preset to another hint, so a load that skipped the key would show.
    Put("Settings/hints", Int32s({135}));
    LocalSettings settings;
    settings.placement = SomePlacement();
    ASSERT_TRUE(Save(settings));
    LocalSettings loaded;
    loaded.hints = {1000};
    Load(loaded);
    EXPECT_TRUE(loaded.hints.isEmpty());
}

TEST_F(LocalSettingsTest, FailedWriteThrowsTheSystemResult) {
    // A directory where the settings file should be: nothing can be written.
    QSettings unwritable(dir.path(), QSettings::IniFormat);
    LocalSettings settings;
    EXPECT_THROW(SaveLocalSettings(settings, unwritable), CBResult);
    // The failure is thrown as CBResult, and the trace names the save.
    EXPECT_EQ(TakeContextTrace(true).toStdString(), "saving the workstation settings\n ");
}

// ---- the database opened last ------------------------------------------------------------

// Written at once after an open, or at exit with the rest: either way the next start finds
// them, even in a store that holds nothing else (a run ended before it ever saved).
TEST_F(LocalSettingsTest, TheDatabaseOpenedLastAndItsUsersComeBack) {
    // Captureless lambdas convert to plain function pointers, so one loop tries both ways of
    // writing. The store is cleared each round, so each writer alone must produce the remembered
    // entries.
    const struct {
        const char* name;
        void (*write)(LocalSettings&, QSettings&);
    } writers[] = {
        {"at once", [](LocalSettings& s, QSettings& store) { SaveOpenedDatabase(s, store); }},
        {"at exit", [](LocalSettings& s, QSettings& store) { SaveLocalSettings(s, store); }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        Store()->clear();
        LocalSettings settings;
        // The later call becomes the last database. Its folder is the path without its file name:
        // "/srv/b/other.quil" gives "/srv/b".
        RememberOpenedDatabase(settings, "/srv/a/team.quil", "tom");
        RememberOpenedDatabase(settings, "/srv/b/other.quil", "anna");
        writer.write(settings, *Store());

        LocalSettings loaded;
        Load(loaded);
        EXPECT_EQ(loaded.lastDatabase, QStringLiteral("/srv/b/other.quil"));
        EXPECT_EQ(loaded.lastDatabaseFolder, QStringLiteral("/srv/b"));
        EXPECT_EQ(LastLoginFor(loaded, "/srv/a/team.quil"), QStringLiteral("tom"));
        EXPECT_EQ(LastLoginFor(loaded, "/srv/b/other.quil"), QStringLiteral("anna"));
        // A database never opened has no remembered login and gives an empty string.
        EXPECT_EQ(LastLoginFor(loaded, "/srv/c/third.quil"), QString());
    }
}

// A server address is remembered as shown, without the password typed into it, and the
// folder for choosing files stays where the last file was; the login is found again whether
// the address comes back with its password or without.
TEST_F(LocalSettingsTest, AServerAddressIsRememberedWithoutItsPassword) {
    // The password appears both in the user part and as a query parameter; the shown form has
    // neither, and no query at all.
    const QString withPassword = QStringLiteral("postgresql://anna:s3cret@db/team?password=s3cret");
    const QString shown = QStringLiteral("postgresql://anna@db/team");
    LocalSettings settings;
    RememberOpenedDatabase(settings, "/srv/a/team.quil", "tom");
    RememberOpenedDatabase(settings, withPassword, "anna");
    Save(settings);

    LocalSettings loaded;
    Load(loaded);
    EXPECT_EQ(loaded.lastDatabase, shown);
    // The folder stays at the earlier file's directory, since a server address has no folder of
    // its own.
    EXPECT_EQ(loaded.lastDatabaseFolder, QStringLiteral("/srv/a"));
    EXPECT_EQ(LastLoginFor(loaded, shown), QStringLiteral("anna"));
    EXPECT_EQ(LastLoginFor(loaded, withPassword), QStringLiteral("anna"));
    // Reading the raw file checks that the password text was written nowhere, under any key.
    QFile file(StorePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("s3cret"));
}

// This workstation's attachment folder of a server database is kept by the address as shown,
// found again with or without the password, and cleared by an empty folder.
TEST_F(LocalSettingsTest, AWorkstationsAttachmentFolderComesBackForItsDatabaseOnly) {
    const QString withPassword = QStringLiteral("postgresql://anna:s3cret@db/team");
    const QString shown = QStringLiteral("postgresql://anna@db/team");
    const QString other = QStringLiteral("postgresql://anna@db/other");
    LocalSettings settings;
    // A second call for the same database replaces the first folder. Setting an empty folder for
    // the other database removes its entry instead of storing an empty one.
    SetWorkstationAttachmentRoot(settings, withPassword, QStringLiteral("/mnt/old"));
    SetWorkstationAttachmentRoot(settings, withPassword, QStringLiteral("/mnt/team"));
    SetWorkstationAttachmentRoot(settings, other, QStringLiteral("/mnt/other"));
    SetWorkstationAttachmentRoot(settings, other, QString());
    Save(settings);

    LocalSettings loaded;
    Load(loaded);
    EXPECT_EQ(WorkstationAttachmentRoot(loaded, shown), QStringLiteral("/mnt/team"));
    EXPECT_EQ(WorkstationAttachmentRoot(loaded, withPassword), QStringLiteral("/mnt/team"));
    EXPECT_EQ(WorkstationAttachmentRoot(loaded, other), QString()) << "an empty folder removes it";
    // Only one folder remains: "/mnt/team", the folder set last for the first database. The other
    // database's entry was removed by the empty folder.
    EXPECT_EQ(loaded.attachmentRoots.size(), 1) << "one folder per database";
    QFile file(StorePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("s3cret"));
}

// An approval holds for one exact line of one tool of one database, whether written at once or
// at exit; a newer line takes the place of the one approved before.
TEST_F(LocalSettingsTest, AnApprovedToolLineComesBackForItsDatabaseAndToolOnly) {
    const QString withPassword = QStringLiteral("postgresql://anna:s3cret@db/team");
    const QString shown = QStringLiteral("postgresql://anna@db/team");
    const QString mailLine = QStringLiteral("mailer -to \"%to%\" \"%textfile%\"");
    const struct {
        const char* name;
        void (*write)(LocalSettings&, QSettings&);
    } writers[] = {
        {"at once", [](LocalSettings& s, QSettings& store) { SaveToolApprovals(s, store); }},
        {"at exit", [](LocalSettings& s, QSettings& store) { SaveLocalSettings(s, store); }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        Store()->clear();
        LocalSettings settings;
        // The second approval of the mail tool replaces the first. The zip approval is for a file
        // database, so it must not match the server database.
        ApproveToolLine(settings, withPassword, Tool::Mail, QStringLiteral("old line"));
        ApproveToolLine(settings, withPassword, Tool::Mail, mailLine);
        ApproveToolLine(settings, QStringLiteral("/srv/a/team.quil"), Tool::Zip,
                        QStringLiteral("zip -r \"%zipfile%\" \"%attachmentdir%\""));
        writer.write(settings, *Store());

        LocalSettings loaded;
        Load(loaded);
        EXPECT_TRUE(IsToolLineApproved(loaded, shown, Tool::Mail, mailLine));
        EXPECT_TRUE(IsToolLineApproved(loaded, withPassword, Tool::Mail, mailLine));
        EXPECT_FALSE(IsToolLineApproved(loaded, shown, Tool::Mail, QStringLiteral("old line")))
            << "a changed line asks again, also when changed back";
        EXPECT_FALSE(IsToolLineApproved(loaded, shown, Tool::Zip, mailLine)) << "another tool";
        EXPECT_FALSE(IsToolLineApproved(loaded, QStringLiteral("postgresql://anna@db/other"),
                                        Tool::Mail, mailLine))
            << "another database";
        // A trailing space makes a different line, so matching is by exact text.
        EXPECT_FALSE(IsToolLineApproved(loaded, shown, Tool::Mail, mailLine + " "))
            << "exactly the line";
        QFile file(StorePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("s3cret"));
    }
}

TEST_F(LocalSettingsTest, EachDatabaseKeepsOnlyItsLatestUserAndFewDatabasesAreKept) {
    LocalSettings settings;
    // A repeat for the same database moves it to the front with the newer user, so the two
    // databases give two entries, not three.
    RememberOpenedDatabase(settings, "/srv/a.quil", "tom");
    RememberOpenedDatabase(settings, "/srv/b.quil", "anna");
    RememberOpenedDatabase(settings, "/srv/a.quil", "carl");
    EXPECT_EQ(LastLoginFor(settings, "/srv/a.quil"), QStringLiteral("carl"));
    ASSERT_EQ(settings.lastLogins.size(), 2);
    EXPECT_EQ(settings.lastLogins.front().database, QStringLiteral("/srv/a.quil"))
        << "the latest first";

    // A user without a login name cannot be offered: the one before him is not offered either.
    RememberOpenedDatabase(settings, "/srv/a.quil", "");
    EXPECT_EQ(LastLoginFor(settings, "/srv/a.quil"), QString());

    // Forty more databases push the list past its limit. Only the twenty most recent remain, so
    // the early entries drop off and the last one added is still there.
    for (int i = 0; i < 40; ++i)
        RememberOpenedDatabase(settings, QStringLiteral("/srv/many/%1.quil").arg(i), "tom");
    EXPECT_EQ(settings.lastLogins.size(), 20);
    EXPECT_EQ(LastLoginFor(settings, "/srv/b.quil"), QString()) << "the oldest are forgotten";
    EXPECT_EQ(LastLoginFor(settings, "/srv/many/39.quil"), QStringLiteral("tom"));
}

// ---- "Remove local settings" ------------------------------------------------------------

TEST_F(LocalSettingsTest, RemoveAsksFirstAndNoKeepsEverything) {
    // Answering No must leave every key in place, must ask exactly once with the remove-settings
    // message as a yes/no question, and must leave saving on exit turned on.
    PutCompleteStore();
    const QStringList keysBefore = Store()->allKeys();
    prompt.AnswerMessage(answer::No);

    LocalSettings settings;
    EXPECT_FALSE(RemoveLocalSettings(settings, *Store()));

    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].text, MessageText(msg::RemoveLocalSettings));
    EXPECT_EQ(prompt.Log()[0].style, mb::YesNo | mb::IconQuestion);
    EXPECT_EQ(Store()->allKeys(), keysBefore);
    EXPECT_FALSE(settings.skipSettingsSaveOnExit);
}

TEST_F(LocalSettingsTest, RemoveClearsTheStoreAndKeepsItFromBeingWrittenBack) {
    PutCompleteStore();
    prompt.AnswerMessage(answer::Yes);
    LocalSettings settings = EveryFieldChanged();

    // Answering Yes empties the store and sets skipSettingsSaveOnExit. Without that flag, the save
    // at exit would write the settings straight back.
    EXPECT_TRUE(RemoveLocalSettings(settings, *Store()));
    EXPECT_TRUE(Store()->allKeys().isEmpty());
    EXPECT_TRUE(settings.skipSettingsSaveOnExit);
    EXPECT_TRUE(settings.systray) << "the settings in memory stay in effect";

    LocalSettings next;
    // A later start sees an empty store, so it starts from the defaults.
    EXPECT_FALSE(Load(next)) << "the next start begins with the defaults";
}

// Without a store to write to (the frame of a test, say) nothing is written or asked.
TEST_F(LocalSettingsTest, WithoutAStoreNothingIsWrittenOrRemoved) {
    PutCompleteStore();
    const QStringList keysBefore = Store()->allKeys();
    LocalSettings settings = EveryFieldChanged();
    // A default-constructed opener supplies no store. Both calls return false without asking and
    // without touching the existing keys.
    EXPECT_FALSE(SaveLocalSettings(settings, SettingsStoreOpener{}));
    EXPECT_FALSE(RemoveLocalSettings(settings, SettingsStoreOpener{}));
    EXPECT_TRUE(prompt.Log().empty());
    EXPECT_EQ(Store()->allKeys(), keysBefore);
    LocalSettings stored;
    ASSERT_TRUE(Load(stored));
    EXPECT_FALSE(stored.systray) << "the changed settings were not written";

    // The same settings with an opener that does return the store are written, which shows that
    // the first call did nothing only because no store was supplied.
    EXPECT_TRUE(SaveLocalSettings(settings, [this] { return Store(); }));
    ASSERT_TRUE(Load(stored));
    EXPECT_TRUE(stored.systray);
}

// ---- the main window's placement --------------------------------------------------------

// Closing takes the window's state and normal rectangle; the fields Qt has no word for stay as
// the last run left them.
TEST(WindowPlacementTest, CaptureTakesStateAndRectangleAndKeepsTheRest) {
    // Length is cleared to show that Capture sets it back to kSize. Capture stores right and
    // bottom as left plus width and top plus height: 5 + 100 = 105 and 6 + 50 = 56. NormalRect
    // turns these back into the same QRect.
    WindowPlacement placement = SomePlacement();
    placement.length = 0;
    placement.Capture(WindowPlacement::Minimized, QRect(5, 6, 100, 50));
    WindowPlacement expected = SomePlacement();
    expected.showCommand = WindowPlacement::Minimized;
    expected.left = 5;
    expected.top = 6;
    expected.right = 105;
    expected.bottom = 56;
    ExpectSamePlacement(placement, expected);
    EXPECT_EQ(placement.NormalRect(), QRect(5, 6, 100, 50));
}

TEST(WindowPlacementTest, OnlyALoadedPlacementIsApplied) {
    struct Case {
        const char* name;
        bool loaded;
        int length;
        bool applied;
    };
    // Only the first case yields a placement: one that is not loaded yet, or that has length 0, is
    // never applied.
    for (const Case& c : {Case{"loaded", true, WindowPlacement::kSize, true},
                          Case{"not loaded yet", false, WindowPlacement::kSize, false},
                          Case{"never stored", true, 0, false}}) {
        SCOPED_TRACE(c.name);
        LocalSettings settings;
        settings.loaded = c.loaded;
        settings.placement = SomePlacement();
        settings.placement.length = c.length;
        const std::optional<WindowPlacement> placement = StoredPlacement(settings);
        ASSERT_EQ(placement.has_value(), c.applied);
        if (placement)
            ExpectSamePlacement(*placement, SomePlacement());
    }
}

// ---- the hint dialog --------------------------------------------------------------------

TEST_F(LocalSettingsTest, SuppressedHintReturnsTheCallersResultWithoutAsking) {
    // Number turns a message id into the integer kept in hints. A hint in that list returns the
    // caller's default answer, whatever the last argument, and asks nothing.
    TheLocalSettings().hints = {Number(msg::ConfigureMailNow), Number(msg::NoZipToolNoAttachments)};
    EXPECT_EQ(ShowHint(msg::NoZipToolNoAttachments, mb::YesNo, answer::No, false), answer::No);
    EXPECT_EQ(ShowHint(msg::NoZipToolNoAttachments, mb::YesNo, answer::Yes, true), answer::Yes);
    EXPECT_TRUE(prompt.Log().empty());
}

// One button style and the labels and results the hint dialog must show for it. An empty second
// label means a single button.
struct ButtonCase {
    const char* name;
    friend void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }
    unsigned style;
    const char* first;
    int firstResult;
    const char* second; // empty: one button only
    int secondResult;
};

class HintButtonsTest : public LocalSettingsTest,
                        public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(HintButtonsTest, ButtonsFollowTheLowFourBitsOfTheStyle) {
    const ButtonCase& c = GetParam();
    // The queued answer presses the first button and leaves the box unchecked.
    prompt.AnswerHint({c.firstResult, false});
    // The default of -1 is not used, since the dialog is shown and its answer is returned. The
    // last argument becomes the box's initial checked state.
    EXPECT_EQ(ShowHint(msg::MailDisabledHere, c.style, -1, true), c.firstResult);

    const auto asked = prompt.Asks(ScriptedPrompt::Kind::Hint);
    ASSERT_EQ(asked.size(), 1u);
    const HintRequest& request = asked[0].hint;
    EXPECT_EQ(request.messageId, msg::MailDisabledHere);
    EXPECT_EQ(request.text, MessageText(msg::MailDisabledHere));
    EXPECT_TRUE(request.initiallyChecked);
    EXPECT_EQ(request.firstButton, c.first);
    EXPECT_EQ(request.firstResult, c.firstResult);
    EXPECT_EQ(request.secondButton, c.second);
    // For single-button styles the second result is not compared; an empty label tells them apart.
    if (*c.second) {
        EXPECT_EQ(request.secondResult, c.secondResult);
    }
    EXPECT_TRUE(TheLocalSettings().hints.isEmpty()) << "unchecked: the hint stays";
}

// Icon bits lie above the low four bits and leave the buttons unchanged. Styles with three
// buttons, or with Retry, are shown as OK and Cancel.
INSTANTIATE_TEST_SUITE_P(Styles, HintButtonsTest,
                         ::testing::Values(ButtonCase{"Ok", mb::Ok, "OK", answer::Ok, "", 0},
                                           ButtonCase{"OkWithIcon", mb::Ok | mb::IconInformation,
                                                      "OK", answer::Ok, "", 0},
                                           ButtonCase{"YesNo", mb::YesNo, "&Yes", answer::Yes,
                                                      "&No", answer::No},
                                           ButtonCase{"YesNoWithIcon", mb::YesNo | mb::IconQuestion,
                                                      "&Yes", answer::Yes, "&No", answer::No},
                                           ButtonCase{"OkCancel", mb::OkCancel, "OK", answer::Ok,
                                                      "Cancel", answer::Cancel},
                                           ButtonCase{"YesNoCancelGetsOkCancel", mb::YesNoCancel,
                                                      "OK", answer::Ok, "Cancel", answer::Cancel},
                                           ButtonCase{"RetryCancelGetsOkCancel", mb::RetryCancel,
                                                      "OK", answer::Ok, "Cancel", answer::Cancel}),
                         test::CaseName());

TEST_F(LocalSettingsTest, CheckedHintIsSuppressedFromThenOn) {
    // Escape ends the dialog with the second button; the check box still counts.
    prompt.AnswerHint({answer::No, true});
    EXPECT_EQ(ShowHint(msg::MailNotConfiguredNote, mb::YesNo, answer::Yes, false), answer::No);
    // The ticked box adds the message's number to hints, which suppresses the hint from then on.
    EXPECT_EQ(TheLocalSettings().hints, QList<int>{Number(msg::MailNotConfiguredNote)});

    // Now suppressed, the hint returns the caller's Yes, and the prompt still records only the
    // first question.
    EXPECT_EQ(ShowHint(msg::MailNotConfiguredNote, mb::YesNo, answer::Yes, false), answer::Yes);
    EXPECT_EQ(prompt.Asks(ScriptedPrompt::Kind::Hint).size(), 1u);
}

} // namespace
} // namespace quil
