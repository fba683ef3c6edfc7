/*
 * Drives manual mailing from the defect list. Each test opens a document as Anna over defects
 * addressed to given users, selects the first rows and calls SendMailForSelection through a
 * scripted mail window. The transport factory hands each mail to a RecordingTransport that writes
 * it into sent_, and Sent() reduces those messages to subject and recipients. Answers for prompt_
 * are queued before the call that asks, and window_ records what the dialog offered and which
 * progress steps it showed. OpenWithSelection must run before SendMails, because it installs the
 * transport and creates document_. Looping tests reset document_ and empty defectlist, so each
 * case starts from new defects.
 */
#include "DocumentFixture.h"
#include "RecordingMail.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "document/MailNotifier.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

using test::kAnna;
using test::kTom;
using test::RecordingTransport;
using test::ScriptedMailWindow;

constexpr qint32 kEve = 1003; // a user without an e-mail address

// Anna's session over defects she wrote: the first rows of the list are selected, and each
// mail by hand is recorded (or fails) at the transport.
class ManualMailBatchTest : public test::DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        // Returns early when the base setup stopped, so the rows below are only added to a
        // database that setup finished.
        if (Stopped())
            return;
        // Eve's row has an empty email, so she is a known stakeholder who has no address to mail.
        // Defects addressed to her show how a defect with nobody to mail drops out.
        Execute("INSERT INTO stakeholder (stakeholder_id, email, displayname, loginname, "
                "sys_sortorder, sys_readonly) VALUES (1003, '', 'Eve Holm', 'eve', 3, 0)");
        // A template of one token keeps the generated text small. The tests only check that each
        // body begins with the comment chosen in the dialog.
        Execute("UPDATE SystemSettings SET email_template = '%SUBJECT%'");
        // Default dialog script: it keeps the offered choices, adds a comment and so ends with
        // Send. Tests that need Cancel set choose to an empty function, and the dialog still
        // records what it offered.
        window_.choose = [](SendDialogHistory& choices) {
            choices.comment = QStringLiteral("please retest");
        };
    }

    // Opens with one defect to each addressee, in list order, and selects the first rows.
    void OpenWithSelection(const std::vector<qint32>& addressees, int selected) {
        // Each title carries its index, which Sent() reads back to tell the mails apart.
        for (std::size_t i = 0; i < addressees.size(); ++i)
            AddDefect(QStringLiteral("defect %1").arg(i), addressees[i], kAnna);
        // Installed before the document opens. Each transport it makes records into sent_ and
        // answers with transportResult_, which SendMails sets just before sending.
        MailThrough(nullptr, [this](ProcessRunner&) {
            return std::make_unique<RecordingTransport>(sent_, transportResult_);
        });
        // The fakes stay members, so tests can inspect them afterwards, for example
        // frame_.statusText.
        document_ = OpenAs("anna", frame_, form_, header_);
        // Selects whole rows 0 to selected-1 of the view model. Passing 0 leaves nothing selected.
        for (int row = 0; row < selected; ++row)
            document_->List().Selection().select(document_->List().ViewModel().index(row, 0),
                                                 QItemSelectionModel::Select |
                                                     QItemSelectionModel::Rows);
    }

    // A default-constructed result is taken as a successful send. A Failed status ends the batch
    // at the first mail.
    void SendMails(TransportResult result = {}) {
        transportResult_ = result;
        document_->SendMailForSelection(window_);
    }

    // Each message's defect subject and addresses, in the order sent.
    QStringList Sent() const {
        QStringList mails;
        for (const MailMessage& message : sent_) {
            QStringList to;
            for (const auto& address : message.to)
                to << address.address;
            // section('\'', -2, -2) keeps the text between the subject's last two single quotes. A
            // subject holding 'defect 1' gives "defect 1", and the line becomes "defect 1 >
            // anna@team".
            mails << message.subject.section('\'', -2, -2) + " > " + to.join(',');
        }
        return mails;
    }

    test::ScopedTempFolder temp_;
    test::FakeFrame frame_;
    test::FakeForm form_;
    test::FakeListHeader header_;
    // Reset between cases, so the next OpenWithSelection opens a new document.
    std::unique_ptr<CDefectDoc> document_;
    // choose edits the offered choices, and an empty choose means Cancel. offered collects what
    // each opening of the dialog offered. shown records progress steps as (index, total) pairs.
    // stopAt names the step at which the user stops.
    ScriptedMailWindow window_;
    TransportResult transportResult_;
    std::vector<MailMessage> sent_;
};

// Up to two selected defects go without a question. Three raise the several-defects question, and
// only Yes leads on to the dialog and the mails.
TEST_F(ManualMailBatchTest, MoreThanTwoDefectsAreMailedOnlyAfterTheQuestion) {
    const struct {
        const char* name;
        int selected;
        int answerGiven; // 0: nothing is asked
        int mails;
    } cases[] = {{"two without a question", 2, 0, 2},
                 {"three after Yes", 3, answer::Yes, 3},
                 {"none after No", 3, answer::No, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the messages shown by earlier cases, so only this case's questions are compared.
        const qsizetype asked = prompt_.MessageTexts().size();
        window_.offered.clear();
        sent_.clear();
        // The previous document is closed and the defects deleted, so each case opens three new
        // defects.
        document_.reset();
        Execute("DELETE FROM defectlist");
        OpenWithSelection({kTom, kTom, kTom}, c.selected);
        // A zero answer queues nothing, so any question asked in that case would find no queued
        // answer.
        if (c.answerGiven)
            prompt_.AnswerMessage(c.answerGiven);
        SendMails();
        EXPECT_EQ(prompt_.MessageTexts().mid(asked),
                  c.answerGiven ? QStringList{MessageText(msg::SendForSeveralDefects)}
                                : QStringList{});
        EXPECT_EQ(window_.offered.size(), c.mails ? 1u : 0u) << "no dialog after No";
        EXPECT_EQ(int(sent_.size()), c.mails);
    }
}

TEST_F(ManualMailBatchTest, EachDefectGoesToItsOwnPeopleAndOneWithNobodyIsSkipped) {
    OpenWithSelection({kTom, kEve, kAnna}, 3);
    // The remembered 'to:' is stored as unchecked, so the check on window_.offered shows the
    // dialog turns it on regardless.
    TheLocalSettings().sendHistory.to = false;
    window_.choose = [](SendDialogHistory& choices) {
        // Ticking 'from' makes the author, Anna, a recipient too. Without it, as in the
        // Eve-then-Tom test, Eve's defect has nobody to mail and is skipped.
        choices.from = true;
        choices.comment = QStringLiteral("please retest");
    };
    prompt_.AnswerMessage(answer::Yes);
    SendMails();

    ASSERT_EQ(window_.offered.size(), 1u);
    EXPECT_TRUE(window_.offered[0].to) << "'to:' is checked whenever the dialog opens";
    EXPECT_EQ(Sent(), QStringList({"defect 0 > anna@team,tom@team", "defect 1 > anna@team",
                                   "defect 2 > anna@team"}))
        << "author first, then addressee, each address once; Eve has no address";
    for (const MailMessage& message : sent_)
        EXPECT_TRUE(message.body.startsWith(QStringLiteral("please retest")));
    // Three mails give one progress display each: steps 0, 1 and 2, each of 3.
    EXPECT_EQ(window_.shown, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, 3))
        << "the count text takes the progress text's place at the end";
}

// A comment belongs to the batch it was typed for: offered again, a colleague's note would go
// out unread under the next sender's name. The other choices are kept, on the disk as soon as
// "Send" is pressed, so that a program that ends badly still has them.
TEST_F(ManualMailBatchTest, TheCommentStartsEmptyAndTheOtherChoicesAreStoredAtSend) {
    // Points the settings store at the fixture's Store(), so what the dialog keeps can be read
    // back from it.
    setup_.openSettingsStore = [this] { return Store(); };
    // A comment left in the store by an earlier session. The dialog must still open with an empty
    // comment.
    Store()->setValue(QStringLiteral("SendMailDialogHistory/comment"), "Bitte neu testen");
    OpenWithSelection({kTom}, 1);
    window_.choose = [](SendDialogHistory& choices) {
        choices.from = true;
        choices.extra = true;
        choices.address = QStringLiteral("qa@team");
        choices.comment = QStringLiteral("please retest");
    };
    // The first send picks the choices and presses Send. The second, with an empty choose, cancels
    // and only records what was offered, which shows the kept choices.
    SendMails();
    window_.choose = {};
    SendMails();

    ASSERT_EQ(window_.offered.size(), 2u);
    for (const SendDialogHistory& offered : window_.offered)
        EXPECT_EQ(offered.comment, QString());
    EXPECT_TRUE(window_.offered[1].from);
    EXPECT_EQ(window_.offered[1].address, "qa@team");
    // Reads the store directly: the three choices are written, and no comment remains, not even
    // the one stored before.
    const auto stored = Store();
    stored->beginGroup(QStringLiteral("SendMailDialogHistory"));
    EXPECT_EQ(stored->value(QStringLiteral("from")).toInt(), 1);
    EXPECT_EQ(stored->value(QStringLiteral("extra")).toInt(), 1);
    EXPECT_EQ(stored->value(QStringLiteral("addr")).toString(), "qa@team");
    EXPECT_FALSE(stored->contains(QStringLiteral("comment")));
}

TEST_F(ManualMailBatchTest, ADefectWithNobodyToMailIsSkippedAndTheNextOneStillGoes) {
    // Eve's defect comes first and has no recipient. The batch skips it rather than stopping, so
    // Tom still gets defect 1.
    OpenWithSelection({kEve, kTom}, 2);
    SendMails();
    EXPECT_EQ(Sent(), QStringList{"defect 1 > tom@team"});
}

TEST_F(ManualMailBatchTest, TheDialogOffersTheWorkstationsMethodUnlessItSendsNoMail) {
    const struct {
        MailMethod configured;
        MailMethod remembered;
        MailMethod offered;
    } cases[] = {{MailMethod::SystemMail, MailMethod::ExternalTool, MailMethod::SystemMail},
                 {MailMethod::ExternalTool, MailMethod::SystemMail, MailMethod::ExternalTool},
                 {MailMethod::NoMail, MailMethod::ExternalTool, MailMethod::ExternalTool},
                 {MailMethod::NotConfigured, MailMethod::ExternalTool, MailMethod::ExternalTool}};
    // configured is the workstation's mail method, and remembered is the dialog's last choice. A
    // configured SystemMail or ExternalTool wins, while NoMail and NotConfigured fall back to the
    // remembered method.
    OpenWithSelection({kTom}, 1);
    // An empty choose cancels, so each case only opens the dialog and nothing is sent.
    window_.choose = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.configured));
        window_.offered.clear();
        TheLocalSettings().mail.method = c.configured;
        TheLocalSettings().sendHistory.sendMethod = c.remembered;
        SendMails();
        ASSERT_EQ(window_.offered.size(), 1u);
        EXPECT_EQ(window_.offered[0].sendMethod, c.offered);
    }
}

TEST_F(ManualMailBatchTest, CancelOrNobodyChosenSendsNothingAndShowsNoProgress) {
    OpenWithSelection({kTom}, 1);
    const struct {
        const char* name;
        std::function<void(SendDialogHistory&)> choose;
    } cases[] = {{"Cancel", {}}, {"nobody", [](SendDialogHistory& choices) {
                                      // With 'to' unticked and only a blank extra address, no
                                      // recipient is left, so this choice sends nothing, just like
                                      // Cancel.
                                      choices.to = false;
                                      choices.extra = true;
                                      choices.address = QStringLiteral("  ");
                                  }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_.choose = c.choose;
        SendMails();
        EXPECT_TRUE(sent_.empty());
        // No progress step is shown, because the progress display only starts once there are mails
        // to send.
        EXPECT_TRUE(window_.shown.empty());
    }
}

TEST_F(ManualMailBatchTest, AFailedMailOrTheUsersStopEndsTheBatch) {
    const struct {
        const char* name;
        TransportResult result;
        std::optional<int> stopAt;
        std::size_t attempted;
    } cases[] = {
        {"the first mail fails", {TransportResult::Status::Failed, 75}, std::nullopt, 1},
        {"stopped while the second shows", {}, 1, 1},
        {"stopped while the third shows", {}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent_.clear();
        // A new window clears offered, shown and the previous case's stopAt.
        window_ = ScriptedMailWindow();
        // A choose that changes nothing still means Send, unlike an empty one.
        window_.choose = [](SendDialogHistory&) {};
        window_.stopAt = c.stopAt;
        document_.reset();
        Execute("DELETE FROM defectlist");
        OpenWithSelection({kTom, kTom, kTom}, 3);
        // Yes answers the several-defects question. A failed mail also shows a message, which
        // needs the queued Ok.
        prompt_.AnswerMessage(answer::Yes);
        if (c.result.status == TransportResult::Status::Failed)
            prompt_.AnswerMessage(answer::Ok);
        SendMails(c.result);
        EXPECT_EQ(sent_.size(), c.attempted);
        // Whether the batch failed or was stopped, the status bar ends on the entry count.
        EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, 3));
    }
}

TEST_F(ManualMailBatchTest, TheEditedDefectIsSavedFirstAndARefusedSaveSendsNothing) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "saved");
        sent_.clear();
        window_.offered.clear();
        document_.reset();
        Execute("DELETE FROM defectlist");
        OpenWithSelection({kTom}, 1);
        // Opens defect 0 in the form and edits its subject. refuse makes the form decline the save
        // that sending first asks for.
        document_->GoToDefect(document_->List().Model().DefectIdAt(0));
        form_.Edit([](DefectRecord& r) { r.Subject = QStringLiteral("edited"); });
        form_.refuse = refused;
        SendMails();
        if (refused) {
            // A refused save ends the batch before the dialog, the transport and any question.
            EXPECT_TRUE(window_.offered.empty()) << "no dialog";
            EXPECT_TRUE(sent_.empty());
            EXPECT_TRUE(prompt_.MessageTexts().isEmpty());
            continue;
        }
        EXPECT_EQ(Query("SELECT subject FROM defectlist"), QStringList{"edited"});
        // The save's own notification goes first, then the mail by hand with the edit.
        EXPECT_EQ(Sent(), QStringList({"edited > tom@team", "edited > tom@team"}));
        ASSERT_EQ(sent_.size(), 2u);
        EXPECT_TRUE(sent_[1].body.startsWith(QStringLiteral("please retest")));
    }
}

} // namespace
} // namespace quil
