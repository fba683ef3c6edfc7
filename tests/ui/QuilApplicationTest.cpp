#include "ui/common/QuilApplication.h"
#include "base/Check.h"
#include "base/FailureReport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "support/ScriptedPrompt.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace quil {
namespace {

using test::ScriptedPrompt;

// A failure escaping a command handler must never travel back through Qt's code: the guard
// reports it with the dump file and the failure box, then closes the program with
// msg::CannotContinue.
TEST(QuilApplicationTest, AFailureInACommandIsReportedAndClosesTheProgram) {
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    auto* app = static_cast<QuilApplication*>(QCoreApplication::instance());
    ScriptedPrompt prompt;
    prompt.AnswerMessage(answer::Ok); // the failure box
    prompt.AnswerMessage(answer::Ok); // msg::CannotContinue

    auto* window = new QPushButton;
    app->SetMainWindow(window);
    QObject::connect(window, &QPushButton::clicked, [] {
        QuilApplication::RunCommand([] { check::precondition(false, "no item selected"); });
    });
    QTimer::singleShot(0, window, [window] { window->click(); });
    const QPointer<QPushButton> watched(window);
    const int exitCode = app->RunGuardedLoop();
    EXPECT_TRUE(watched.isNull()) << "the guard destroys the main window";

    EXPECT_EQ(exitCode, 0);
    const QStringList shown = prompt.MessageTexts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Operation failed - \nthe error is \"no item selected\"\n"));
    EXPECT_EQ(shown[1], MessageText(msg::CannotContinue));
    QFile dump(DumpFilePath());
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dump.readAll().contains("Error: no item selected\n"));
}

} // namespace
} // namespace quil
