/*
 * Tests the main frame's send-mail command against a RecordingNotifier that the fixture builds
 * through its makeNotifier hook. Each fixture test adds four defects, selects a number of rows and
 * triggers cmd::SendMail. The send dialog is driven through test::WhenModal, and the test then
 * reads what the notifier recorded. The notifier can fail from a chosen mail on and run a callback
 * during each send, so tests can cancel, press the hotkey or quit while the batch is in progress.
 * A separate plain test matches the dialog's method names with the mail options page.
 */
#include "base/CommandIds.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "document/DefectNotifier.h"
#include "ui/MainFrameFixture.h"
#include "ui/ModalDriver.h"
#include "ui/defect/SendMailDialog.h"
#include "ui/defect/SendProgressDialog.h"
#include "ui/dialogs/MailOptionsPage.h"
#include "ui/frame/GlobalHotkey.h"
#include "ui/frame/TrayIconController.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::kAnna;
using test::kTom;

// Records the mails sent by hand; fails from a given mail on, and may act while one is sent.
class RecordingNotifier : public DefectNotifier {
public:
    // One record per SendManualMail call, kept in call order.
    struct Sent {
        qint32 defect;
        QString recipients;
        QString comment;
    };
    void SendNotification(const DefectRecord&, bool) override {}
    // Records first and runs the callback, then succeeds while the count stays below failFrom:
    // with failFrom 1 the first mail fails (1 < 1 is false), and the default 1000 lets every mail
    // here succeed.
    bool SendManualMail(const DefectRecord& record, const ManualMail& mail) override {
        sent.push_back({record.Defect_ID, mail.recipients, mail.comment});
        if (whileSending)
            whileSending();
        return int(sent.size()) < failFrom;
    }

    std::vector<Sent> sent;
    int failFrom = 1000;
    // Runs after the mail is recorded, so during the first send sent.size() is already 1.
    std::function<void()> whileSending;
};

class SendMailCommandTest : public test::MainFrameFixture {
protected:
    // Three defects addressed to Tom, written by Anna, then one to Anna: all four selected.
    void OpenWithSelection(int selected) {
        // The checks pair sent mail i with ids_[i], so the selected rows are expected in the order
        // the defects were added.
        for (int i = 0; i < 3; ++i)
            ids_.push_back(AddDefect(QStringLiteral("defect %1").arg(i), kTom, kAnna));
        ids_.push_back(AddDefect(QStringLiteral("for Anna"), kAnna, kTom));
        // Set before OpenFrame, which builds the notifier; notifier_ keeps a raw pointer while the
        // unique_ptr hands ownership to the caller.
        setup_.makeNotifier = [this](const MailSources&) {
            auto notifier = std::make_unique<RecordingNotifier>();
            notifier_ = notifier.get();
            return notifier;
        };
        OpenFrame();
        // Selects whole rows, starting from the top of the view.
        for (int row = 0; row < selected; ++row)
            doc_->List().Selection().select(doc_->List().ViewModel().index(row, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
    }

    // Runs the command; the send dialog is set up and ended by the given action.
    void SendWith(std::function<void(CSendMailDialog*)> fill) {
        // The watch must exist before the trigger, since the command opens the dialog modally
        // inside trigger().
        const auto watch = test::WhenModal<CSendMailDialog>(std::move(fill));
        frame_->Command(cmd::SendMail)->trigger();
    }

    static void Send(CSendMailDialog* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("send"))->click();
    }

    std::vector<qint32> ids_;
    RecordingNotifier* notifier_ = nullptr;
};

TEST_F(SendMailCommandTest, EachSelectedDefectIsMailedToItsOwnPeopleAfterTheQuestionForThree) {
    OpenWithSelection(4);
    // Four selected defects make the command ask msg::SendForSeveralDefects once before the
    // dialog; the prompt answers Yes.
    prompt_.AnswerMessage(answer::Yes);
    SendWith([](CSendMailDialog* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("from"))->setChecked(true);
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("comment"))->setPlainText("retest");
        Send(dialog);
    });

    EXPECT_EQ(prompt_.MessageTexts(), QStringList{MessageText(msg::SendForSeveralDefects)});
    ASSERT_EQ(notifier_->sent.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(notifier_->sent[i].defect, ids_[i]);
        // With 'from' checked, the author comes before the addressee, joined by a comma; the
        // fourth defect has the two people the other way round.
        EXPECT_EQ(notifier_->sent[i].recipients, "anna@team,tom@team") << "from, then to";
        EXPECT_EQ(notifier_->sent[i].comment, "retest");
    }
    EXPECT_EQ(notifier_->sent[3].recipients, "tom@team,anna@team") << "its own people";
    EXPECT_EQ(TheLocalSettings().sendHistory.comment, "retest") << "offered again next time";
    EXPECT_TRUE(frame_->isEnabled());
}

// One method, one name: the send dialog offers the methods as the options name them.
TEST(SendMailDialogTest, OffersTheMethodsUnderTheNamesOfTheOptions) {
    // Item texts are compared in order, so the combo must list the methods in the order of the
    // options page's systemMail and mailTool buttons.
    const CSendMailDialog dialog{SendDialogHistory{}};
    const CMailOptionsPage options(Prompt());
    const auto* methods = dialog.findChild<QComboBox*>(QStringLiteral("sendMethod"));
    ASSERT_NE(methods, nullptr);
    QStringList offered;
    for (int i = 0; i < methods->count(); ++i)
        offered << methods->itemText(i);
    QStringList named;
    for (const char* button : {"systemMail", "mailTool"})
        named << options.findChild<QRadioButton*>(QLatin1String(button))->text();
    EXPECT_EQ(offered, named);
}

TEST_F(SendMailCommandTest, TwoDefectsAskNothingAndCancelInTheDialogSendsNothing) {
    OpenWithSelection(2);
    // Clears the remembered 'to' choice: the dialog still opens with it checked, and the setting
    // is true again after the rejected dialog.
    TheLocalSettings().sendHistory.to = false;
    SendWith([](CSendMailDialog* dialog) {
        EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("to"))->isChecked())
            << "'to:' is always checked when the dialog opens";
        dialog->reject();
    });
    EXPECT_TRUE(prompt_.MessageTexts().isEmpty());
    EXPECT_TRUE(notifier_->sent.empty());
    EXPECT_TRUE(TheLocalSettings().sendHistory.to);
}

TEST_F(SendMailCommandTest, NobodyChosenSendsNothingAndShowsNoProgress) {
    OpenWithSelection(1);
    SendWith([](CSendMailDialog* dialog) {
        // No recipient is left: 'to' is unchecked and 'extra' is checked with no address typed, so
        // nothing is sent and no progress dialog is made.
        dialog->findChild<QCheckBox*>(QStringLiteral("to"))->setChecked(false);
        dialog->findChild<QCheckBox*>(QStringLiteral("extra"))->setChecked(true);
        Send(dialog);
    });
    EXPECT_TRUE(notifier_->sent.empty());
    EXPECT_EQ(frame_->findChild<CSendProgressDialog*>(), nullptr);
}

TEST_F(SendMailCommandTest, AFailedMailOrCancelEndsTheBatchAndTheWindowComesBack) {
    const struct {
        const char* name;
        bool cancelDuringFirst;
        int failFrom;
    } cases[] = {{"the first mail fails", false, 1}, {"cancel during the first", true, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass opens its own frame, so ids_ is cleared to hold only this pass's defects.
        ids_.clear();
        OpenWithSelection(2);
        notifier_->failFrom = c.failFrom;
        if (c.cancelDuringFirst)
            notifier_->whileSending = [this] {
                EXPECT_FALSE(frame_->isEnabled()) << "the window waits while mails go";
                if (auto* progress = frame_->findChild<CSendProgressDialog*>())
                    progress->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
            };
        SendWith(Send);
        EXPECT_EQ(notifier_->sent.size(), 1u) << "the mail in progress only";
        EXPECT_TRUE(frame_->isEnabled());
        // Destroys the frame before the next pass opens a new one.
        frame_.reset();
    }
}

// While the batch runs, the hotkey only brings its progress dialog forward (no defect is
// started in the middle of it), the refresh waits, and a quit request ends the batch after the
// mail in progress; the quit is carried out once the batch has ended.
TEST_F(SendMailCommandTest, TheHotkeyAndTheRefreshWaitForTheBatchAndAQuitEndsIt) {
    OpenWithSelection(2);
    frame_->ShowTrayIcon(true);
    auto* hotkey = frame_->findChild<GlobalHotkey*>();
    ASSERT_NE(hotkey, nullptr);
    bool refreshHeldOff = false;
    notifier_->whileSending = [&] {
        // Acts only during the first of the two mails.
        if (notifier_->sent.size() != 1)
            return;
        emit hotkey->pressed();
        // Read right after the hotkey, this tells whether the document's keeper has a dialog open
        // while the batch runs.
        refreshHeldOff = doc_->Keeper().IsDialogOpen();
        frame_->Command(cmd::AppExit)->trigger();
        EXPECT_TRUE(frame_->isVisible()) << "nothing closes under the batch";
    };
    SendWith(Send);

    EXPECT_EQ(notifier_->sent.size(), 1u) << "the batch ended after the mail in progress";
    // Four rows, as added by OpenWithSelection, show that the hotkey started no defect.
    EXPECT_EQ(Query("SELECT count(*) FROM defectlist"), QStringList{"4"}) << "no new defect";
    EXPECT_TRUE(refreshHeldOff);
    EXPECT_FALSE(doc_->Keeper().IsDialogOpen());
    // The quit is carried out only after the batch ends, so the frame is awaited for up to two
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame_->isVisible(); }, 2000))
        << "the quit was carried out";
    EXPECT_FALSE(frame_->Tray().IsShown());
}

} // namespace
} // namespace quil
