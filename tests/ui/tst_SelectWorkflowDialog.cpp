/*
 * Tests CSelectWorkflowDialog in two ways. First it shows the dialog directly and checks its
 * texts, its radio buttons, its default and hidden buttons, and the help signal. Then it runs the
 * dialog modally through QtUserPrompt::SelectWorkflow, where a test::WhenModal callback picks a
 * radio button and ends the dialog by OK, Return, Escape or close. The data rows fix which endings
 * return the picked index and which keep the initial one, and they check that the disabled import
 * button cannot change the result.
 */
#include "ModalDriver.h"
#include "ui/dialogs/QtUserPrompt.h"
#include "ui/dialogs/SelectWorkflowDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace quil;

namespace {

// Returns null when no child has that objectName, and the tests dereference the result unchecked,
// so each name here must match an objectName the dialog sets.
template <typename T> T* Child(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QLatin1String(name));
}

} // namespace

class SelectWorkflowDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsItsControls();
    void onlyOkReadsTheChoice_data();
    void onlyOkReadsTheChoice();
};

void SelectWorkflowDialogTest::showsItsControls() {
    CSelectWorkflowDialog dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select workflow"));
    auto* standard = Child<QRadioButton>(&dialog, "standardWorkflow");
    auto* simple = Child<QRadioButton>(&dialog, "simpleWorkflow");
    auto* imported = Child<QRadioButton>(&dialog, "importWorkflow");
    QCOMPARE(standard->text(), QStringLiteral("Standard workflow for medium and large sized teams "
                                              "with separate hotline and/or test department"));
    QCOMPARE(simple->text(), QStringLiteral("Simple workflow for small teams without separate "
                                            "hotline and test department"));
    QCOMPARE(imported->text(), QStringLiteral("import your own workflow"));
    // With no initial index given, the standard button starts checked; the row "ok, standard"
    // expects index 0 for this button.
    QVERIFY(standard->isChecked());
    QVERIFY(standard->isEnabled() && simple->isEnabled());
    QVERIFY(!imported->isEnabled());
    QCOMPARE(Child<QLabel>(&dialog, "introText")->text(),
             QStringLiteral("Select the workflow you want to use. The workflow helps you selecting "
                            "the right status of a defect. You can change your selection later at "
                            "any time you like."));
    QVERIFY(Child<QPushButton>(&dialog, "okButton")->isDefault());
    // The cancel button exists but is hidden, so the dialog can only be left by OK, Return, Escape
    // or closing the window.
    QVERIFY(!Child<QPushButton>(&dialog, "cancelButton")->isVisible());
    auto* help = Child<QPushButton>(&dialog, "helpButton");
    QVERIFY(help->isVisible());
    QCOMPARE(help->text(), QStringLiteral("&Help"));
    // Help only emits helpRequested: the spy counts one emission and the dialog is still visible
    // afterwards.
    QSignalSpy helpAsked(&dialog, &CSelectWorkflowDialog::helpRequested);
    help->click();
    QCOMPARE(helpAsked.count(), 1);
    QVERIFY(dialog.isVisible());
}

// Each row passes initial to SelectWorkflow and expects an index back; the rows show 0 for
// standard and 1 for simple, e.g. "starts at simple" passes 1 and gets 1 with no click.
void SelectWorkflowDialogTest::onlyOkReadsTheChoice_data() {
    QTest::addColumn<int>("initial");
    QTest::addColumn<QString>("pick"); // radio button to click first, or empty
    QTest::addColumn<QString>("end");  // "ok", "enter", "escape" or "close"
    QTest::addColumn<int>("expected");
    QTest::newRow("ok, standard") << 0 << ""
                                  << "ok" << 0;
    QTest::newRow("ok, simple") << 0 << "simpleWorkflow"
                                << "ok" << 1;
    QTest::newRow("enter, simple") << 0 << "simpleWorkflow"
                                   << "enter" << 1;
    QTest::newRow("escape keeps standard") << 0 << "simpleWorkflow"
                                           << "escape" << 0;
    QTest::newRow("close keeps standard") << 0 << "simpleWorkflow"
                                          << "close" << 0;
    QTest::newRow("starts at simple") << 1 << ""
                                      << "ok" << 1;
    // Clicking a disabled radio button changes nothing, so the standard choice stays and 0 is
    // returned.
    QTest::newRow("import cannot be chosen") << 0 << "importWorkflow"
                                             << "ok" << 0;
}

// Through the prompt, as the database creation asks.
void SelectWorkflowDialogTest::onlyOkReadsTheChoice() {
    QFETCH(int, initial);
    QFETCH(QString, pick);
    QFETCH(QString, end);
    QFETCH(int, expected);
    QtUserPrompt prompt;
    // The callback runs once the dialog is up in its modal loop and must end the dialog itself, or
    // SelectWorkflow would not return.
    const auto watch = test::WhenModal<CSelectWorkflowDialog>([&](CSelectWorkflowDialog* dialog) {
        // pick is an objectName of one of the three radio buttons; an empty pick keeps the initial
        // choice.
        if (!pick.isEmpty())
            QTest::mouseClick(dialog->findChild<QRadioButton*>(pick), Qt::LeftButton);
        // Return acts through the default OK button, so "enter" expects the same result as "ok";
        // Escape and close reject, and the expected value stays at the initial index.
        if (end == QLatin1String("ok"))
            QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        else if (end == QLatin1String("enter"))
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (end == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    // Blocks in the dialog's loop until the callback ends it; only an accepted dialog reports the
    // clicked button, e.g. "escape keeps standard" clicks simple yet gets 0.
    QCOMPARE(prompt.SelectWorkflow(initial), expected);
}

QTEST_MAIN(SelectWorkflowDialogTest)
#include "tst_SelectWorkflowDialog.moc"
