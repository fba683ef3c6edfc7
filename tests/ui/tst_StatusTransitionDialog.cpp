/*
 * Tests CStatusTransitionDialog against lookup lists read from new databases created with the two
 * built-in workflows; initTestCase builds these once. Small helpers find widgets by objectName and
 * click list rows at their visual centres, as a user would. The tests cover the list of steps
 * offered from a status, the blank separator row, the "show all" checkbox, the comment-word check
 * answered through ScriptedPrompt, cancelling, and a step that vanishes while the dialog is modal,
 * which makes exec throw.
 */
#include "ModalDriver.h"
#include "base/Check.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "defects/LookupLists.h"
#include "storage/DbFiles.h"
#include "storage/DbSession.h"
#include "storage/SchemaSetup.h"
#include "storage/Workflow.h"
#include "support/ScriptedPrompt.h"
#include "ui/defect/StatusTransitionDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace quil {

// Resource numbers handed to LoadWorkflowResource when the test databases are created.
constexpr int kStandardWorkflow = 230;
constexpr int kSimpleWorkflow = 233;

class StatusTransitionDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showsTheWorkflowStepsOfOpen();
    void aSeparatorCannotBeChosen();
    void showAllOffersEveryStatus();
    void tooFewWordsAskFirst();
    void enoughWordsOrShowAllAcceptAtOnce_data();
    void enoughWordsOrShowAllAcceptAtOnce();
    void cancelKeepsTheStatus();
    void aVanishedStepFailsAfterTheDialog();

private:
    // Filled once in initTestCase and only read by the tests; aVanishedStepFailsAfterTheDialog
    // works on a copy so it can clear the transitions.
    LookupLists standard_;
    LookupLists simple_;
};

namespace {

// The lookup lists of a new database with a built-in workflow.
LookupLists NewDatabaseLists(int workflowResource) {
    // The temporary folder and its database are deleted when this function returns, so only the
    // lists read into memory survive. Any failure to create, set up or open the database returns
    // empty lists, which the checks in initTestCase then report.
    QTemporaryDir folder;
    const QString path = folder.filePath("workflow.quil");
    LookupLists lists;
    if (db::CreateDatabaseFile(path) != hr::Ok ||
        !InitializeDatabase(path, [workflowResource](db::Session& session) {
            return LoadWorkflowResource(workflowResource, session);
        }))
        return lists;
    db::Session session;
    if (session.Open(path) == hr::Ok)
        ReadLookupLists(lists, [&]() -> db::Session& { return session; });
    return lists;
}

QListWidget* List(QWidget* dialog) {
    return dialog->findChild<QListWidget*>("statusList");
}

QLineEdit* CommentField(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>("comment");
}

QPushButton* Button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(name);
}

QString Description(QWidget* dialog) {
    return dialog->findChild<QLabel*>("description")->text();
}

QStringList Texts(QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

int RowOf(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    // Returns -1 when no item text matches exactly, e.g. a status name without its " *" suffix.
    return found.isEmpty() ? -1 : list->row(found.first());
}

void ClickRow(QListWidget* list, int row) {
    // Item views take mouse events on their viewport, so the click goes there at the centre of the
    // row's rectangle.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// As the mouse does it: the first click selects the row, the second is the double-click.
void DoubleClickRow(QListWidget* list, int row) {
    ClickRow(list, row);
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void ToggleShowAll(QWidget* dialog) {
    dialog->findChild<QCheckBox*>("showAll")->click();
}

// An unknown id gives an empty name, which then finds no row unless it matches the blank
// separator.
QString StatusName(const LookupLists& lists, qint32 id) {
    const StatusEntry* status = FindStatus(lists, id);
    return status ? status->name : QString();
}

} // namespace

void StatusTransitionDialogTest::initTestCase() {
    standard_ = NewDatabaseLists(kStandardWorkflow);
    simple_ = NewDatabaseLists(kSimpleWorkflow);
    // simple_ is checked only for transitions; showAllOffersEveryStatus also relies on its
    // statuses.
    QVERIFY(!standard_.statuses.empty() && !standard_.transitions.empty());
    QVERIFY(!simple_.transitions.empty());
}

void StatusTransitionDialogTest::showsTheWorkflowStepsOfOpen() {
    // From status 2 the list shows the workflow steps, then a blank separator, then the rows
    // marked with " *". Row 0 starts current, and its description is the one of status 3.
    CStatusTransitionDialog dialog(standard_, 2);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.windowTitle(), QString("Statustransition"));
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    QVERIFY(labels.contains("new status:"));
    QVERIFY(labels.contains("Description:"));
    QVERIFY(labels.contains("Comment:"));
    auto* showAll = dialog.findChild<QCheckBox*>("showAll");
    QCOMPARE(showAll->text(), QString("show &all"));
    QVERIFY(!showAll->isChecked());
    QVERIFY(Button(&dialog, "ok")->isDefault());
    QCOMPARE(Button(&dialog, "cancel")->text(), QString("Cancel"));

    QListWidget* list = List(&dialog);
    QCOMPARE(Texts(list), (QStringList{"in progress", "fixed", "", "rejected *", "obsolete *",
                                       "merged *", "new *"}));
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(Button(&dialog, "ok")->isEnabled());
    QCOMPARE(Description(&dialog), FindStatus(standard_, 3)->description);
    QVERIFY(!Description(&dialog).isEmpty());

    // Row 3, "rejected *", is status 7, as its description shows.
    ClickRow(list, 3);
    QCOMPARE(list->currentRow(), 3);
    QCOMPARE(Description(&dialog), FindStatus(standard_, 7)->description);
    QVERIFY(Button(&dialog, "ok")->isEnabled());
}

void StatusTransitionDialogTest::aSeparatorCannotBeChosen() {
    test::ScriptedPrompt prompt;
    CStatusTransitionDialog dialog(standard_, 2);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = List(&dialog);

    // Selecting the separator disables OK and clears the description.
    ClickRow(list, 2);
    QVERIFY(!Button(&dialog, "ok")->isEnabled());
    QCOMPARE(Description(&dialog), QString());

    // Neither a double-click on the separator nor Return in the comment field accepts the dialog
    // or asks anything; the status stays 2.
    DoubleClickRow(list, 2);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QTest::keyClick(CommentField(&dialog), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.CurrentStatus(), 2);
    QVERIFY(prompt.Log().empty());

    // A double-click on a step that can be taken acts as OK.
    DoubleClickRow(list, 1);
    // Row 1, "fixed", is status 4.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.CurrentStatus(), 4);
}

void StatusTransitionDialogTest::showAllOffersEveryStatus() {
    // Status 1 has no steps in the simple workflow, so the list starts empty and OK is disabled.
    CStatusTransitionDialog dialog(simple_, 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = List(&dialog);
    QCOMPARE(list->count(), 0);
    QVERIFY(!Button(&dialog, "ok")->isEnabled());
    QCOMPARE(Description(&dialog), QString());

    // Show all lists every status in the order of simple_.statuses and makes the current status,
    // "new" (its description is that of status 1), the current row.
    ToggleShowAll(&dialog);
    QCOMPARE(list->count(), int(simple_.statuses.size()));
    for (int row = 0; row < list->count(); ++row)
        QCOMPARE(list->item(row)->text(), simple_.statuses[size_t(row)].name);
    QCOMPARE(list->currentItem()->text(), QString("new"));
    QVERIFY(list->currentItem()->isSelected());
    QVERIFY(Button(&dialog, "ok")->isEnabled());
    QCOMPARE(Description(&dialog), FindStatus(simple_, 1)->description);

    // Back to the workflow's (empty) choice.
    ToggleShowAll(&dialog);
    QCOMPARE(list->count(), 0);
    QVERIFY(!Button(&dialog, "ok")->isEnabled());
}

void StatusTransitionDialogTest::tooFewWordsAskFirst() {
    test::ScriptedPrompt prompt;
    CStatusTransitionDialog dialog(standard_, 2);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = List(&dialog);
    // "not valid" has two words; choosing "rejected *" needs three, so OK asks first.
    ClickRow(list, RowOf(list, "rejected *"));
    QTest::keyClicks(CommentField(&dialog), "not valid");

    // Answering Yes keeps the dialog open with the status unchanged, puts focus in the comment
    // field and selects its text for editing.
    prompt.AnswerMessage(answer::Yes);
    QTest::mouseClick(Button(&dialog, "ok"), Qt::LeftButton);
    QCOMPARE(prompt.MessageTexts(), QStringList{FormatMessage(msg::TooFewCommentWords, 3)});
    QVERIFY(prompt.MessageTexts().first().contains("at least 3 words"));
    QCOMPARE(prompt.Log().back().style & mb::ButtonMask, mb::YesNo);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.CurrentStatus(), 2);
    QCOMPARE(dialog.focusWidget(), CommentField(&dialog));
    QCOMPARE(CommentField(&dialog)->selectedText(), QString("not valid"));

    // Answering No to the same question accepts status 7 with the short comment; the prompt was
    // shown a second time.
    prompt.AnswerMessage(answer::No);
    QTest::keyClick(CommentField(&dialog), Qt::Key_Return);
    QCOMPARE(prompt.MessageTexts().size(), 2);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.CurrentStatus(), 7);
    QCOMPARE(dialog.Comment(), QString("not valid"));
}

void StatusTransitionDialogTest::enoughWordsOrShowAllAcceptAtOnce_data() {
    QTest::addColumn<qint32>("current");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<qint32>("chosen");
    QTest::addColumn<QString>("comment");
    // "not a real defect" has four words, which satisfies the three-word minimum for status 7.
    QTest::newRow("three words") << 2 << false << 7 << "not a real defect";
    QTest::newRow("no words needed") << 2 << false << 3 << "";
    // With show all checked, no words are asked for, even for status 10 outside the workflow or
    // for the current status 2 again.
    QTest::newRow("show all, outside the workflow") << 2 << true << 10 << "";
    QTest::newRow("show all, the same status again") << 2 << true << 2 << "x";
}

void StatusTransitionDialogTest::enoughWordsOrShowAllAcceptAtOnce() {
    QFETCH(qint32, current);
    QFETCH(bool, showAll);
    QFETCH(qint32, chosen);
    QFETCH(QString, comment);
    test::ScriptedPrompt prompt;
    CStatusTransitionDialog dialog(standard_, current);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = List(&dialog);
    if (showAll)
        ToggleShowAll(&dialog);
    // Only status 7 carries the " *" suffix among the rows these cases use, and only in the
    // workflow list; the show-all list holds the plain names.
    const QString text =
        StatusName(standard_, chosen) + (showAll || chosen != 7 ? QString() : QStringLiteral(" *"));
    const int row = RowOf(list, text);
    QVERIFY2(row >= 0, qPrintable(text));
    ClickRow(list, row);
    QTest::keyClicks(CommentField(&dialog), comment);
    QTest::mouseClick(Button(&dialog, "ok"), Qt::LeftButton);
    // An empty log proves that the dialog accepted without any message.
    QVERIFY(prompt.Log().empty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.CurrentStatus(), chosen);
    QCOMPARE(dialog.Comment(), comment);
}

void StatusTransitionDialogTest::cancelKeepsTheStatus() {
    CStatusTransitionDialog dialog(standard_, 2);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Row 1 is selected before cancelling, yet the status stays 2 and the comment stays empty.
    ClickRow(List(&dialog), 1);
    QTest::mouseClick(Button(&dialog, "cancel"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.CurrentStatus(), 2);
    QCOMPARE(dialog.Comment(), QString());
}

// The lists can be reloaded while the dialog is open (the refresh runs in its loop); a step
// that is gone by OK is a failure that leaves the dialog and travels on from exec.
void StatusTransitionDialogTest::aVanishedStepFailsAfterTheDialog() {
    // The dialog is built on this local copy. Clearing its transitions inside the modal callback
    // is seen when OK is pressed, and standard_ stays intact for the other tests.
    LookupLists lists = standard_;
    CStatusTransitionDialog dialog(lists, 2);
    const auto watch = test::WhenModal<CStatusTransitionDialog>([&](CStatusTransitionDialog* d) {
        lists.transitions.clear();
        QTest::mouseClick(Button(d, "ok"), Qt::LeftButton);
    });
    QString failure;
    try {
        // The invariant_violated thrown while OK is handled leaves the modal loop and comes out of
        // exec; the dialog is hidden and the status is still 2.
        dialog.exec();
    } catch (const check::invariant_violated& error) {
        failure = QString::fromLatin1(error.what());
    }
    QCOMPARE(failure, QString("cannot find status transition that the user selected"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.CurrentStatus(), 2);
}

} // namespace quil

QTEST_MAIN(quil::StatusTransitionDialogTest)
#include "tst_StatusTransitionDialog.moc"
