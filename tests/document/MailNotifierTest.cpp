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

class MailNotifierFixture : public test::DocumentFixture {
protected:
    // Anna edits a defect she wrote to Tom and saves it.
    void SaveAsAnna(MailNotifier::TransportFactory transport, ProcessRunner* runner = nullptr) {
        const qint32 id = AddDefect("to Tom", test::kTom, test::kAnna);
        MailThrough(runner, std::move(transport));
        auto document = OpenAs("anna", frame_, form_, header_);
        document->GoToDefect(id);
        form_.Edit([](DefectRecord& r) { r.Subject = QStringLiteral("saved ✓"); });
        saved_ = document->Current().Save(true);
        sentOk_ = mailNotifier_->LastSendSucceeded();
        storedSubject_ =
            Query(QStringLiteral("SELECT subject FROM defectlist WHERE defect_id = %1").arg(id));
    }

    // The mail's temporary files go to a folder of the test.
    test::ScopedTempFolder temp_;
    test::FakeFrame frame_;
    test::FakeForm form_;
    test::FakeListHeader header_;
    std::vector<MailMessage> sent_;
    bool saved_ = false;
    bool sentOk_ = false;
    QStringList storedSubject_;
};
using MailNotifierTest = test::OnEachEngine<MailNotifierFixture>;

TEST_P(MailNotifierTest, SaveSendsTheDefectsMailThroughTheSystemMail) {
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
    EXPECT_TRUE(sent_[0].subject.endsWith(QStringLiteral(":new 'saved ✓'")));
    EXPECT_TRUE(sent_[0].body.startsWith(QStringLiteral("Now: saved ✓ %\n\n---")));
    EXPECT_TRUE(sent_[0].body.endsWith(QStringLiteral("- https://tracker.example.org/")))
        << "the footer quotes the workstation's homepage";
}

TEST_P(MailNotifierTest, FailedMailLeavesTheDefectSaved) {
    prompt_.AnswerMessage(answer::Ok);
    SaveAsAnna([this](ProcessRunner&) {
        return std::make_unique<RecordingTransport>(
            sent_, TransportResult{TransportResult::Status::Failed, 75});
    });
    EXPECT_TRUE(saved_);
    EXPECT_FALSE(sentOk_);
    EXPECT_EQ(storedSubject_, QStringList{QStringLiteral("saved ✓")});
    EXPECT_EQ(prompt_.MessageTexts().last(), "Send Mail failed to send message.\nerror code 75");
}

TEST_P(MailNotifierTest, ToolMethodRunsTheSharedMailToolWithTheDefectsValues) {
    TheLocalSettings().mail.method = MailMethod::ExternalTool;
    Execute(
        "UPDATE SystemSettings SET sendmailTool = 'mailer -to \"%to%\" -f %from% \"%textfile%\"'");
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
    prompt_.AnswerMessage(answer::No);
    prompt_.AnswerMessage(answer::Ok);
    SaveAsAnna({}, &runner);
    EXPECT_TRUE(saved_);
    EXPECT_EQ(storedSubject_, QStringList{QStringLiteral("saved ✓")});
    EXPECT_FALSE(sentOk_);
    EXPECT_TRUE(runner.started.isEmpty());
    EXPECT_EQ(prompt_.MessageTexts().last(), FormatMessage(msg::ToolLineNotApproved, "mail"));
}

// A defect between Anna and Tom, after Tom was deleted from the users (the setup lists allow
// that): Anna's save stores it, the mail cannot go and she is told whom it misses.
struct MissingUserCase {
    std::string name;
    bool tomIsAddressee; // else Tom wrote it to Anna
    MailMethod method;
    bool background; // saved by the periodic refresh, not by the user
};

void PrintTo(const MissingUserCase& c, std::ostream* out) {
    *out << c.name;
}

class MissingUserTest : public test::OnEachEngineWith<MailNotifierFixture, MissingUserCase> {};

TEST_P(MissingUserTest, TheDefectIsSavedAndTheUserToldWhomTheMailMisses) {
    const MissingUserCase& c = TheCase();
    TheLocalSettings().mail.method = c.method;
    Execute("UPDATE SystemSettings SET sendmailTool = 'mailer -to \"%to%\" \"%textfile%\"'");
    const qint32 id = c.tomIsAddressee ? AddDefect("to Tom", test::kTom, test::kAnna)
                                       : AddDefect("from Tom", test::kAnna, test::kTom);
    Execute(QStringLiteral("DELETE FROM stakeholder WHERE stakeholder_id = %1").arg(test::kTom));
    RecordingRunner runner;
    MailThrough(&runner, [this](ProcessRunner&) {
        return std::make_unique<RecordingTransport>(sent_, TransportResult{});
    });
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(id);
    form_.Edit([](DefectRecord& r) { r.Subject = QStringLiteral("renamed"); });
    prompt_.AnswerMessage(answer::Ok);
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
    document->List().Selection().select(document->List().ViewModel().index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    test::ScriptedMailWindow window;
    window.choose = [](SendDialogHistory& choices) {
        choices.to = false;
        choices.from = true;
        choices.extra = true;
        choices.address = QStringLiteral("qa@team");
        choices.comment = QStringLiteral("please retest");
        choices.sendMethod = MailMethod::SystemMail;
    };
    document->SendMailForSelection(window);

    ASSERT_EQ(sent_.size(), 1u);
    ASSERT_EQ(sent_[0].to.size(), 2u);
    EXPECT_EQ(sent_[0].to[0].address, "qa@team");
    EXPECT_EQ(sent_[0].to[1].address, "anna@team");
    EXPECT_TRUE(sent_[0].body.startsWith(QStringLiteral("please retest")))
        << sent_[0].body.toStdString();
    EXPECT_TRUE(sent_[0].body.contains(QStringLiteral("by hand")));
}

INSTANTIATE_TEST_SUITE_P(Engines, MailNotifierTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
