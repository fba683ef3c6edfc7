/*
 * Tests SendNotification end to end, with small shell scripts in a temporary folder standing in
 * for sendmail, the mail tool and the ZIP tool. The fixture builds a MailEnvironment from its
 * members, so a test changes a member such as sendmailTool_, folderExists_ or causedBy_ before the
 * call; its callbacks record which tool lines were put up for approval and count reports of a
 * missing mail tool. The scripts write what they received into the tools folder and the tests read
 * it back: argument lists, copies of the files named, and standard input parsed as a MIME message.
 * ScriptedPrompt supplies queued answers and records each message, and PrivateFiles shows which
 * temporary files were left behind.
 */
#include "workflow_mail/MailDelivery.h"

#include "MailSamples.h"
#include "ParsedMail.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "support/ScriptedPrompt.h"
#include "support/TempFolder.h"
#include "workflow_mail/MailTransport.h"
#include "workflow_mail/ProcessRunner.h"
#include "workflow_mail/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace quil {
namespace {

using test::FileContent;
using test::ScriptedPrompt;

// The mail text starts with the defect number and subject on lines of their own, then the
// description, so tests can check its start.
const QString kTemplate =
    QStringLiteral("Defect: %DEFECTID%\r\nSubject: %SUBJECT%\r\n%DESCRIPTION%");

// Records the messages handed to it and answers as told.
class RecordingTransport : public MailTransport {
public:
    // Keeps a copy of every message and returns the preset result; tests that send by tool expect
    // it to stay empty.
    TransportResult Send(const MailMessage& message) override {
        sent.push_back(message);
        return result;
    }
    std::vector<MailMessage> sent;
    TransportResult result;
};

class MailDeliveryTest : public ::testing::Test {
protected:
    MailDeliveryTest() {
        // Saves XDG_RUNTIME_DIR and removes it for the test; the destructor puts it back only if
        // it held a non-empty value.
        runtimeDir_ = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        // One file, crash.log, in the attachment folder; the folder callback returns this path for
        // any defect id.
        attachments_ = tools_.filePath("attachments/0000000007");
        QDir().mkpath(attachments_);
        QFile file(attachments_ + "/crash.log");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("stack trace\n");
    }
    ~MailDeliveryTest() override {
        if (!runtimeDir_.isEmpty())
            qputenv("XDG_RUNTIME_DIR", runtimeDir_);
    }

    // A shell script in the tools folder; "$OUT" in the body is that folder.
    QString Script(const QString& name, const QString& body) {
        const QString path = tools_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // OUT is set in single quotes so the tools folder path reaches the script as one word.
        file.write(("#!/bin/sh\nOUT='" + tools_.path() + "'\n" + body + "\n").toUtf8());
        file.close();
        // Owner-only permissions including execute, so the runner can start the script directly.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Records every argument (NUL-ended) and a copy of each argument that names a file.
    QString CaptureTool(int exitCode) {
        // Arguments are written NUL-ended so one holding spaces or quotes reads back whole; each
        // argument naming a file is copied to copy- plus its extension, e.g. copy-txt for the mail
        // text, before the script exits with exitCode.
        return Script(
            "tool",
            "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$OUT/argv\"\n"
            "for a in \"$@\"; do [ -f \"$a\" ] && cat \"$a\" > \"$OUT/copy-${a##*.}\"; done\n"
            "echo 'tool says hi'\nexit " +
                QString::number(exitCode));
    }
    QStringList CapturedArguments() const {
        QByteArray all = FileContent(tools_.filePath("argv"));
        // Drops the final NUL so the split gives no empty last word: "a\0b\0" becomes a and b.
        all.chop(1);
        QStringList words;
        for (const QByteArray& word : all.split('\0'))
            words.append(QString::fromUtf8(word));
        return words;
    }

    MailEnvironment Environment(MailTransport& transport, MailMethod method) {
        // Fields are positional and follow MailEnvironment's order. The approval callback records
        // each tool with its line and answers toolsApproved_; the folder callback gives an empty
        // string when folderExists_ is false; the last one counts reports of a missing mail tool.
        return MailEnvironment{lists_,
                               method,
                               kTemplate,
                               sendmailTool_,
                               compressionTool_,
                               [this](Tool tool, const QString& line) {
                                   askedTools_.push_back({tool, line});
                                   return toolsApproved_;
                               },
                               [this](qint32) { return folderExists_ ? attachments_ : QString(); },
                               runner_,
                               transport,
                               slice_,
                               QStringLiteral("https://tracker.example.org/"),
                               causedBy_,
                               false,
                               [this] { ++noMailToolReports_; }};
    }
    // Sends by the system mail to a sendmail that keeps what it reads; the mail as read back.
    std::optional<test::ParsedMail> SentBySystemMail(const MailRequest& request) {
        // This sendmail stores its standard input, so the message the system mail produced can be
        // parsed.
        const QString sendmail = Script("sendmail", "cat > \"$OUT/stdin\"");
        SendmailTransport transport(sendmail, runner_, kToolWaitSlice);
        EXPECT_TRUE(
            SendNotification(record_, Environment(transport, MailMethod::SystemMail), request));
        return test::ParseMail(FileContent(tools_.filePath("stdin")));
    }
    // Lists files left in the private temporary folder; a successful send is expected to leave
    // none.
    QStringList PrivateFiles() const { return QDir(PrivateTempFolder()).entryList(QDir::Files); }

    test::ScopedTempFolder temp_;
    QTemporaryDir tools_;
    ScriptedPrompt prompt_;
    LookupLists lists_ = test::MailLists();
    DefectRecord record_ = test::MailRecord();
    QtProcessRunner runner_;
    RecordingTransport recording_;
    QString attachments_;
    bool folderExists_ = true;
    // Empty unless a test sets it: sending by tool then reports the missing tool.
    QString sendmailTool_;
    QString compressionTool_ = QStringLiteral("zip -q -r -j \"%zipfile%\" \"%attachmentdir%\"");
    // How long each wait for a tool lasts before the user is asked; one test makes it 100 so a
    // hanging tool is asked about quickly.
    int slice_ = kToolWaitSlice;
    QByteArray runtimeDir_;
    // The tool lines the workstation was asked to run, and its answer.
    std::vector<std::pair<Tool, QString>> askedTools_;
    bool toolsApproved_ = true;
    // Who saved: the author, unless a test says otherwise.
    qint32 causedBy_ = 1001;
    int noMailToolReports_ = 0;
};

TEST_F(MailDeliveryTest, SystemMailHandsAMimeMessageToTheSendmailProgram) {
    // Stops here if the temporary folder for the test could not be set up, since PrivateFiles
    // reads it below.
    ASSERT_TRUE(temp_.IsInEffect());
    // Writes each argument on its own line to argv and keeps standard input.
    const QString sendmail =
        Script("sendmail", "printf '%s\\n' \"$@\" > \"$OUT/argv\"\ncat > \"$OUT/stdin\"");
    record_.Subject = QStringLiteral("Absturz – Größe ✓");
    SendmailTransport transport(sendmail, runner_, kToolWaitSlice);
    MailRequest request;
    request.includeAttachments = true;
    // Semicolons, commas and an empty piece: three addresses must arrive in To.
    request.recipients = "a@x; b@x,,c@x";

    EXPECT_TRUE(SendNotification(record_, Environment(transport, MailMethod::SystemMail), request));

    // Only -t and -i: the recipients come from the message headers, not from the command line.
    EXPECT_EQ(FileContent(tools_.filePath("argv")), "-t\n-i\n");
    const QByteArray captured = FileContent(tools_.filePath("stdin"));
    // Subject, names and text are encoded: the message itself is plain ASCII.
    EXPECT_TRUE(std::all_of(captured.begin(), captured.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    const std::optional<test::ParsedMail> mail = test::ParseMail(captured);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->fromName, QStringLiteral("Jörg Øster"));
    EXPECT_EQ(mail->fromAddress, "joerg@team");
    EXPECT_EQ(mail->to, QStringList({"a@x", "b@x", "c@x"}));
    EXPECT_EQ(mail->subject, QStringLiteral("[Quillon] 7:open 'Absturz – Größe ✓'"));
    EXPECT_TRUE(mail->textType.contains("charset=utf-8", Qt::CaseInsensitive))
        << mail->textType.toStdString();
    EXPECT_TRUE(mail->body.startsWith(
        QStringLiteral("Defect: 7\nSubject: Absturz – Größe ✓\nline one\nline two\n\n---")))
        << mail->body.toStdString();
    // The template's CRLF line ends become plain LF in the decoded body.
    EXPECT_FALSE(mail->body.contains('\r'));
    EXPECT_TRUE(mail->hasDate);
    EXPECT_TRUE(mail->hasMessageId);
    EXPECT_EQ(mail->replyTo, QString()) << "the author sent it: replies reach him anyway";
    // The files themselves, not a ZIP that a tool would have to make.
    ASSERT_EQ(mail->attachments.size(), 1u);
    EXPECT_EQ(mail->attachments[0].type, "text/x-log");
    EXPECT_EQ(mail->attachments[0].name, "crash.log");
    EXPECT_EQ(mail->attachments[0].content, "stack trace\n");
    // The files go in straight from the folder, so no temporary files remain and no question was
    // asked.
    EXPECT_EQ(PrivateFiles(), QStringList());
    EXPECT_TRUE(prompt_.Log().empty());
}

// With no folder the message is a single text part and goes to the addressee's address, since no
// recipients were given.
TEST_F(MailDeliveryTest, SystemMailWithoutAttachmentFolderIsOneTextPart) {
    folderExists_ = false;
    MailRequest request;
    request.includeAttachments = true;
    const std::optional<test::ParsedMail> mail = SentBySystemMail(request);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->to, QStringList({"tom@team"}));
    EXPECT_TRUE(mail->attachments.empty());
    EXPECT_FALSE(mail->body.isEmpty());
}

TEST_F(MailDeliveryTest, FailedHandOffIsNeverCountedAsSent) {
    struct Case {
        QString program;
        QString message;
    };
    const QString nonExecutable = tools_.filePath("plain-file");
    ASSERT_TRUE(WritePrivateFile(nonExecutable, "#!/bin/sh\n"));
    // Three ways the hand-off fails: no program, a file without execute permission, and a program
    // that exits with a non-zero code; each makes the send return false with one message.
    const std::vector<Case> cases = {
        {tools_.filePath("no-such-sendmail"), "Unable to load mail system support."},
        {nonExecutable, "Unable to load mail system support."},
        {Script("failing-sendmail", "cat > /dev/null\nexit 75"),
         "Send Mail failed to send message.\nerror code 75"},
    };
    for (const Case& c : cases) {
        // A prompt made here receives this case's messages, so each case starts with an empty
        // record.
        ScriptedPrompt prompt;
        prompt.AnswerMessage(answer::Ok);
        SendmailTransport transport(c.program, runner_, kToolWaitSlice);
        EXPECT_FALSE(SendNotification(record_, Environment(transport, MailMethod::SystemMail), {}))
            << c.program.toStdString();
        EXPECT_EQ(prompt.MessageTexts(), QStringList{c.message});
    }
}

TEST_F(MailDeliveryTest, ToolGetsEachTokenAsOneArgumentAndNothingRunsFromTheSubject) {
    const QString owned = tools_.filePath("owned");
    // The subject closes the quote and adds a shell command; if any shell ran the tool line, the
    // file named by owned would exist afterwards.
    record_.Subject = "x\" ; touch " + owned + " ; \"";
    record_.Description = QStringLiteral("first\r\nsecond ✓");
    // Quoted tokens become one argument each, the recipients joined with commas; the trailing %to%
    // is outside quotes and reaches the tool unchanged.
    sendmailTool_ = "\"" + CaptureTool(0) +
                    "\" \"%textfile%\" -to \"%to%\" -f \"%from%\" -s \"%subject%\" %to%";
    MailRequest request;
    request.recipients = "a@x; b@x,,c@x";

    EXPECT_TRUE(
        SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), request));

    // TempFileBase(7) is the stem of the defect's temporary files; the mail text is its .txt file.
    const QString base = TempFileBase(7);
    EXPECT_EQ(CapturedArguments(),
              QStringList({base + ".txt", "-to", "a@x,b@x,c@x", "-f", "joerg@team", "-s",
                           "[Quillon] 7:open '" + record_.Subject + "'", "%to%"}));
    EXPECT_FALSE(QFile::exists(owned));
    const QByteArray text = FileContent(tools_.filePath("copy-txt"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Defect: 7\r\nSubject: x").toUtf8()))
        << text.constData();
    EXPECT_TRUE(text.contains(QStringLiteral("first\r\nsecond ✓\r\n\r\n---").toUtf8()));
    // The description's own CRLF is not doubled: every LF in the file belongs to a CRLF.
    EXPECT_FALSE(text.contains("\r\r"));
    EXPECT_EQ(text.count("\n"), text.count("\r\n"));
    // Success: mail text, command record and output are gone, and nothing was shown.
    EXPECT_EQ(PrivateFiles(), QStringList());
    EXPECT_TRUE(prompt_.Log().empty());
    EXPECT_TRUE(recording_.sent.empty());
}

TEST_F(MailDeliveryTest, AttachmentsTokenDecidesAboutZipAndPlaceholder) {
    struct Case {
        std::string name;
        QString arguments;
        std::optional<QStringList> folder; // its entries ("/" ends a folder); none: no folder
        bool zipRuns;
        QString attachmentEnd;      // how the tool's second argument ends; empty: no such argument
        QByteArray attachmentStart; // how the file it names starts
    };
    const QString zipMarker = tools_.filePath("zip-ran");
    const QString both = "\"%textfile%\" \"%attachments%\"";
    // Without %attachments% nothing is zipped and no placeholder is made; with it, a folder
    // holding any file gives a .zip, while no folder, an empty one or one of empty folders gives
    // the -empty.txt placeholder.
    const std::vector<Case> cases = {
        {"no_token_no_zip_no_placeholder", "\"%textfile%\"", QStringList{"crash.log"}, false, "",
         ""},
        {"no_folder_gives_the_placeholder", both, std::nullopt, false, "-empty.txt",
         "no attachments"},
        // zip finds nothing to pack in these and fails: they count as no attachments.
        {"empty_folder_gives_the_placeholder", both, QStringList{}, false, "-empty.txt",
         "no attachments"},
        {"folder_of_empty_folders_gives_the_placeholder", both, QStringList{"old/", "old/new/"},
         false, "-empty.txt", "no attachments"},
        {"folder_gives_the_zip", both, QStringList{"crash.log"}, true, ".zip", "PK"},
        {"file_in_a_subfolder_gives_the_zip", both, QStringList{"logs/", "logs/crash.log"}, true,
         ".zip", "PK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case removes the marker and rebuilds the folder from scratch, so nothing carries
        // over from the case before.
        QFile::remove(zipMarker);
        ASSERT_TRUE(QDir(attachments_).removeRecursively());
        folderExists_ = c.folder.has_value();
        if (folderExists_) {
            ASSERT_TRUE(QDir().mkpath(attachments_));
            for (const QString& entry : *c.folder) {
                const QString path = attachments_ + "/" + entry;
                ASSERT_TRUE(entry.endsWith('/') ? QDir().mkpath(path)
                                                : WritePrivateFile(path, "stack trace\n"));
            }
        }
        // The wrapper touches zip-ran before handing over to zip, so the marker shows whether it
        // was started.
        compressionTool_ = "\"" + Script("zip-tool", "touch \"$OUT/zip-ran\"\nexec zip \"$@\"") +
                           "\" -q -r -j \"%zipfile%\" \"%attachmentdir%\"";
        sendmailTool_ = "\"" + CaptureTool(0) + "\" " + c.arguments;
        MailRequest request;
        request.includeAttachments = true;
        EXPECT_TRUE(
            SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), request));
        EXPECT_EQ(QFile::exists(zipMarker), c.zipRuns);
        const QStringList arguments = CapturedArguments();
        // With no attachment token the tool receives only the text file.
        if (c.attachmentEnd.isEmpty()) {
            EXPECT_EQ(arguments, QStringList{TempFileBase(7) + ".txt"});
        } else {
            ASSERT_EQ(arguments.size(), 2);
            EXPECT_EQ(arguments[1], TempFileBase(7) + c.attachmentEnd);
            // The tool copied what it was given ("copy-" and the extension).
            const QString copy = c.attachmentEnd == ".zip" ? "copy-zip" : "copy-txt";
            EXPECT_TRUE(FileContent(tools_.filePath(copy)).startsWith(c.attachmentStart));
        }
        EXPECT_EQ(PrivateFiles(), QStringList());
    }
    EXPECT_TRUE(prompt_.Log().empty());
}

TEST_F(MailDeliveryTest, FailingToolKeepsItsFilesAndShowsItsOutput) {
    // Exit code 3 makes the send fail.
    sendmailTool_ = "\"" + CaptureTool(3) + "\" \"%textfile%\" \"%attachments%\"";
    folderExists_ = false;
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), {}));

    EXPECT_EQ(prompt_.MessageTexts(),
              QStringList{FormatMessage(msg::ExternalToolFailed, "Mail", 3)});
    // The output file holds the command line, a CRLF blank line and what the tool printed; it is
    // shown to the user as a text file.
    const QString output = TempFileBase(1) + ".output.txt";
    const auto shown = prompt_.Asks(ScriptedPrompt::Kind::TextFile);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, output);
    const QByteArray written = FileContent(output);
    EXPECT_TRUE(written.endsWith("\r\n\r\ntool says hi\n")) << written.constData();
    EXPECT_TRUE(written.startsWith(tools_.filePath("tool").toUtf8() + " "));
    // The mail text and the placeholder stay for the user; the command record goes.
    EXPECT_TRUE(QFile::exists(TempFileBase(7) + ".txt"));
    EXPECT_TRUE(QFile::exists(TempFileBase(7) + "-empty.txt"));
    EXPECT_FALSE(QFile::exists(TempFileBase(0) + ".command.txt"));

    // The next mail for the defect writes over the kept files, and removes them on success.
    sendmailTool_ = "\"" + CaptureTool(0) + "\" \"%textfile%\" \"%attachments%\"";
    // The same stem is used again: the rerun writes over the kept files, and success removes all
    // of them.
    EXPECT_TRUE(SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), {}));
    EXPECT_EQ(PrivateFiles(), QStringList());
}

TEST_F(MailDeliveryTest, ToolNeverRunsWithoutItsTextFile) {
    // A folder in the text file's place: the mail's text cannot be written there.
    const QString textFile = TempFileBase(7) + ".txt";
    ASSERT_TRUE(QDir().mkpath(textFile));
    sendmailTool_ = "\"" + CaptureTool(0) + "\" \"%textfile%\" -to \"%to%\"";
    prompt_.AnswerMessage(answer::Ok);

    // The text cannot be written, so the send fails before the tool starts and the message carries
    // the system's text for EISDIR.
    EXPECT_FALSE(SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), {}));

    EXPECT_FALSE(QFile::exists(tools_.filePath("argv"))) << "the tool was started";
    EXPECT_EQ(prompt_.MessageTexts(),
              QStringList{QStringLiteral("The text of the mail cannot be written to \"%1\": %2.\n"
                                         "The mail was not sent.")
                              .arg(textFile, qt_error_string(EISDIR))});
}

// An address from the shared database that the tool would read as an option stops the mail
// before the tool starts; a tool that does start never sees the database server's credentials.
TEST_F(MailDeliveryTest, TheToolGetsNoOptionFromTheDatabaseAndNoCredentials) {
    // The unquoted %to% becomes an argument of its own, where a recipient starting with dashes
    // would read as an option.
    sendmailTool_ = "\"" + CaptureTool(0) + "\" \"%textfile%\" %to%";
    MailRequest request;
    request.recipients = "--config=/tmp/evil";
    prompt_.AnswerMessage(answer::Ok); // why the tool was not started
    prompt_.AnswerMessage(answer::Ok); // the mail failed
    EXPECT_FALSE(
        SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), request));
    EXPECT_FALSE(QFile::exists(tools_.filePath("argv"))) << "the tool was started";
    ASSERT_EQ(prompt_.MessageTexts().size(), 2);
    // The first message quotes the refused address.
    EXPECT_TRUE(prompt_.MessageTexts()[0].contains("\"--config=/tmp/evil\""))
        << prompt_.MessageTexts()[0].toStdString();

    // Set only around the second send; they are removed again even when an expectation above
    // fails, since EXPECT does not return.
    qputenv("PGPASSWORD", "secret");
    qputenv("PGSERVICEFILE", "/tmp/services");
    sendmailTool_ = "\"" + Script("env", "env > \"$OUT/environment\"") + "\" \"%textfile%\"";
    EXPECT_TRUE(SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), {}));
    qunsetenv("PGPASSWORD");
    qunsetenv("PGSERVICEFILE");
    const QByteArray environment = FileContent(tools_.filePath("environment"));
    EXPECT_TRUE(environment.contains("PATH=")) << "the rest of the environment stays";
    EXPECT_FALSE(environment.contains("PGPASSWORD"));
    EXPECT_FALSE(environment.contains("PGSERVICEFILE"));
}

TEST_F(MailDeliveryTest, MissingToolProgramReportsTheSystemErrorNumber) {
    sendmailTool_ = "\"" + tools_.filePath("no such tool") + "\" \"%textfile%\"";
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), {}));
    EXPECT_EQ(prompt_.MessageTexts(),
              QStringList{FormatMessage(msg::ExternalToolFailed, "Mail", ENOENT)});
    // The output file ends with the system error number written with eight digits, here ENOENT.
    const QByteArray written = FileContent(TempFileBase(1) + ".output.txt");
    EXPECT_TRUE(written.endsWith("\r\n\r\nCreateProcess returned 00000002\r\n"))
        << written.constData();
}

TEST_F(MailDeliveryTest, ToolThatNeverEndsIsCancelledWithCode99) {
    sendmailTool_ = "\"" + Script("hanging", "exec sleep 60") + "\" \"%textfile%\"";
    slice_ = 100;
    // Answers in order: Retry keeps waiting for another slice, Cancel stops the tool so the send
    // fails with code 99, and Ok closes the failure message.
    prompt_.AnswerMessage(answer::Retry);
    prompt_.AnswerMessage(answer::Cancel);
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_FALSE(SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), {}));
    const QString longRun = MessageText(msg::ToolRunsLong);
    EXPECT_EQ(prompt_.MessageTexts(),
              QStringList({longRun, longRun, FormatMessage(msg::ExternalToolFailed, "Mail", 99)}));
    EXPECT_EQ(prompt_.Asks(ScriptedPrompt::Kind::TextFile).size(), 1u);
    // The long-run question offers Retry and Cancel.
    EXPECT_EQ(prompt_.Log()[0].style & mb::ButtonMask, mb::RetryCancel);
}

TEST_F(MailDeliveryTest, ZipProblemsLetTheMailGoWithoutAttachment) {
    sendmailTool_ = "\"" + CaptureTool(0) + "\" \"%attachments%\"";
    MailRequest request;
    request.includeAttachments = true;

    // No ZIP tool at all: a hint explains, and the mail still goes with the placeholder.
    compressionTool_.clear();
    prompt_.AnswerHint({answer::Ok, false});
    EXPECT_TRUE(
        SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), request));
    ASSERT_EQ(prompt_.Asks(ScriptedPrompt::Kind::Hint).size(), 1u);
    EXPECT_EQ(prompt_.Asks(ScriptedPrompt::Kind::Hint)[0].hint.messageId,
              msg::NoZipToolNoAttachments);
    EXPECT_EQ(CapturedArguments(), QStringList{TempFileBase(7) + "-empty.txt"});

    // A ZIP tool that exits with 12 shows its failure but still lets the mail go with the
    // placeholder.
    compressionTool_ = "\"" + Script("bad-zip", "exit 12") + "\" \"%zipfile%\"";
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_TRUE(
        SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), request));
    EXPECT_EQ(prompt_.MessageTexts(),
              QStringList{FormatMessage(msg::ExternalToolFailed, "ZIP", 12)});
    EXPECT_EQ(CapturedArguments(), QStringList{TempFileBase(7) + "-empty.txt"});
}

TEST_F(MailDeliveryTest, MethodsThatSendNothingCountAsDone) {
    for (const MailMethod method : {MailMethod::NotConfigured, MailMethod::NoMail}) {
        ScriptedPrompt prompt;
        prompt.AnswerHint({answer::Ok, false});
        // Both methods send nothing and return true, and the hint says mail is disabled here.
        EXPECT_TRUE(SendNotification(record_, Environment(recording_, method), {}));
        ASSERT_EQ(prompt.Asks(ScriptedPrompt::Kind::Hint).size(), 1u);
        EXPECT_EQ(prompt.Asks(ScriptedPrompt::Kind::Hint)[0].hint.messageId, msg::MailDisabledHere);
    }
    // The request's method wins over the workstation's.
    MailRequest other;
    other.method = MailMethod{2};
    // No hint this time: prompt_ stays empty, as checked at the end.
    EXPECT_TRUE(SendNotification(record_, Environment(recording_, MailMethod::NoMail), other));
    // An addressee without an address: nobody to tell, no question.
    record_.ToID = 1003;
    // 1003 is the sample addressee without an address: the send succeeds with nothing handed to
    // the transport.
    EXPECT_TRUE(SendNotification(record_, Environment(recording_, MailMethod::SystemMail), {}));
    EXPECT_TRUE(recording_.sent.empty());
    EXPECT_TRUE(prompt_.Log().empty());
}

TEST_F(MailDeliveryTest, EveryToolLineTheMailWouldRunIsApprovedBeforeAnythingRuns) {
    struct Case {
        std::string name;
        MailMethod method;
        QString mailArguments;
        bool includeAttachments;
        std::vector<Tool> asked;
    };
    const QString both = "\"%textfile%\" \"%attachments%\"";
    // asked lists the tool lines a send puts up for approval, in order; system mail attaches files
    // without a tool and asks nothing.
    const std::vector<Case> cases = {
        {"system_mail_without_attachments_runs_no_tool", MailMethod::SystemMail, "", false, {}},
        {"system_mail_attaches_the_files_without_a_tool", MailMethod::SystemMail, "", true, {}},
        {"tool_without_the_attachments_token",
         MailMethod::ExternalTool,
         "\"%textfile%\"",
         true,
         {Tool::Mail}},
        {"tool_with_attachments", MailMethod::ExternalTool, both, true, {Tool::Mail, Tool::Zip}},
        {"tool_without_attachments_wanted", MailMethod::ExternalTool, both, false, {Tool::Mail}},
    };
    const QString zipMarker = tools_.filePath("zip-ran");
    compressionTool_ = "\"" + Script("zip-tool", "touch \"$OUT/zip-ran\"\nexec zip \"$@\"") +
                       "\" -q -r -j \"%zipfile%\" \"%attachmentdir%\"";
    for (const Case& c : cases) {
        // Each case runs refused and then approved, with the marker, argv, the approval record and
        // the sent list cleared first.
        for (const bool approved : {false, true}) {
            SCOPED_TRACE(c.name + (approved ? " approved" : " refused"));
            QFile::remove(zipMarker);
            QFile::remove(tools_.filePath("argv"));
            askedTools_.clear();
            recording_.sent.clear();
            toolsApproved_ = approved;
            sendmailTool_ = "\"" + CaptureTool(0) + "\" " + c.mailArguments;
            MailRequest request;
            request.includeAttachments = c.includeAttachments;
            const bool sent = SendNotification(record_, Environment(recording_, c.method), request);

            std::vector<Tool> asked;
            for (const auto& [tool, line] : askedTools_) {
                asked.push_back(tool);
                // The line put up for approval is the configured line as it stands, before any
                // token is filled in.
                EXPECT_EQ(line, tool == Tool::Mail ? sendmailTool_ : compressionTool_);
            }
            // A refusal stops at the first line refused.
            const std::vector<Tool> expected =
                approved || c.asked.empty() ? c.asked : std::vector<Tool>{c.asked.front()};
            EXPECT_EQ(asked, expected);
            const bool goes = approved || c.asked.empty();
            EXPECT_EQ(sent, goes);
            // Either way counts as sent: the recording transport for system mail, the argv file
            // for the tool.
            const bool mailed = !recording_.sent.empty() || QFile::exists(tools_.filePath("argv"));
            EXPECT_EQ(mailed, goes) << "a refused line sends nothing at all";
            if (!goes) {
                EXPECT_FALSE(QFile::exists(zipMarker));
            }
        }
    }
    EXPECT_EQ(PrivateFiles(), QStringList());
}

TEST_F(MailDeliveryTest, MissingMailToolIsReported) {
    // sendmailTool_ is left empty: the send fails and is reported once through the environment's
    // callback.
    EXPECT_FALSE(SendNotification(record_, Environment(recording_, MailMethod::ExternalTool), {}));
    EXPECT_EQ(noMailToolReports_, 1);
    EXPECT_TRUE(prompt_.Log().empty()) << "the environment decides how to say it";
}

// Several files, one in a subfolder, each a part of its own with its type; a ZIP tool that
// is set up is not run for the system mail.
TEST_F(MailDeliveryTest, SystemMailAttachesEachFileAsItIs) {
    // An image in a subfolder next to crash.log; both must arrive as parts of their own, crash.log
    // first.
    ASSERT_TRUE(QDir().mkpath(attachments_ + "/shots"));
    ASSERT_TRUE(WritePrivateFile(attachments_ + "/shots/screen.png",
                                 QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(16, '\0')));
    compressionTool_ = "\"" + Script("zip-tool", "touch \"$OUT/zip-ran\"") + "\" \"%zipfile%\"";
    MailRequest request;
    request.includeAttachments = true;
    const std::optional<test::ParsedMail> mail = SentBySystemMail(request);
    ASSERT_TRUE(mail);
    QStringList parts;
    for (const auto& attachment : mail->attachments)
        parts << attachment.name + " " + attachment.type;
    EXPECT_EQ(parts, QStringList({"crash.log text/x-log", "screen.png image/png"}));
    EXPECT_FALSE(QFile::exists(tools_.filePath("zip-ran")));
    EXPECT_TRUE(askedTools_.empty());
}

// The user who caused the mail sends it; the author, when someone else, gets the replies.
TEST_F(MailDeliveryTest, SenderIsWhoCausedTheMailAndTheAuthorGetsTheReplies) {
    const struct {
        const char* name;
        qint32 causedBy;
        QString from;
        QString replyTo;
    } cases[] = {
        {"the author himself", 1001, "joerg@team", ""},
        {"somebody else", 1002, "tom@team", "joerg@team"},
        {"nobody known: the mail system names the account", 0, "", "joerg@team"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        causedBy_ = c.causedBy;
        MailRequest request;
        // Explicit recipients, so only the sender and the reply address vary between cases.
        request.recipients = "qa@team";
        const std::optional<test::ParsedMail> mail = SentBySystemMail(request);
        ASSERT_TRUE(mail);
        EXPECT_EQ(mail->fromAddress, c.from);
        EXPECT_EQ(mail->replyTo, c.replyTo);
    }
}

TEST(MimeMessageTest, TextSubjectAndNamesReadBackAsComposed) {
    struct Case {
        std::string name;
        QString text; // body, subject and names are made of it
    };
    const std::vector<Case> cases = {
        {"ascii", QStringLiteral("Size: large")},
        // Every letter fits Latin-1: the text must not be sent in one charset and named in
        // another.
        {"german", QStringLiteral("Größe: Übergröße, Ärger mit ß")},
        {"beyond_latin1", QStringLiteral("Größe ✓ – Ωmega")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailMessage message;
        message.from = {"Von " + c.text, "from@team"};
        message.to = {{"An " + c.text, "to@team"}};
        message.subject = "[Quillon] 7:open '" + c.text + "'";
        // A long line as well, which the transfer encoding has to break and join again.
        message.body = c.text + "\n\n" + c.text.repeated(8) + "\nend\n";
        // Built with the current time and "team", then parsed back: body, subject and both names
        // must match what went in.
        const QByteArray mime = BuildMimeMessage(message, QDateTime::currentDateTime(), "team");
        const std::optional<test::ParsedMail> mail = test::ParseMail(mime);
        ASSERT_TRUE(mail);
        EXPECT_EQ(mail->body, message.body) << mime.constData();
        EXPECT_EQ(mail->subject, message.subject) << mime.constData();
        EXPECT_EQ(mail->fromName, message.from.name) << mime.constData();
        EXPECT_EQ(mail->toNames, QStringList{message.to[0].name}) << mime.constData();
    }
}

TEST(CheckMailConfiguration, RemindsOnlyAnUnconfiguredWorkstation) {
    struct Case {
        MailMethod method;
        int answerGiven;
        bool optionsOpened;
        std::vector<MessageId> hints;
    };
    // Only NotConfigured asks; Yes opens the options at once, No opens nothing and is followed by
    // a note hint.
    const std::vector<Case> cases = {
        {MailMethod::NotConfigured, answer::Yes, true, {msg::ConfigureMailNow}},
        {MailMethod::NotConfigured,
         answer::No,
         false,
         {msg::ConfigureMailNow, msg::MailNotConfiguredNote}},
        {MailMethod::SystemMail, 0, false, {}},
        {MailMethod::NoMail, 0, false, {}},
    };
    for (const Case& c : cases) {
        ScriptedPrompt prompt;
        // Answers are queued only for the hints a case expects; the second is the Ok for the note.
        if (!c.hints.empty())
            prompt.AnswerHint({c.answerGiven, false});
        if (c.hints.size() > 1)
            prompt.AnswerHint({answer::Ok, false});
        bool opened = false;
        CheckMailConfiguration(c.method, [&opened] { opened = true; });
        EXPECT_EQ(opened, c.optionsOpened);
        std::vector<MessageId> asked;
        for (const auto& hint : prompt.Asks(ScriptedPrompt::Kind::Hint))
            asked.push_back(hint.hint.messageId);
        EXPECT_EQ(asked, c.hints);
    }
}

TEST(TempFileBaseTest, NamesTheDefectAndTheProcessInThePrivateFolder) {
    test::ScopedTempFolder temp;
    // The stem lies in the private folder and starts with the defect's id; what follows QL is not
    // checked.
    EXPECT_TRUE(TempFileBase(17).startsWith(PrivateTempFolder() + "/id_17_QL"));
}

} // namespace
} // namespace quil
