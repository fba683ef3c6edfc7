/*
 * Tests the options sheet's values and the checks behind them. Free functions cover the mail
 * method offered for a stored one, the refresh-interval list, the shared-option checks, the
 * sendmail program, browsed tool lines and the attachment folder. Through a document opened as
 * Anna, LoadOptions fills an OptionsValues from the workstation settings, the user settings and
 * the SystemSettings row, and ApplyOptions writes it back to each store and rearms the frame's
 * timers and hotkey. OnEachEngine runs the document tests on both engines. The file-only fixture
 * covers a file's attachment folder and, when a test server is reachable, server databases made
 * per test. Checks report through a ScriptedPrompt whose answers are queued before the call.
 */
#include "document/OptionsValues.h"
#include "DocumentFixture.h"
#include "attachments/AttachmentFolder.h"
#include "base/Check.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "storage/AttachmentRoots.h"
#include "storage/MaintenanceFiles.h"
#include "storage/ServerConnection.h"
#include "support/EngineDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace quil::test {
namespace {

using Kind = ScriptedPrompt::Kind;

// A mail line with every required token and a named server, so it passes CheckSharedOptions
// unchanged. The cases remove or rename one part at a time.
const QString kMailTool = QStringLiteral(
    "\"/opt/mailer\" \"%textfile%\" -to \"%to%\" -server mail.team -f \"%from%\" -s \"%subject%\"");
// A ZIP line with both tokens the check requires. The file's last BrowsedToolTest runs the browsed
// default line, not this one.
const QString kZipTool = QStringLiteral("zip -r -j \"%zipfile%\" \"%attachmentdir%\"");

class OptionsValuesFixture : public DocumentFixture {
protected:
    std::unique_ptr<CDefectDoc> Open() { return OpenAs("anna", frame_, form_, header_); }
    // A server database of the test's own, with Anna and Tom.
    void AddUsersTo(const ServerDatabase& server) {
        // A fatal ASSERT in this helper returns only from the helper, not from the calling test.
        db::Session session;
        ASSERT_EQ(session.Open(server.Address()), hr::Ok);
        AddUsers(session);
    }

    FakeFrame frame_;
    FakeForm form_;
    FakeListHeader header_;
};
using OptionsValuesTest = test::OnEachEngine<OptionsValuesFixture>;
// What a file shows of its attachment folder, and a server's folder tested from a file
// fixture that makes its own server database.
using OptionsValuesFileTest = test::OnFileOnly<OptionsValuesFixture>;

// NotConfigured is offered as SystemMail, and the other three known values offer themselves. Any
// other value raises check::assertion_failed with a fixed text.
TEST(MailMethodTest, StoredMethodsOfferTheirButton) {
    struct Case {
        MailMethod stored;
        MailMethod offered;
    };
    for (const Case& c : {Case{MailMethod::NotConfigured, MailMethod::SystemMail},
                          Case{MailMethod::SystemMail, MailMethod::SystemMail},
                          Case{MailMethod::ExternalTool, MailMethod::ExternalTool},
                          Case{MailMethod::NoMail, MailMethod::NoMail}})
        EXPECT_EQ(OfferedMailMethod(c.stored), c.offered) << int(c.stored);
    for (int invalid : {2, 5, -1}) {
        try {
            OfferedMailMethod(MailMethod{invalid});
            ADD_FAILURE() << invalid << " was accepted";
        } catch (const check::assertion_failed& failure) {
            EXPECT_STREQ(failure.what(), "invalid mail method value");
        }
    }
}

// MinuteEntryIndex picks the last entry whose minutes do not exceed the stored value. For example,
// 45 lies between 30 and 60 and shows "30 minutes", and 719 shows "8 hours". 0 and negatives show
// "never", and anything from 720 up shows "12 hours".
TEST(MinuteEntriesTest, ReadAsTimeSpansAndShowTheLastNotGreaterThanTheStoredValue) {
    QStringList texts;
    for (const MinuteEntry& entry : MinuteEntries())
        texts << entry.text;
    EXPECT_EQ(texts, QStringList({"never", "1 minute", "5 minutes", "15 minutes", "30 minutes",
                                  "1 hour", "2 hours", "4 hours", "8 hours", "12 hours"}));
    const std::pair<int, QString> cases[] = {
        {0, "never"},       {-3, "never"},  {1, "1 minute"},  {4, "1 minute"},   {45, "30 minutes"},
        {59, "30 minutes"}, {60, "1 hour"}, {719, "8 hours"}, {720, "12 hours"}, {5000, "12 hours"},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(MinuteEntries()[std::size_t(MinuteEntryIndex(stored))].text, shown) << stored;
}

// CheckSharedOptions returns the field of the first failing check and shows that check's single
// message. A set that passes returns nullopt and shows nothing.
TEST(SharedOptionsCheckTest, RefusesTheFirstProblemWithItsMessageAndField) {
    const QString range180 = "Please enter an integer between 0 and 180.";
    const QString range20 = "Please enter an integer between 0 and 20.";
    const QString server = MessageText(msg::MailServerUnnamed);
    auto missing = [](const char* token) { return FormatMessage(msg::ToolTokenMissing, token); };
    struct Case {
        const char* name;
        std::function<void(SharedOptions&)> change;
        std::optional<SharedField> field;
        QString message;
    };
    const std::vector<Case> cases = {
        {"valid", [](SharedOptions&) {}, std::nullopt, {}},
        {"no tools at all",
         [](SharedOptions& o) {
             // Both tools empty passes: a tool line that is not set is not checked for tokens.
             o.sendmailTool.clear();
             o.compressionTool.clear();
         },
         std::nullopt,
         {}},
        {"the ranges' ends",
         [](SharedOptions& o) {
             // 180 days and 20 backups are the highest values accepted. One more gives the range
             // message.
             o.CompressEveryNDays = 180;
             o.BackupsToKeep = 20;
         },
         std::nullopt,
         {}},
        {"181 days", [](SharedOptions& o) { o.CompressEveryNDays = 181; },
         SharedField::CompressEveryNDays, range180},
        {"21 backups", [](SharedOptions& o) { o.BackupsToKeep = 21; }, SharedField::BackupsToKeep,
         range20},
        {"no %textfile%", [](SharedOptions& o) { o.sendmailTool.remove("%textfile%"); },
         SharedField::MailTool, missing("%textfile%")},
        {"%TO% in capitals, as it would never be replaced",
         [](SharedOptions& o) { o.sendmailTool.replace("%to%", "%TO%"); }, SharedField::MailTool,
         missing("%to%")},
        {"no %to% nor %textfile%: the first",
         [](SharedOptions& o) { o.sendmailTool = "mailer -x"; }, SharedField::MailTool,
         missing("%to%")},
        {"ZIP tool without %zipfile%",
         [](SharedOptions& o) { o.compressionTool.remove("%zipfile%"); }, SharedField::ZipTool,
         missing("%zipfile%")},
        {"the server placeholder",
         [](SharedOptions& o) { o.sendmailTool.replace("mail.team", "YOUR_SERVER_HERE"); },
         SharedField::MailTool, server},
        {"the placeholder after the ZIP tool's tokens",
         [](SharedOptions& o) {
             // With the server placeholder and a ZIP line lacking %attachmentdir%, the ZIP field
             // is reported. So the ZIP line's token checks run before the placeholder check, and
             // %to% is checked before %textfile%, as the "mailer -x" case shows.
             o.sendmailTool.replace("mail.team", "YOUR_SERVER_HERE");
             o.compressionTool = "zip";
         },
         SharedField::ZipTool, missing("%attachmentdir%")},
    };
    for (const Case& c : cases) {
        SharedOptions options;
        options.sendmailTool = kMailTool;
        options.compressionTool = kZipTool;
        c.change(options);
        ScriptedPrompt prompt;
        // Only a failing case queues an Ok. A valid case shows no message, so MessageTexts() stays
        // empty.
        if (c.field)
            prompt.AnswerMessage(answer::Ok);
        EXPECT_EQ(CheckSharedOptions(options, prompt), c.field) << c.name;
        EXPECT_EQ(prompt.MessageTexts(), c.field ? QStringList{c.message} : QStringList{})
            << c.name;
    }
}

TEST(SendmailProgramCheckTest, TheSystemMailNeedsAProgramThatRunsHere) {
    TestFolder folder;
    const QString program = folder.Path("sendmail");
    folder.WriteFile("sendmail", "#!/bin/sh\ncat > /dev/null\n");
    // The script gets owner read and execute, so it runs here. not-a-program is left without
    // setPermissions, and its expected error is EACCES.
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    folder.WriteFile("not-a-program", "#!/bin/sh\n");
    // The expected text embeds qt_error_string, the platform's description of the errno.
    auto refused = [](const QString& entered, int error) {
        return QStringLiteral("The mail program \"%1\" cannot be run: %2.\nEnter this computer's "
                              "sendmail program without arguments, such as /usr/sbin/sendmail; "
                              "Quillon adds \"-t -i\" itself.")
            .arg(entered, qt_error_string(error));
    };
    struct Case {
        const char* name;
        MailMethod method;
        QString program;
        QString message; // empty: accepted
    };
    const QString missing = folder.Path("no-such-sendmail");
    // Only SystemMail is checked. Its program must be runnable, found either by its own path or on
    // the search path. Arguments typed into the field make the whole text one name that does not
    // exist, hence ENOENT. ExternalTool and NoMail accept any entry.
    const std::vector<Case> cases = {
        {"a program with its path", MailMethod::SystemMail, program, {}},
        {"a program on the search path", MailMethod::SystemMail, "sh", {}},
        {"no such file", MailMethod::SystemMail, missing, refused(missing, ENOENT)},
        {"not on the search path", MailMethod::SystemMail, "no-such-sendmail",
         refused("no-such-sendmail", ENOENT)},
        {"nothing entered", MailMethod::SystemMail, "", refused("", ENOENT)},
        {"a file that may not be run", MailMethod::SystemMail, folder.Path("not-a-program"),
         refused(folder.Path("not-a-program"), EACCES)},
        {"a folder", MailMethod::SystemMail, folder.Path(""), refused(folder.Path(""), EISDIR)},
        {"the arguments written with it", MailMethod::SystemMail, program + " -t -i",
         refused(program + " -t -i", ENOENT)},
        {"the tool sends, not the program", MailMethod::ExternalTool, missing, {}},
        {"no mail is sent", MailMethod::NoMail, missing, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        if (!c.message.isEmpty())
            prompt.AnswerMessage(answer::Ok);
        EXPECT_EQ(CheckSendmailProgram(c.method, c.program, prompt), c.message.isEmpty());
        EXPECT_EQ(prompt.MessageTexts(),
                  c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    }
}

TEST(BrowsedToolTest, AMailToolCannotBeSavedUntilTheServerIsNamed) {
    ScriptedPrompt prompt;
    // The browsed program path contains a space and comes back quoted, followed by the full token
    // set and the server placeholder. The line cannot pass CheckSharedOptions until the
    // placeholder is replaced.
    const std::optional<QString> browsed =
        BrowsedToolCommandLine(Tool::Mail, "/opt/my mailer", prompt);
    ASSERT_TRUE(browsed);
    EXPECT_EQ(*browsed, "\"/opt/my mailer\" \"%textfile%\" -to \"%to%\" -server YOUR_SERVER_HERE "
                        "-f \"%from%\" -s \"%subject%\" -attach \"%attachments%\"");
    SharedOptions options;
    options.sendmailTool = *browsed;
    prompt.AnswerMessage(answer::Ok);
    EXPECT_EQ(CheckSharedOptions(options, prompt), SharedField::MailTool);
    EXPECT_EQ(prompt.MessageTexts(), QStringList{MessageText(msg::MailServerUnnamed)});

    // With a named server the line passes, and no answer needs to be queued.
    options.sendmailTool.replace("YOUR_SERVER_HERE", "mail.team");
    EXPECT_EQ(CheckSharedOptions(options, prompt), std::nullopt);
}

TEST(BrowsedToolTest, APathTooLongToKeepIsRefusedWithMessage187) {
    ScriptedPrompt prompt;
    // A path of exactly kMaxBrowsedPath characters is accepted. One character more is refused with
    // PathTooLong and no line.
    EXPECT_TRUE(BrowsedToolCommandLine(Tool::Zip, "/" + QString(kMaxBrowsedPath - 1, 'z'), prompt));
    prompt.AnswerMessage(answer::Ok);
    EXPECT_EQ(BrowsedToolCommandLine(Tool::Zip, "/" + QString(kMaxBrowsedPath, 'z'), prompt),
              std::nullopt);
    EXPECT_EQ(prompt.MessageTexts(), QStringList{MessageText(msg::PathTooLong)});
}

// The ZIP tool's default arguments, run as the sending runs a tool: split into the program and
// its arguments, each token replaced inside its argument, and no shell between.
TEST(BrowsedToolTest, TheZipToolsDefaultArgumentsPackTheFolderWithDebiansZip) {
    const QString zip = QStandardPaths::findExecutable("zip");
    const QString unzip = QStandardPaths::findExecutable("unzip");
    // Skips rather than fails where Info-ZIP is missing.
    if (zip.isEmpty() || unzip.isEmpty())
        GTEST_SKIP() << "Info-ZIP zip and unzip are not installed";
    TestFolder folder;
    const QString attachments = folder.Path("attachments of 7");
    ASSERT_TRUE(QDir().mkpath(attachments));
    for (const char* name : {"screen shot.png", "README", "log.txt"}) {
        QFile file(attachments + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }
    const QString zipFile = folder.Path("7.zip");
    ScriptedPrompt prompt;
    // Splits the browsed line as the sending does, then replaces the tokens inside each word. The
    // space in "attachments of 7" therefore stays within one argument.
    QStringList words = QProcess::splitCommand(*BrowsedToolCommandLine(Tool::Zip, zip, prompt));
    for (QString& word : words)
        word.replace("%attachmentdir%", attachments).replace("%zipfile%", zipFile);

    // A link someone put in the folder goes in as a link: the file it points to, outside the
    // attachments, is not mailed.
    const QString outside = folder.Path("private.key");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("secret");
    }
    ASSERT_TRUE(QFile::link(outside, attachments + "/notes"));

    QProcess process;
    process.start(words.takeFirst(), words);
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    // unzip -Z lists the archive's entries in zipinfo's format.
    process.start(unzip, {"-Z", zipFile});
    ASSERT_TRUE(process.waitForFinished());
    // zipinfo's lines: permissions first, the name last.
    QStringList packed;
    QString linkEntry;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        // Keeps only lines starting with '-' or 'l', the permission column of file and link
        // entries, and drops headers and totals.
        if (line.isEmpty() || !QStringLiteral("-l").contains(line[0]))
            continue;
        // Splits on runs of whitespace, and the name starts at the ninth field. section takes the
        // rest of the line from there, so "screen shot.png" stays whole.
        const QString name = line.section(QRegularExpression("\\s+"), 8);
        packed.append(name);
        if (name == "notes")
            linkEntry = line;
    }
    packed.sort();
    EXPECT_EQ(packed, QStringList({"README", "log.txt", "notes", "screen shot.png"}));
    // The browsed default arguments store the link itself, not the file outside the folder that it
    // points to.
    EXPECT_TRUE(linkEntry.startsWith('l')) << linkEntry.toStdString();
}

TEST_P(OptionsValuesTest, AStoredMailMethodWithoutAButtonKeepsTheSheetClosed) {
    auto document = Open();
    // 2 is not one of the offered methods. LoadOptions shows the check's message and returns
    // nullopt, and nothing is written back.
    TheLocalSettings().mail.method = MailMethod{2};
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_EQ(document->Settings().LoadOptions(), std::nullopt);
    EXPECT_EQ(prompt_.MessageTexts().last(), "invalid mail method value");
    EXPECT_EQ(TheLocalSettings().mail.method, MailMethod{2}) << "nothing is changed";
}

TEST_P(OptionsValuesTest, AStoredRefreshOf45MinutesShowsAndStays30) {
    auto document = Open();
    UserSettings user = document->Settings().User();
    // 45 is not a list entry. The sheet shows 30, OK stores 30, and the refresh timer is armed for
    // 30 minutes in milliseconds.
    user.AutoRefreshList = 45;
    // An AutoCloseDB of 0 leaves no close-connection timer after OK.
    user.AutoCloseDB = 0;
    document->Settings().ApplyUserSettings(user);

    const OptionsValues values = *document->Settings().LoadOptions();
    EXPECT_EQ(values.autoRefreshList, 30);
    EXPECT_EQ(values.autoCloseDB, 0);
    ASSERT_EQ(document->Settings().ApplyOptions(values, [](bool) {}).Value(), hr::Ok);
    EXPECT_EQ(document->Settings().User().AutoRefreshList, 30);
    EXPECT_EQ(frame_.timers.at(int(Countdown::RefreshList)), 30 * 60 * 1000);
    EXPECT_EQ(frame_.timers.count(int(Countdown::CloseConnection)), 0u) << "0 stops it";
}

TEST_P(OptionsValuesTest, OkAppliesEveryValueToItsStore) {
    auto document = Open();
    TheLocalSettings().mail.method = MailMethod::NotConfigured;
    OptionsValues values = *document->Settings().LoadOptions();
    // NotConfigured loads as SystemMail, and OK then stores SystemMail.
    EXPECT_EQ(values.mailMethod, MailMethod::SystemMail);
    values.includeAttachments = true;
    values.sendmailProgram = "/usr/local/bin/capture";
    values.hotkey = 0x341; // Ctrl+Alt+A
    values.systray = true;
    values.autoCloseDB = 15;
    values.autoRefreshList = 120;
    values.notifyOfChanges = false;
    values.shared.CompressEveryNDays = 30;
    values.shared.CompressGrowthFactor = 2; // "100%"
    values.shared.BackupsToKeep = 3;
    values.shared.email_template = "Defect %DEFECTID%";
    values.shared.sendmailTool = kMailTool;
    values.shared.compressionTool = kZipTool;

    // Records each call of the tray callback. OK turning the tray on calls it exactly once, with
    // true.
    std::vector<bool> tray;
    ASSERT_EQ(
        document->Settings().ApplyOptions(values, [&](bool on) { tray.push_back(on); }).Value(),
        hr::Ok);
    const LocalSettings& local = TheLocalSettings();
    EXPECT_EQ(local.mail.method, MailMethod::SystemMail);
    EXPECT_EQ(local.mail.size, MailRecord::kSize);
    EXPECT_TRUE(local.includeAttachments);
    EXPECT_EQ(local.sendmailProgram, "/usr/local/bin/capture");
    EXPECT_TRUE(local.systray);
    EXPECT_EQ(tray, std::vector<bool>{true});
    EXPECT_EQ(frame_.hotkey, 0x341);
    EXPECT_EQ(document->Settings().User().Hotkey, 0x341);
    EXPECT_EQ(document->Settings().User().AutoCloseDB, 15);
    EXPECT_EQ(document->Settings().User().AutoRefreshList, 120);
    EXPECT_EQ(document->Settings().User().NotifyOfChanges, 0);
    EXPECT_EQ(frame_.timers.at(int(Countdown::CloseConnection)), 15 * 60 * 1000);
    // The SystemSettings columns come back joined by '|', in the order selected.
    EXPECT_EQ(Query("SELECT CompressEveryNDays, CompressGrowthFactor, BackupsToKeep, "
                    "email_template, sendmailTool, compressionTool FROM SystemSettings"),
              QStringList({"30|2|3|Defect %DEFECTID%|" + kMailTool + "|" + kZipTool}));

    // Opened again, the sheet shows what was stored.
    EXPECT_EQ(document->Settings().LoadOptions(), values);
}

TEST_P(OptionsValuesTest, AfterARestartTheSheetShowsWhatOkStored) {
    OptionsValues values;
    {
        auto document = Open();
        values = *document->Settings().LoadOptions();
        values.mailMethod = MailMethod::NoMail;
        values.includeAttachments = true;
        values.sendmailProgram = "/usr/local/bin/capture";
        values.hotkey = 0x170; // Shift+F1
        values.systray = true;
        values.autoCloseDB = 60;
        values.autoRefreshList = 0;
        values.notifyOfChanges = false;
        values.shared.CompressEveryNDays = 0;
        values.shared.CompressGrowthFactor = 4;
        values.shared.BackupsToKeep = 20;
        values.shared.compressionTool = kZipTool;
        ASSERT_EQ(document->Settings().ApplyOptions(values, [](bool) {}).Value(), hr::Ok);
        // The user's settings when the document closes, the workstation's at the end.
        ASSERT_TRUE(document->ConfirmClose());
        ASSERT_TRUE(SaveLocalSettings(TheLocalSettings(), *Store()));
    }
    // The file is small against its last compaction: the open does not suggest one.
    Execute("UPDATE SystemSettings SET SizeAfterLastCompress = 1000000000");
    // Empties the in-memory workstation settings and reloads them from the store, as a new start
    // would.
    TheLocalSettings() = LocalSettings{};
    ASSERT_TRUE(LoadLocalSettings(TheLocalSettings(), *Store()));
    FakeFrame frame;
    FakeForm form;
    FakeListHeader header;
    // A second document with its own fakes stands for the restarted program.
    auto restarted = OpenAs("anna", frame, form, header);
    EXPECT_EQ(restarted->Settings().LoadOptions(), values);
}

// The OK of the sheet approves on this workstation the tool lines typed here; a line another
// member stored and this user only looked at is not approved by it.
TEST_P(OptionsValuesTest, OkApprovesTheToolLinesTypedHereAndNoOther) {
    // Starts with no approvals, so only what this OK approves is found afterwards.
    TheLocalSettings().approvedToolLines.clear();
    const QString theirs = QStringLiteral("/bin/sh -c \"id > /tmp/owned\" %to% %textfile%");
    // Another member's mail line, stored straight into SystemSettings. It is loaded into the sheet
    // and passed back unchanged, so OK must not approve it.
    Execute(QStringLiteral("UPDATE SystemSettings SET sendmailTool = '%1', compressionTool = ''")
                .arg(theirs));
    auto document = Open();
    OptionsValues values = *document->Settings().LoadOptions();
    ASSERT_EQ(values.shared.sendmailTool, theirs);
    // Only the ZIP line is typed on this sheet.
    values.shared.compressionTool = kZipTool;
    ASSERT_EQ(document->Settings().ApplyOptions(values, [](bool) {}).Value(), hr::Ok);

    // Approvals are looked up by database path, tool and exact line.
    const QString database = document->DatabasePath();
    EXPECT_TRUE(IsToolLineApproved(TheLocalSettings(), database, Tool::Zip, kZipTool));
    EXPECT_FALSE(IsToolLineApproved(TheLocalSettings(), database, Tool::Mail, theirs));
    // Cleared so that later tests do not find this approval.
    TheLocalSettings().approvedToolLines.clear();
}

TEST_P(OptionsValuesTest, AnotherWorkstationsCompactionRecordAndEditsBeforeOpeningSurvive) {
    auto document = Open();
    // Another workstation compacts and changes the template after this one opened the file.
    Execute("UPDATE SystemSettings SET DateOfLastCompress = 46000.25, "
            "SizeAfterLastCompress = 123456, email_template = 'theirs'");
    OptionsValues values = *document->Settings().LoadOptions();
    EXPECT_EQ(values.shared.email_template, "theirs") << "read anew when the sheet opens";
    values.shared.BackupsToKeep = 9;
    // ... and compacts once more while the sheet is open.
    Execute("UPDATE SystemSettings SET DateOfLastCompress = 46001.5, SizeAfterLastCompress = 99");

    // OK writes BackupsToKeep but keeps the compaction columns as they now stand in the row, not
    // as they were when the sheet loaded. The document's Shared() takes them too.
    ASSERT_EQ(document->Settings().ApplyOptions(values, [](bool) {}).Value(), hr::Ok);
    EXPECT_EQ(Query("SELECT DateOfLastCompress, SizeAfterLastCompress, BackupsToKeep, "
                    "email_template FROM SystemSettings"),
              QStringList({"46001.5|99|9|theirs"}));
    EXPECT_EQ(document->Settings().Shared().DateOfLastCompress, 46001.5);
}

// What OK took is on the disk at once: a program that ends badly does not lose it.
TEST_P(OptionsValuesTest, OkWritesTheWorkstationsSettingsAtOnce) {
    setup_.openSettingsStore = [this] { return Store(); };
    auto document = Open();
    OptionsValues values = *document->Settings().LoadOptions();
    EXPECT_FALSE(values.mailOwnChanges);
    values.mailMethod = MailMethod::ExternalTool;
    values.includeAttachments = true;
    values.mailOwnChanges = true;
    values.sendmailProgram = "/usr/local/bin/capture";
    values.systray = true;
    ASSERT_EQ(document->Settings().ApplyOptions(values, [](bool) {}).Value(), hr::Ok);

    // Read as the next start reads them, also after a first start that ended badly.
    LocalSettings stored;
    // LoadLocalSettings returns false because no window placement was stored, yet it still fills
    // the mail fields that OK wrote.
    EXPECT_FALSE(LoadLocalSettings(stored, *Store())) << "no window placement yet";
    EXPECT_EQ(stored.mail.method, MailMethod::ExternalTool);
    EXPECT_TRUE(stored.includeAttachments);
    EXPECT_TRUE(stored.mailOwnChanges);
    EXPECT_EQ(stored.sendmailProgram, "/usr/local/bin/capture");
    EXPECT_TRUE(stored.systray);
    EXPECT_EQ(document->Settings().LoadOptions(), values) << "shown again as taken";
}

// Runs every OptionsValuesTest once for each engine from BothEngines, with the suite names taken
// from EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, OptionsValuesTest, test::BothEngines(), test::EngineName);

TEST_F(OptionsValuesFileTest, AFileShowsItsFolderBesideItAndKeepsNoneAsASetting) {
    auto document = Open();
    // A file keeps its attachments beside it in team.attach. The sheet shows that folder as
    // fileAttachmentRoot and leaves the shared root empty.
    OptionsValues values = *document->Settings().LoadOptions();
    EXPECT_FALSE(values.serverDatabase);
    EXPECT_EQ(values.fileAttachmentRoot, folder_.Path(QStringLiteral("team.attach")));
    EXPECT_EQ(values.shared.attachmentRoot, QString());

    // Whatever a page might hand over, a file's folder stays beside it.
    values.shared.attachmentRoot = folder_.Path(QString());
    values.workstationAttachmentRoot = folder_.Path(QString());
    ASSERT_EQ(document->Settings().ApplyOptions(values, [](bool) {}).Value(), hr::Ok);
    // No workstation root is kept, and the root in force for path_ is still team.attach.
    EXPECT_TRUE(TheLocalSettings().attachmentRoots.isEmpty());
    EXPECT_EQ(AttachmentRootPath(path_), folder_.Path(QStringLiteral("team.attach")));
}

TEST(AttachmentFolderCheckTest, AnEnteredFolderMustExistHereWithItsFullPath) {
    test::TestFolder folder;
    const QString existing = folder.Path(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(existing));
    const QString missing = folder.Path(QStringLiteral("gone"));
    folder.WriteFile(QStringLiteral("file.txt"), "x");
    struct Case {
        const char* name;
        QString entered;
        QString before;
        bool passes;
    };
    // An empty entry passes. A changed entry must be the absolute path of an existing folder. An
    // entry equal to the one before passes even when it is missing here.
    const Case cases[] = {
        {"none", "", existing, true},
        {"an existing folder", existing, "", true},
        {"a missing folder", missing, "", false},
        {"a relative name, even of a folder that exists", "share", "", false},
        {"a file is no folder", folder.Path(QStringLiteral("file.txt")), "", false},
        {"unchanged, though missing here: another workstation's share", missing, missing, true},
    };
    for (const Case& c : cases) {
        ScriptedPrompt prompt;
        if (!c.passes)
            prompt.AnswerMessage(answer::Ok);
        EXPECT_EQ(CheckAttachmentFolder(c.entered, c.before, prompt), c.passes) << c.name;
        EXPECT_EQ(prompt.MessageTexts().size(), c.passes ? 0 : 1) << c.name;
        // A refused entry's message names the text that was entered.
        if (!c.passes && !prompt.MessageTexts().isEmpty()) {
            EXPECT_TRUE(prompt.MessageTexts().front().contains(c.entered)) << c.name;
        }
    }
}

// The rights the server guide gives: a member of the users' role reads the shared options and
// may not change them, so the sheet shows them read-only and OK writes none of them; a member
// of the administrators' role changes them.
TEST_F(OptionsValuesFileTest, OnAServerOnlyTheAdministratorsChangeTheSharedOptions) {
    if (!test::ServerDatabase::Available())
        GTEST_SKIP() << "no test server: run the tests through tools/test.sh";
    test::ServerDatabase server;
    AddUsersTo(server);
    // Roles are created once per server. The duplicate_object error from an earlier run is
    // swallowed, so the statement can be repeated.
    test::ServerDatabase::OnServer(
        "DO $$ BEGIN CREATE ROLE quillon_test_users NOLOGIN; "
        "CREATE ROLE quillon_test_admins NOLOGIN IN ROLE quillon_test_users; "
        "CREATE ROLE quillon_test_member LOGIN IN ROLE quillon_test_users; "
        "CREATE ROLE quillon_test_admin LOGIN IN ROLE quillon_test_admins; "
        "EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    {
        db::ServerConnection owner;
        ASSERT_EQ(owner.Open(server.Address(), db::ServerConnection::Presence::None), hr::Ok);
        // The users' role may read and write every table, except that on versiontable,
        // defectlistquery and systemsettings it keeps only reading. Only the administrators' role
        // may update systemsettings.
        const QString grants =
            "GRANT CONNECT ON DATABASE \"" + server.Name() +
            "\" TO quillon_test_users;"
            "REVOKE ALL ON SCHEMA public FROM PUBLIC;"
            "GRANT USAGE ON SCHEMA public TO quillon_test_users;"
            "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public "
            "  TO quillon_test_users;"
            "REVOKE INSERT, UPDATE, DELETE ON versiontable, defectlistquery, systemsettings "
            "  FROM quillon_test_users;"
            "GRANT UPDATE ON systemsettings TO quillon_test_admins;"
            "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO quillon_test_users;"
            "REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;"
            "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO quillon_test_users;";
        ASSERT_EQ(owner.ExecuteScript(grants.toUtf8()), hr::Ok);
    }
    const struct {
        const char* role;
        bool editable;
    } cases[] = {{"quillon_test_member", false}, {"quillon_test_admin", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        // Connects as the case's login role, on the host named by QUILLON_TEST_PGHOST.
        const QString address = QStringLiteral("postgresql:///%1?host=%2&user=%3")
                                    .arg(server.Name(), qEnvironmentVariable("QUILLON_TEST_PGHOST"),
                                         QString::fromLatin1(c.role));
        auto document = OpenAt(address, QStringLiteral("anna"), frame_, form_, header_);
        ASSERT_TRUE(document->User().IsLoggedIn());
        OptionsValues values = *document->Settings().LoadOptions();
        // sharedEditable tells the sheet whether the shared fields may be changed by this login.
        EXPECT_EQ(values.sharedEditable, c.editable);
        // A tool line that differs per role. ApplyOptions returns Ok for the member too, but the
        // member's line is neither stored in Shared() nor approved.
        values.shared.sendmailTool = QStringLiteral("mailer \"%textfile%\" %to% ") + c.role;
        ASSERT_EQ(document->Settings().ApplyOptions(values, [](bool) {}).Value(), hr::Ok);
        EXPECT_EQ(document->Settings().Shared().sendmailTool == values.shared.sendmailTool,
                  c.editable);
        EXPECT_EQ(
            IsToolLineApproved(TheLocalSettings(), address, Tool::Mail, values.shared.sendmailTool),
            c.editable);
        document.reset();
    }
    // Cleared so that the admin's approved line does not reach later tests.
    TheLocalSettings().approvedToolLines.clear();
}

// On a server database the folder is a setting: this workstation's comes before the
// database's, and the defects' folders follow at once; a document that opens the database
// finds the folder again.
TEST_F(OptionsValuesFileTest, OnAServerTheWorkstationsFolderComesBeforeTheDatabases) {
    if (!test::ServerDatabase::Available())
        GTEST_SKIP() << "no test server: run the tests through tools/test.sh";
    test::ServerDatabase server;
    AddUsersTo(server);
    const QString address = server.Address();
    // Clears this address's attachment root when the test ends, also after a failed ASSERT, so
    // later tests find none.
    const struct Forget {
        QString address;
        ~Forget() { SetServerAttachmentRoot(address, QString()); }
    } forget{address};
    const QString shared = folder_.Path(QStringLiteral("share"));
    const QString own = folder_.Path(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(own));

    auto document = OpenAt(address, QStringLiteral("anna"), frame_, form_, header_);
    ASSERT_TRUE(document->User().IsLoggedIn());
    OptionsValues values = *document->Settings().LoadOptions();
    EXPECT_TRUE(values.serverDatabase);
    EXPECT_EQ(values.fileAttachmentRoot, QString());
    EXPECT_EQ(AttachmentRootPath(address), QString()) << "a new server database has none";

    struct Step {
        const char* name;
        QString database;
        QString workstation;
        QString inForce;
    };
    // A non-empty workstation folder wins over the database's. With neither, no root is in force.
    // Each step is applied in turn to the same document.
    const Step steps[] = {
        {"the database's alone", shared, "", shared},
        {"the workstation's before the database's", shared, own, own},
        {"the workstation's alone", "", own, own},
        {"neither", "", "", ""},
        {"the database's again", shared, "", shared},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        values.shared.attachmentRoot = step.database;
        values.workstationAttachmentRoot = step.workstation;
        ASSERT_EQ(document->Settings().ApplyOptions(values, [](bool) {}).Value(), hr::Ok);
        EXPECT_EQ(AttachmentRootPath(address), step.inForce);
        if (step.inForce.isEmpty()) {
            // With no root, DefectAttachmentFolder throws. Otherwise defect 7's folder is the root
            // followed by the id padded to ten digits.
            EXPECT_ANY_THROW(DefectAttachmentFolder(address, 7, true));
        } else {
            EXPECT_EQ(DefectAttachmentFolder(address, 7, true),
                      step.inForce + QStringLiteral("/0000000007"));
        }
        EXPECT_EQ(document->Settings().LoadOptions(), values) << "stored as applied";
    }

    // Another start of the program: the folder is found when the database opens.
    document.reset();
    // Forgets the root held for this address, so the reopen must find it again. The last step
    // stored the database's folder, and that is what the new open reads back.
    SetServerAttachmentRoot(address, QString());
    FakeFrame frame;
    FakeForm form;
    FakeListHeader header;
    auto reopened = OpenAt(address, QStringLiteral("anna"), frame, form, header);
    EXPECT_EQ(AttachmentRootPath(address), shared);
}

} // namespace
} // namespace quil::test
