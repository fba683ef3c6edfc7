/*
 * Exercises the guards that wrap the message loop, single commands, dialogs, start-up and the
 * administration dialog. Each guard is driven with functions that fail in different ways, and the
 * test checks what the user is shown through a scripted prompt. The fixture requires its scoped
 * temporary folder to be in effect. It also clears the context trace and the last engine error
 * record, so contexts and engine text from one test never reach the next. Tests queue answers
 * before the guarded call, then inspect the prompt's log of messages and shown text files, the
 * dump file, the guard's state and the hook counters.
 */
#include "base/FailureGuards.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/ErrorRecord.h"
#include "base/FailureReport.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quil {
namespace {

using test::ScriptedPrompt;
using Kind = ScriptedPrompt::Kind;

// The failure-box style that the message-loop guard and some start-up failures use. Command and
// dialog failure boxes use mb::Ok | mb::IconError instead.
constexpr unsigned kFailureStyle = mb::SetForeground | mb::IconError;
// The exact closing notice asked after the first message-loop failure; its style is
// mb::SetForeground alone.
const char* const kCannotContinue = "Quillon can not continue in the current state and will close "
                                    "itself now. Please restart the program.";

// A failing engine result that nobody looked at, thrown at the end of its scope.
void IgnoreEngineFailure(HRESULT result) {
    // ignored is declared after context, so it is destroyed first and throws while "Saving record"
    // is still active; that is why reports of this failure list that context.
    ContextGuard context("Saving record");
    CHResult ignored = result;
}

// A failing system call: it leaves its error code, and the holder keeps that one.
void FailSystemCall(int errorCode) {
    ContextGuard context("saving the workstation settings");
    errno = errorCode;
    // The holder is built while errno still holds errorCode, and resetting errno on the next line
    // stands for a later call.
    CBResult written = false;
    errno = 0; // a later call
    // Check throws because the result is false. The reported text carries the code captured at
    // construction as eight hexadecimal digits, as in the FailedSystemCall and
    // SystemCallShowsItsErrorCode rows.
    written.Check();
}

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dump file must be written under this test's folder; otherwise DumpFile could read a
        // file left elsewhere.
        ASSERT_TRUE(temp.IsInEffect());
        // The context trace and the last error record are process-wide, so both are reset before
        // each test.
        ContextTrace::Instance().Clear();
        ClearLastErrorRecord();
    }
    // TearDown clears only the trace; the next SetUp clears the error record anyway.
    void TearDown() override { ContextTrace::Instance().Clear(); }

    QString DumpFile() const {
        QFile file(DumpFilePath());
        // Returns an empty string when no dump exists, so content checks fail plainly instead of
        // needing a separate existence check.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    test::ScopedTempFolder temp;
    // Answers must be queued with AnswerMessage before a guarded call asks. Log keeps each ask
    // with its kind, text, details and style, and a shown text file takes no queued answer.
    ScriptedPrompt prompt;
};

// ---- the message loop -------------------------------------------------------------------

class MessageLoopGuardTest : public GuardTest {
protected:
    MessageLoopGuard MakeGuard() {
        // The first hook counts window destructions and the second records each quit exit code, so
        // a test can see how far the guard escalated.
        return MessageLoopGuard(
            {[this] { ++destroyed; }, [this](int code) { quits.push_back(code); }});
    }
    int destroyed = 0;
    std::vector<int> quits;
};

TEST_F(MessageLoopGuardTest, NormalReturnEndsWithStateThreeAndTheLoopsExitCode) {
    MessageLoopGuard guard = MakeGuard();
    // Run hands back the loop's own return value. A run that never failed ends in state 3 without
    // asking anything or calling either hook.
    EXPECT_EQ(guard.Run([] { return 7; }), 7);
    EXPECT_EQ(guard.State(), 3);
    EXPECT_TRUE(prompt.Log().empty());
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(quits.empty());
}

TEST_F(MessageLoopGuardTest, FirstFailureClosesTheWindowSecondQuitsThirdIsOnlyReported) {
    MessageLoopGuard guard = MakeGuard();
    std::vector<int> statesSeen;
    std::vector<std::size_t> logSizes;
    int round = 0;
    // One failure box and msg::CannotContinue for the first failure, one box for each later one.
    for (int i = 0; i < 5; ++i)
        prompt.AnswerMessage(answer::Ok);

    // After each failure the guard runs the loop body again. Over five rounds the states seen are
    // 0, 1, 2, 2, 2: the state advances on the first and second failures and then stays at 2. The
    // fifth round returns 0 normally.
    const int exitCode = guard.Run([&]() -> int {
        statesSeen.push_back(guard.State());
        logSizes.push_back(prompt.Log().size());
        if (++round <= 4)
            IgnoreEngineFailure(hr::Fail);
        return 0;
    });

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(guard.State(), 3);
    EXPECT_EQ(statesSeen, (std::vector<int>{0, 1, 2, 2, 2}));
    // Only the first failure destroys the window, and only the second asks to quit, with code 1.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(quits, std::vector<int>{1});

    // Each failure: the dump file shown, then the failure box; msg::CannotContinue only after the
    // first.
    const std::vector<Kind> expectedKinds = {Kind::TextFile, Kind::Message,  Kind::Message,
                                             Kind::TextFile, Kind::Message,  Kind::TextFile,
                                             Kind::Message,  Kind::TextFile, Kind::Message};
    std::vector<Kind> kinds;
    for (const auto& asked : prompt.Log())
        kinds.push_back(asked.kind);
    EXPECT_EQ(kinds, expectedKinds);
    // Log size before each round: 0, then 3 after the first failure (dump, box, closing notice),
    // then two more per later failure.
    EXPECT_EQ(logSizes, (std::vector<std::size_t>{0, 3, 5, 7, 9}));

    ASSERT_EQ(prompt.Log().size(), expectedKinds.size());
    // Index 2 is the first failure's third ask, the closing notice, and that text appears once in
    // the whole run.
    EXPECT_EQ(prompt.Log()[2].text.toStdString(), kCannotContinue);
    EXPECT_EQ(prompt.Log()[2].style, mb::SetForeground);
    EXPECT_EQ(prompt.MessageTexts().count(QString::fromUtf8(kCannotContinue)), 1);
}

// A command that meets a database failure (a busy file, a vanished table) reports it with the
// engine's message and its operations, and the program goes on with its window; a broken
// contract still goes to the message-loop guard, which closes the program.
TEST_F(MessageLoopGuardTest, CommandsReportDatabaseFailuresAndGoOn) {
    MessageLoopGuard guard = MakeGuard();
    // Registers the guard that command failures escalate to. It is reset to null at the end
    // because this guard is local to the test.
    SetCommandFailureGuard(&guard);
    prompt.AnswerMessage(answer::Ok);
    RunCommandGuarded([] {
        ContextGuard context("loading a defect");
        ErrorRecord locked;
        locked.source = QStringLiteral("SQLite");
        locked.description = QStringLiteral("database is locked");
        locked.helpContext = 5;
        // The record is stored before the failing check, so the report can quote the engine's
        // description and show code 5 in the details.
        SetLastErrorRecord(locked);
        CHResult failed = hr::Fail;
        // RunCommandGuarded catches this engine failure. It shows one OK box, with the engine's
        // words first, then a blank line and the context block, and leaves the guard at state 0.
        failed.Check();
    });
    ASSERT_EQ(prompt.MessageTexts().size(), 1);
    EXPECT_EQ(prompt.MessageTexts()[0],
              "The database file reported: database is locked\n\nexception raised:\r\n"
              "loading a defect\n ");
    EXPECT_TRUE(prompt.Log()[0].details.contains("Source: \"SQLite\" Description: \"database is "
                                                 "locked\" Code:    5"))
        << prompt.Log()[0].details.toStdString();
    EXPECT_EQ(prompt.Log()[0].style, mb::Ok | mb::IconError);
    EXPECT_EQ(guard.State(), 0);
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(TakeContextTrace(true).isEmpty()) << "the report took the contexts";

    prompt.AnswerMessage(answer::Ok); // the failure box
    prompt.AnswerMessage(answer::Ok); // msg::CannotContinue
    // A broken precondition is not a database failure, so it goes to the registered guard. The
    // guard moves to state 1 and destroys the window, which is why two answers were queued.
    RunCommandGuarded([] { check::precondition(false, "no item selected"); });
    EXPECT_EQ(guard.State(), 1);
    EXPECT_EQ(destroyed, 1);
    SetCommandFailureGuard(nullptr);
}

// A dialog's operation that finds its record gone shows the contract message with the
// operations and the dialog goes on; a database failure is reported as for any command.
TEST_F(MessageLoopGuardTest, DialogsShowBrokenContractsAndGoOn) {
    MessageLoopGuard guard = MakeGuard();
    SetCommandFailureGuard(&guard);
    struct Case {
        std::function<void()> handler;
        const char* shown;
    };
    // Each case throws a contract failure inside one context. The box shows "Operation failed - "
    // followed by the quoted message and that context.
    const Case cases[] = {
        {[] {
             ContextGuard context("Saving filter data");
             check::assertion(false, "filter was deleted from the database");
         },
         "Operation failed - \nthe error is \"filter was deleted from the database\"\n"
         "Saving filter data\n "},
        {[] {
             ContextGuard context("user clicked 'save' button");
             check::precondition(false, "no filter selected");
         },
         "Operation failed - \nthe error is \"no filter selected\"\n"
         "user clicked 'save' button\n "},
    };
    for (const Case& c : cases) {
        prompt.AnswerMessage(answer::Ok);
        // RunDialogGuarded absorbs the failure after one OK box, and the dialog goes on.
        RunDialogGuarded(c.handler);
        EXPECT_EQ(prompt.MessageTexts().back().toStdString(), c.shown);
        EXPECT_EQ(prompt.Log().back().style, mb::Ok | mb::IconError);
    }
    prompt.AnswerMessage(answer::Ok);
    // With no engine record and no context, the box text ends right after "exception raised:". The
    // details start with the result dump for hr::Fail's code.
    RunDialogGuarded([] {
        CHResult failed = hr::Fail;
        failed.Check();
    });
    EXPECT_EQ(prompt.MessageTexts().back(),
              "The database operation failed without a message from the database.\n\n"
              "exception raised:\r\n");
    EXPECT_TRUE(
        prompt.Log().back().details.startsWith("Database error record dump for hr = 0x80004005\n"));
    // Neither kind of dialog failure escalates to the registered guard.
    EXPECT_EQ(guard.State(), 0);
    EXPECT_EQ(destroyed, 0);
    SetCommandFailureGuard(nullptr);
}

TEST_F(MessageLoopGuardTest, MissingWindowAndQuitHooksAreTolerated) {
    MessageLoopGuard guard({});
    // Three answers cover the first failure's box and closing notice and the second failure's box.
    // With empty hooks the guard must still reach state 3 and return the loop's 4.
    prompt.AnswerMessage(answer::Ok);
    prompt.AnswerMessage(answer::Ok);
    prompt.AnswerMessage(answer::Ok);
    int round = 0;
    EXPECT_EQ(guard.Run([&] {
        if (++round <= 2)
            throw std::runtime_error("boom");
        return 4;
    }),
              4);
    EXPECT_EQ(guard.State(), 3);
}

// reportedText is expected both on the dump's Error line and inside the quoted box text. In
// contexts, each entry after the first is indented by one space, and the block ends with a lone
// space.
struct LoopFailureCase {
    const char* name;
    friend void PrintTo(const LoopFailureCase& c, std::ostream* out) { *out << c.name; }
    std::function<void()> fail;
    std::string reportedText; // in the dump's error line and in the failure box
    std::string contexts;
};

class MessageLoopHandlerTest : public MessageLoopGuardTest,
                               public ::testing::WithParamInterface<LoopFailureCase> {};

TEST_P(MessageLoopHandlerTest, DumpsAndShowsTheFailureThenClosesWithMessage153) {
    const LoopFailureCase& c = GetParam();
    MessageLoopGuard guard = MakeGuard();
    // One answer for the failure box and one for the closing notice.
    prompt.AnswerMessage(answer::Ok);
    prompt.AnswerMessage(answer::Ok);
    bool failed = false;
    // Fails only on the first pass, so the rerun that follows returns and Run ends.
    guard.Run([&] {
        if (!failed) {
            failed = true;
            c.fail();
        }
        return 0;
    });

    const QString dump = DumpFile();
    EXPECT_TRUE(dump.contains(QString::fromStdString("\nError: " + c.reportedText + "\n")))
        << dump.toStdString();
    // The contexts follow "Context:" and are closed by the underscore rule.
    EXPECT_TRUE(dump.contains(QString::fromStdString("Context:\n" + c.contexts + "\n___")));
    EXPECT_FALSE(dump.contains("DRWTSN32")) << "crash advice only for unknown exceptions";
    ASSERT_EQ(prompt.Asks(Kind::TextFile).size(), 1u);

    const auto boxes = prompt.Asks(Kind::Message);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.toStdString(),
              "Operation failed - \nthe error is \"" + c.reportedText + "\"\n" + c.contexts);
    EXPECT_EQ(boxes[0].style, kFailureStyle);
    EXPECT_EQ(boxes[1].text.toStdString(), kCannotContinue);
    EXPECT_EQ(destroyed, 1);
    // Showing the box consumed the contexts, so the trace is empty afterwards.
    EXPECT_TRUE(TakeContextTrace(false).isEmpty());
}

// Covers an unchecked engine result, whose text is the meaning of its result code, and a failed
// system call reported with its captured code. Also covers an abort_if standard exception and a
// precondition broken inside two nested contexts.
INSTANTIATE_TEST_SUITE_P(
    Handlers, MessageLoopHandlerTest,
    ::testing::Values(LoopFailureCase{"IgnoredEngineFailure",
                                      [] { IgnoreEngineFailure(hr::RowChangedByOtherUser); },
                                      "Another user changed the record meanwhile.",
                                      "Saving record\n "},
                      LoopFailureCase{"FailedSystemCall", [] { FailSystemCall(EACCES); },
                                      "Exception caught: CBResult error code: 0000000d",
                                      "saving the workstation settings\n "},
                      LoopFailureCase{"StandardException",
                                      [] {
                                          ContextGuard context("Exporting list");
                                          check::abort_if(true, "Writing output file failed!");
                                      },
                                      "Writing output file failed!", "Exporting list\n "},
                      LoopFailureCase{"PreconditionInAMenuCommand",
                                      [] {
                                          ContextGuard outer("Deleting record");
                                          ContextGuard inner("Selecting record");
                                          // Both guards are still open when the precondition
                                          // throws, so the trace lists the outer context first and
                                          // the inner one indented.
                                          check::precondition(false, "no item selected");
                                      },
                                      "no item selected", "Deleting record\n Selecting record\n "}),
    test::CaseName());

// The user cancelled the retry dialog: the command that needed the database fails, but
// nothing is shown on top of the dialog just answered and the program goes on, whether the
// cancel reached a command or the loop itself; a fault of the program afterwards is still the
// first one.
TEST_F(MessageLoopGuardTest, AnUnreachableDatabaseEndsTheOperationNeverTheProgram) {
    MessageLoopGuard loop = MakeGuard();
    bool failed = false;
    const int exitCode = loop.Run([&] {
        if (!failed) {
            failed = true;
            // Thrown in the loop itself, database_unavailable ends only this round; Run goes on
            // and returns the later 0.
            throw database_unavailable(hr::Fail);
        }
        return 0;
    });
    EXPECT_EQ(exitCode, 0);

    MessageLoopGuard guard = MakeGuard();
    SetCommandFailureGuard(&guard);
    // A command that throws it is silent as well: no box, no shown or written dump, no hook, and
    // the guard stays at state 0.
    RunCommandGuarded([] { throw database_unavailable(hr::Fail); });
    EXPECT_EQ(guard.State(), 0);
    EXPECT_TRUE(prompt.MessageTexts().isEmpty());
    EXPECT_TRUE(prompt.Asks(Kind::TextFile).empty());
    EXPECT_FALSE(QFile::exists(DumpFilePath()));
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(quits.empty());

    prompt.AnswerMessage(answer::Ok); // the failure box
    prompt.AnswerMessage(answer::Ok); // msg::CannotContinue
    // The silent failures did not advance the guard, so this contract failure is handled as a
    // first failure: state 1 and the window destroyed.
    RunCommandGuarded([] { check::precondition(false, "no item selected"); });
    EXPECT_EQ(guard.State(), 1) << "a fault of the program still closes it";
    EXPECT_EQ(destroyed, 1);
    SetCommandFailureGuard(nullptr);
}

TEST_F(MessageLoopGuardTest, UnknownExceptionIsReportedWithCrashAdviceAndThrownOn) {
    MessageLoopGuard guard = MakeGuard();
    prompt.AnswerMessage(answer::Ok);
    // An exception of unknown type is dumped with the crash advice and shown once in the failure
    // style, then rethrown out of Run. It does not rerun the loop, and neither hook runs.
    EXPECT_THROW(guard.Run([]() -> int { throw 42; }), int);

    const QString dump = DumpFile();
    EXPECT_TRUE(dump.contains("\nError: unspecified exception\n"));
    EXPECT_TRUE(dump.contains("DRWTSN32"));
    EXPECT_EQ(prompt.MessageTexts(),
              QStringList{"Operation failed - \nthe error is \"unspecified exception\"\n"});
    EXPECT_EQ(prompt.Asks(Kind::Message)[0].style, kFailureStyle);
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(quits.empty());
}

// ---- start-up ---------------------------------------------------------------------------

TEST_F(GuardTest, RunGuardedPassesTheResultOnWithStatusOne) {
    for (const bool result : {true, false}) {
        // Both true and false come back unchanged in result with status 1, so status, not result,
        // tells a normal return from a caught failure.
        const GuardedOutcome outcome = RunGuarded([result] { return result; });
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.result, result);
    }
    EXPECT_TRUE(prompt.Log().empty());
}

struct StartupFailureCase {
    const char* name;
    friend void PrintTo(const StartupFailureCase& c, std::ostream* out) { *out << c.name; }
    std::function<bool()> operation;
    std::string text;
    // Compared whole, so the icon and foreground bits matter as well as the buttons.
    unsigned style;
};

class RunGuardedTest : public GuardTest,
                       public ::testing::WithParamInterface<StartupFailureCase> {};

TEST_P(RunGuardedTest, ReportsTheFailureAndReturnsStatusThree) {
    const StartupFailureCase& c = GetParam();
    prompt.AnswerMessage(answer::Ok);
    const GuardedOutcome outcome = RunGuarded(c.operation);
    // Every caught failure gives status 3 after exactly one ask.
    EXPECT_EQ(outcome.status, 3);
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].text.toStdString(), c.text);
    EXPECT_EQ(prompt.Log()[0].style, c.style);
}

// A system-call failure shows only its contexts after "Operation failed - " with OK. An engine
// result goes through the database report with Yes/No and a closing line. A contract failure and
// database_unavailable use the failure box and its style, the latter with no contexts, and
// anything else gets a fixed text with OK.
INSTANTIATE_TEST_SUITE_P(
    Catches, RunGuardedTest,
    ::testing::Values(
        StartupFailureCase{"SystemCallShowsTheContexts",
                           [] {
                               FailSystemCall(EIO);
                               return true;
                           },
                           "Operation failed - saving the workstation settings\n ", mb::Ok},
        // Thrown unchecked: the guard must mark it handled, or destroying it would throw again.
        StartupFailureCase{"EngineResultRunsTheDatabaseReport",
                           []() -> bool { throw CHResult(hr::CommandTextError); },
                           "The database did not accept the command.\n"
                           "\noperation could not be completed. exiting now.",
                           mb::YesNo},
        StartupFailureCase{"ContractShowsTheFailureBox",
                           []() -> bool {
                               ContextGuard context("loading the workstation settings");
                               check::assertion(false, "could not load MSJET40.DLL version info.");
                               return true;
                           },
                           "Operation failed - \nthe error is \"could not load MSJET40.DLL "
                           "version info.\"\nloading the workstation settings\n ",
                           kFailureStyle},
        StartupFailureCase{"UnreachableDatabaseIsAStandardException",
                           []() -> bool { throw database_unavailable(LockedResult); },
                           "Operation failed - \nthe error is \"database unavailable\"\n",
                           kFailureStyle},
        StartupFailureCase{"AnythingElse", []() -> bool { throw 3.5; },
                           "unspecified exception caught in CQuilApp::InitInstance", mb::Ok}),
    test::CaseName());

TEST_F(GuardTest, RunGuardedEmptiesTheContextsItShows) {
    prompt.AnswerMessage(answer::Ok);
    RunGuarded([] {
        FailSystemCall(EIO);
        return true;
    });
    // The box took the contexts, so none are left for a later report.
    EXPECT_TRUE(TakeContextTrace(false).isEmpty());
}

// ---- the administration dialog ----------------------------------------------------------

struct AdminFailureCase {
    const char* name;
    friend void PrintTo(const AdminFailureCase& c, std::ostream* out) { *out << c.name; }
    std::function<void()> handler;
    std::string text;
    // Compared only through mb::ButtonMask, so icon bits do not matter here.
    unsigned buttons;
};

class AdministrationGuardTest : public GuardTest,
                                public ::testing::WithParamInterface<AdminFailureCase> {};

TEST_P(AdministrationGuardTest, ShowsTheFailureAndLetsTheDialogGoOn) {
    const AdminFailureCase& c = GetParam();
    prompt.AnswerMessage(answer::Ok);
    // Each of these failures must be absorbed, so the administration dialog stays open.
    EXPECT_NO_THROW(RunAdministrationGuarded(c.handler));
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].text.toStdString(), c.text);
    EXPECT_EQ(prompt.Log()[0].style & mb::ButtonMask, c.buttons);
    EXPECT_TRUE(TakeContextTrace(false).isEmpty());
}

// A system call shows its code in eight hexadecimal digits, then its contexts. An engine result
// uses the database report with Yes/No, and a standard exception shows the error report after
// "exception raised:".
INSTANTIATE_TEST_SUITE_P(
    Catches, AdministrationGuardTest,
    ::testing::Values(
        AdminFailureCase{"SystemCallShowsItsErrorCode", [] { FailSystemCall(ENOSPC); },
                         "GetLastError returned 0000001c\r\nsaving the workstation settings\n ",
                         mb::Ok},
        AdminFailureCase{"EngineResultRunsTheDatabaseReport",
                         [] {
                             ContextGuard context("Compacting database");
                             throw CHResult(hr::DataSourceExists);
                         },
                         "The database already exists.\n"
                         "\nexception raised:\r\nCompacting database\n ",
                         mb::YesNo},
        AdminFailureCase{"StandardExceptionShowsTheErrorReport",
                         [] {
                             ContextGuard context("Locking database");
                             check::assertion(false, "database lock failed");
                         },
                         "exception raised:\r\nthe error is \"database lock failed\"\n"
                         "Locking database\n ",
                         mb::Ok}),
    test::CaseName());

TEST_F(GuardTest, AdministrationGuardLetsUnknownExceptionsThrough) {
    // Only unknown exception types pass through, and they do so without any ask.
    EXPECT_THROW(RunAdministrationGuarded([] { throw 7; }), int);
    EXPECT_TRUE(prompt.Log().empty());
}

} // namespace
} // namespace quil
