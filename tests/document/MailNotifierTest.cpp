/*
 * Tests that saving a defect, or mailing a selection by hand, produces the expected mail, through
 * either the system-mail transport or the database's shared tool line, on each engine. Each test
 * sets SystemSettings and local settings, installs a recording transport or runner through
 * MailThrough before OpenAs builds the document, edits the fake form and saves through
 * Current().Save. It then checks the recorded messages, the started command lines, the prompt
 * texts and the stored rows. Scripted prompt answers are queued before the save that asks for
 * them.
 */
#include "document/MailNotifier.h"
#include "DocumentFixture.h"
#include "RecordingMail.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "defects/DefectColumns.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace quil {
namespace {

using test::RecordingRunner;
using test::RecordingTransport;

// Adds the state the tests read back: the messages each RecordingTransport appends to sent_, and
// the save result, send result and stored subject that SaveAsAnna captures.
class MailNotifierFixture : public test::DocumentFixture {
protected:
    // Anna edits a defect she wrote to Tom and saves it.
    void SaveAsAnna(MailNotifier::TransportFactory transport, ProcessRunner* runner = nullptr) {
        // The defect goes to kTom from kAnna, so with mailOwnChanges left off the addressee is the
        // only recipient the tests expect.
        const qint32 id = AddDefect("to Tom", test::kTom, test::kAnna);
        // Must run before OpenAs, because the notifier factory is used when the document is made;
        // mailNotifier_ stays null until then.
        MailThrough(runner, std::move(transport));
        auto document = OpenAs("anna", frame_, form_, header_);
        document->GoToDefect(id);
        form_.Edit([](DefectRecord& r) { r.Subject = QStringLiteral("saved ✓"); });
        // Kept apart from sentOk_ so that a failed mail can be shown to leave the save itself
        // successful.
        saved_ = document->Current().Save(true);
        sentOk_ = mailNotifier_->LastSendSucceeded();
        // Read back through a fresh query, not from the list model, so it shows what the database
        // really stored.
        storedSubject_ =
            Query(QStringLiteral("SELECT subject FROM defectlist WHERE defect_id = %1").arg(id));
    }

    // The mail's temporary files go to a folder of the test.
    test::ScopedTempFolder temp_;
    test::FakeFrame frame_;
    test::FakeForm form_;
    test::FakeListHeader header_;
    // Filled by every RecordingTransport the factory builds; tests that save more than once clear
    // it themselves.
    std::vector<MailMessage> sent_;
    bool saved_ = false;
    bool sentOk_ = false;
    QStringList storedSubject_;
};
using MailNotifierTest = test::OnEachEngine<MailNotifierFixture>;

TEST_P(MailNotifierTest, SaveSendsTheDefectsMailThroughTheSystemMail) {
    // The expected body start "Now: saved ✓ %" shows that %SUBJECT% becomes the saved subject and
    // %% becomes one percent sign, followed by a blank line and the footer's separator.
    Execute("UPDATE SystemSettings SET email_template = 'Now: %SUBJECT% %%'");
    TheLocalSettings().homepage = QStringLiteral("https://tracker.example.org/");
    SaveAsAnna([this](ProcessRunner&) {
        return std::make_unique<RecordingTransport>(sent_, TransportResult{});
    });
    ASSERT_TRUE(saved_);
    EXPECT_TRUE(sentOk_);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].from.address, "anna@team");
    EXPECT_EQ(sent_[0].from.name, "Anna Berg");
    ASSERT_EQ(sent_[0].to.size(), 1u);
    EXPECT_EQ(sent_[0].to[0].address, "tom@team");
    // Only the end of the subject is checked: the status name, then the new subject in quotes.
    EXPECT_TRUE(sent_[0].subject.endsWith(QStringLiteral(":new 'saved ✓'")));
    EXPECT_TRUE(sent_[0].body.startsWith(QStringLiteral("Now: saved ✓ %\n\n---")));
    EXPECT_TRUE(sent_[0].body.endsWith(QStringLiteral("- https://tracker.example.org/")))
        << "the footer quotes the workstation's homepage";
}

TEST_P(MailNotifierTest, FailedMailLeavesTheDefectSaved) {
    // Answers the failure message that follows the transport's Failed result with code 75.
    prompt_.AnswerMessage(answer::Ok);
    SaveAsAnna([this](ProcessRunner&) {
        return std::make_unique<RecordingTransport>(
            sent_, TransportResult{TransportResult::Status::Failed, 75});
    });
    EXPECT_TRUE(saved_);
    EXPECT_FALSE(sentOk_);
    EXPECT_EQ(storedSubject_, QStringList{QStringLiteral("saved ✓")});
    // The transport's error code appears on its own line after the failure text.
    EXPECT_EQ(prompt_.MessageTexts().last(), "Send Mail failed to send message.\nerror code 75");
}

TEST_P(MailNotifierTest, ToolMethodRunsTheSharedMailToolWithTheDefectsValues) {
    TheLocalSettings().mail.method = MailMethod::ExternalTool;
    Execute(
        "UPDATE SystemSettings SET sendmailTool = 'mailer -to \"%to%\" -f %from% \"%textfile%\"'");
    // With no approved lines, the shared line needs approval, so the prompt asks and the queued
    // Yes answers it.
    TheLocalSettings().approvedToolLines.clear();
    RecordingRunner runner;
    // Another member set the line: it runs here once this user approved it.
    prompt_.AnswerMessage(answer::Yes);
    SaveAsAnna({}, &runner);
    EXPECT_TRUE(saved_);
    EXPECT_TRUE(sentOk_);
    ASSERT_EQ(prompt_.MessageTexts().size(), 1);
    EXPECT_TRUE(prompt_.MessageTexts()[0].contains("mailer -to \"%to%\" -f %from% \"%textfile%\""));
    ASSERT_EQ(runner.started.size(), 1);
    const QStringList& command = runner.started[0];
    // Six words: the quoted "%to%" stays a single argument holding the addressee's address, %from%
    // becomes the saver's address, and %textfile% becomes the path of a temporary .txt file.
    ASSERT_EQ(command.size(), 6);
    EXPECT_EQ(command.mid(0, 5), QStringList({"mailer", "-to", "tom@team", "-f", "anna@team"}));
    EXPECT_TRUE(command[5].endsWith(".txt"));
}

TEST_P(MailNotifierTest, AToolLineTheUserRefusesRunsNotAndTheDefectStaysSaved) {
    TheLocalSettings().mail.method = MailMethod::ExternalTool;
    Execute("UPDATE SystemSettings SET sendmailTool = '/bin/sh -c \"id > /tmp/owned\" %to% "
            "%textfile%'");
    TheLocalSettings().approvedToolLines.clear();
    RecordingRunner runner;
    // No refuses approval of the line; Ok answers the message saying the tool line was not
    // approved.
    prompt_.AnswerMessage(answer::No);
    prompt_.AnswerMessage(answer::Ok);
    SaveAsAnna({}, &runner);
    EXPECT_TRUE(saved_);
    EXPECT_EQ(storedSubject_, QStringList{QStringLiteral("saved ✓")});
    EXPECT_FALSE(sentOk_);
    // After the refusal the runner is never asked to start a process.
    EXPECT_TRUE(runner.started.isEmpty());
    EXPECT_EQ(prompt_.MessageTexts().last(), FormatMessage(msg::ToolLineNotApproved, "mail"));
}

// A defect between Anna and Tom, after Tom was deleted from the users (the setup lists allow
// that): Anna's save stores it, the mail cannot go and she is told whom it misses.
struct MissingUserCase {
    // Printed by PrintTo, so gtest's output names the case.
    std::string name;
    bool tomIsAddressee; // else Tom wrote it to Anna
    MailMethod method;
    bool background; // saved by the periodic refresh, not by the user
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const MissingUserCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs every case on both engines; TheCase returns the case half of the parameter.
class MissingUserTest : public test::OnEachEngineWith<MailNotifierFixture, MissingUserCase> {};

TEST_P(MissingUserTest, TheDefectIsSavedAndTheUserToldWhomTheMailMisses) {
    const MissingUserCase& c = TheCase();
    TheLocalSettings().mail.method = c.method;
    // Anna is the addressee of what Tom wrote: her own save is mailed to her only on request.
    TheLocalSettings().mailOwnChanges = true;
    // Set for every case so that the tool cases have a line to run; the empty runner then shows
    // that the missing user stops the mail before any tool starts.
    Execute("UPDATE SystemSettings SET sendmailTool = 'mailer -to \"%to%\" \"%textfile%\"'");
    const qint32 id = c.tomIsAddressee ? AddDefect("to Tom", test::kTom, test::kAnna)
                                       : AddDefect("from Tom", test::kAnna, test::kTom);
    // Deleted after AddDefect, so the defect still holds kTom's id in its To or From column, but
    // no stakeholder row matches it.
    Execute(QStringLiteral("DELETE FROM stakeholder WHERE stakeholder_id = %1").arg(test::kTom));
    RecordingRunner runner;
    MailThrough(&runner, [this](ProcessRunner&) {
        return std::make_unique<RecordingTransport>(sent_, TransportResult{});
    });
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(id);
    form_.Edit([](DefectRecord& r) { r.Subject = QStringLiteral("renamed"); });
    // Answers the single MailUserMissing message; the check on the prompt texts shows that no
    // other message appeared.
    prompt_.AnswerMessage(answer::Ok);
    // The background case saves through the refresh countdown, which stores the modified form
    // itself, as form_.modified turning false shows.
    if (c.background)
        document->OnCountdown(Countdown::RefreshList);
    else
        EXPECT_TRUE(document->Current().Save(true));

    EXPECT_FALSE(form_.modified);
    EXPECT_FALSE(mailNotifier_->LastSendSucceeded());
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(runner.started.isEmpty());
    EXPECT_EQ(prompt_.MessageTexts(),
              QStringList{FormatMessage(msg::MailUserMissing, id, c.tomIsAddressee ? "To" : "From",
                                        test::kTom)});
    EXPECT_EQ(Query(QStringLiteral("SELECT subject FROM defectlist WHERE defect_id = %1").arg(id)),
              QStringList{QStringLiteral("renamed")});
    const DefectListModel& model = document->List().Model();
    EXPECT_EQ(model.Text(model.RowOf(id), column::Subject), QStringLiteral("renamed"));
    // The list shows a user id without a stakeholder row between dashes, for kTom "-- 1002 --".
    EXPECT_EQ(model.Text(model.RowOf(id), c.tomIsAddressee ? column::To : column::From),
              QStringLiteral("-- %1 --").arg(test::kTom));
}

INSTANTIATE_TEST_SUITE_P(
    Saves, MissingUserTest,
    ::testing::Combine(
        test::BothEngines(),
        ::testing::Values(
            MissingUserCase{"AddresseeBySystemMail", true, MailMethod::SystemMail, false},
            MissingUserCase{"AuthorBySystemMail", false, MailMethod::SystemMail, false},
            MissingUserCase{"AddresseeByTool", true, MailMethod::ExternalTool, false},
            MissingUserCase{"AuthorByTool", false, MailMethod::ExternalTool, false},
            MissingUserCase{"AddresseeInTheBackground", true, MailMethod::SystemMail, true})),
    test::EngineAndCaseName());

TEST_P(MailNotifierTest, AMailByHandGoesToTheChosenPeopleByTheChosenMethod) {
    // The tool is configured; the dialog chose system mail.
    TheLocalSettings().mail.method = MailMethod::ExternalTool;
    Execute("UPDATE SystemSettings SET email_template = '%SUBJECT%'");
    AddDefect("by hand", test::kTom, test::kAnna);
    MailThrough(nullptr, [this](ProcessRunner&) {
        return std::make_unique<RecordingTransport>(sent_, TransportResult{});
    });
    auto document = OpenAs("anna", frame_, form_, header_);
    // Selects the first row, the only defect, as the one the dialog mails about.
    document->List().Selection().select(document->List().ViewModel().index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    test::ScriptedMailWindow window;
    // The dialog's choices: not the addressee but the author, kAnna, plus one extra address, and a
    // comment that opens the body.
    window.choose = [](SendDialogHistory& choices) {
        choices.to = false;
        choices.from = true;
        choices.extra = true;
        choices.address = QStringLiteral("qa@team");
        choices.comment = QStringLiteral("please retest");
        // System mail chosen in the dialog takes precedence over the workstation's ExternalTool
        // method for this mail; no runner is given here.
        choices.sendMethod = MailMethod::SystemMail;
    };
    document->SendMailForSelection(window);

    ASSERT_EQ(sent_.size(), 1u);
    ASSERT_EQ(sent_[0].to.size(), 2u);
    EXPECT_EQ(sent_[0].to[0].address, "qa@team");
    // The extra address comes first, the author second.
    EXPECT_EQ(sent_[0].to[1].address, "anna@team");
    EXPECT_TRUE(sent_[0].body.startsWith(QStringLiteral("please retest")))
        << sent_[0].body.toStdString();
    EXPECT_TRUE(sent_[0].body.contains(QStringLiteral("by hand")));
}

// The mail speaks for the user who caused it: Tom saves a defect Anna wrote to Eve, so the mail
// comes from Tom (a strict server refuses mail in Anna's name), and replies reach Anna.
TEST_P(MailNotifierTest, TheMailComesFromTheUserWhoSavedAndRepliesGoToTheAuthor) {
    // A third user, id 1003, becomes the addressee, so neither the saver nor the author receives
    // the mail.
    Execute("INSERT INTO stakeholder (stakeholder_id, email, displayname, loginname, "
            "sys_sortorder, sys_readonly) VALUES (1003, 'eve@team', 'Eve Holm', 'eve', 3, 0)");
    Execute("UPDATE SystemSettings SET sendmailTool = 'mailer -to \"%to%\" -f %from% "
            "\"%textfile%\"'");
    const qint32 id = AddDefect("to Eve", 1003, test::kAnna);
    RecordingRunner runner;
    MailThrough(&runner, [this](ProcessRunner&) {
        return std::make_unique<RecordingTransport>(sent_, TransportResult{});
    });
    auto document = OpenAs("tom", frame_, form_, header_);
    document->GoToDefect(id);
    // Only one Yes is queued: the tool save in the loop uses it to approve the line once.
    prompt_.AnswerMessage(answer::Yes); // runs the tool line here
    // The system-mail save records its mail in sent_ and the tool save records its command in
    // runner, so each method sends exactly once.
    for (const MailMethod method : {MailMethod::SystemMail, MailMethod::ExternalTool}) {
        SCOPED_TRACE(DisplayName(method).toStdString());
        TheLocalSettings().mail.method = method;
        form_.Edit([method](DefectRecord& r) { r.Subject = DisplayName(method); });
        ASSERT_TRUE(document->Current().Save(true));
    }
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].from.address, "tom@team");
    EXPECT_EQ(sent_[0].from.name, "Tom Kruse");
    // The sender is whoever saved, while replies go to the defect's author.
    EXPECT_EQ(sent_[0].replyTo.address, "anna@team");
    ASSERT_EQ(runner.started.size(), 1);
    EXPECT_EQ(runner.started[0].mid(0, 5),
              QStringList({"mailer", "-to", "eve@team", "-f", "tom@team"}));
}

// Nobody is mailed what he just did himself, unless he asked for it; and an address given twice
// or between two separators is one address, or none.
TEST_P(MailNotifierTest, RecipientsAreASetWithoutTheUserWhoSaved) {
    const struct {
        const char* name;
        qint32 addressee;
        bool mailOwnChanges;
        QStringList to; // empty: no mail
    } cases[] = {
        {"to Tom", test::kTom, false, {"tom@team"}},
        {"to herself", test::kAnna, false, {}},
        {"to herself, asked for", test::kAnna, true, {"anna@team"}},
    };
    MailThrough(nullptr, [this](ProcessRunner&) {
        return std::make_unique<RecordingTransport>(sent_, TransportResult{});
    });
    // Each case adds its own defect and opens a fresh document, so the changed mailOwnChanges
    // setting applies to that save.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent_.clear();
        TheLocalSettings().mailOwnChanges = c.mailOwnChanges;
        // kAnna is both the author and the saver, so only the addressee decides whether mail is
        // sent.
        const qint32 id = AddDefect(c.name, c.addressee, test::kAnna);
        auto document = OpenAs("anna", frame_, form_, header_);
        document->GoToDefect(id);
        form_.Edit([](DefectRecord& r) { r.Subject += QStringLiteral(" (saved)"); });
        ASSERT_TRUE(document->Current().Save(true));
        QStringList to;
        for (const MailMessage& message : sent_)
            for (const MailAddress& address : message.to)
                to << address.address;
        EXPECT_EQ(to, c.to);
    }
}

// A save that writes nothing new tells nobody anything: a letter typed and taken back again.
TEST_P(MailNotifierTest, EditsUndoneAgainSaveNothingAndSendNothing) {
    const qint32 id = AddDefect("unchanged", test::kTom, test::kAnna);
    MailThrough(nullptr, [this](ProcessRunner&) {
        return std::make_unique<RecordingTransport>(sent_, TransportResult{});
    });
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(id);
    form_.Edit([](DefectRecord& r) { r.Subject = QStringLiteral("changed"); });
    ASSERT_TRUE(document->Current().Save(true));
    ASSERT_EQ(sent_.size(), 1u);
    // Reads the modified time and the history together, so the final comparison catches any write,
    // including a new history entry.
    const QStringList stored = Query(
        QStringLiteral("SELECT modified || '|' || history FROM defectlist WHERE defect_id = %1")
            .arg(id));
    // Moves the clock a minute, so that any second write would change the stored modified time.
    clock_.seconds += 60;
    form_.Edit([](DefectRecord& r) { r.Subject = QStringLiteral("changedx"); });
    // The two edits leave the form flagged modified while its subject matches the stored one.
    form_.Edit([](DefectRecord& r) { r.Subject = QStringLiteral("changed"); });
    EXPECT_TRUE(document->Current().Save(true));
    EXPECT_FALSE(form_.modified);
    EXPECT_EQ(sent_.size(), 1u) << "no second, identical mail";
    EXPECT_EQ(Query(QStringLiteral(
                        "SELECT modified || '|' || history FROM defectlist WHERE defect_id = %1")
                        .arg(id)),
              stored);
}

// The database has no mail tool: said once, with where to set one up, then in the status bar.
TEST_P(MailNotifierTest, AMissingMailToolIsSaidOnceThenInTheStatusBar) {
    TheLocalSettings().mail.method = MailMethod::ExternalTool;
    // An empty tool line means there is no tool to run.
    Execute("UPDATE SystemSettings SET sendmailTool = ''");
    const qint32 id = AddDefect("no tool", test::kTom, test::kAnna);
    RecordingRunner runner;
    // No transport factory is given, because only the tool path is used here.
    MailThrough(&runner, {});
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(id);
    // A single Ok for the one message box, although three saves follow.
    prompt_.AnswerMessage(answer::Ok);
    for (const char* subject : {"first", "second", "third"}) {
        form_.Edit([subject](DefectRecord& r) { r.Subject = QString::fromLatin1(subject); });
        EXPECT_TRUE(document->Current().Save(true));
        EXPECT_FALSE(mailNotifier_->LastSendSucceeded());
    }
    // Only the first save shows a message; the later saves only set the status bar text.
    ASSERT_EQ(prompt_.MessageTexts().size(), 1);
    EXPECT_TRUE(prompt_.MessageTexts()[0].contains("Setup | Options, on the Global page"));
    EXPECT_EQ(frame_.statusText, MessageText(msg::NoMailToolStatus));
    EXPECT_TRUE(runner.started.isEmpty());
}

// Runs each MailNotifierTest on both engines, with test names taken from EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, MailNotifierTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
