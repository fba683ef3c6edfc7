/*
 * Tests the login and template selection dialogs, both built straight from their inputs and run
 * through QtUserPrompt. The prompt's calls return an answer with a selection, or an optional
 * index. Widgets are found by object name, so the dialogs must keep the names users,
 * administration and templates. Modal runs are driven by test::WhenModal callbacks that pick an
 * entry or press a key and so end the dialog.
 */
#include "ModalDriver.h"
#include "ui/defect/TemplateSelectionDialog.h"
#include "ui/dialogs/LoginDialog.h"
#include "ui/dialogs/QtUserPrompt.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace quil {

class LoginAndTemplateDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void loginShowsTheEntriesWithTheirSelection();
    void loginAnswersWithTheSelectedEntry_data();
    void loginAnswersWithTheSelectedEntry();
    void templateRowsCarryTheirShortcuts();
    void templateKeysChoose_data();
    void templateKeysChoose();
};

namespace {

// Three entries with Tom Kruse preselected at index 2. The first entry carries -1 as its number
// and the others carry their own.
LoginRequest TwoUsers() {
    LoginRequest request;
    request.entries = {{"<add user...>", -1}, {"Anna Berg", 1001}, {"Tom Kruse", 1002}};
    request.selected = 2;
    return request;
}

QStringList Subjects(int count) {
    QStringList subjects;
    for (int i = 1; i <= count; ++i)
        subjects << QStringLiteral("template %1").arg(i);
    return subjects;
}

} // namespace

void LoginAndTemplateDialogsTest::loginShowsTheEntriesWithTheirSelection() {
    CLoginDialog dialog(TwoUsers());
    auto* users = dialog.findChild<QComboBox*>("users");
    QVERIFY(users);
    QCOMPARE(users->count(), 3);
    QCOMPARE(users->currentText(), QString("Tom Kruse"));
    QCOMPARE(dialog.Selected(), 2);
    // The administration button stays hidden for this request.
    QVERIFY(!dialog.findChild<QPushButton*>("administration")->isVisible());
}

void LoginAndTemplateDialogsTest::loginAnswersWithTheSelectedEntry_data() {
    QTest::addColumn<int>("pick");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("selected");
    // Escape returns Cancel, yet the entry picked before it still comes back as the selection.
    // Choosing the first, add-user entry is an ordinary Ok.
    QTest::newRow("ok with Anna") << 1 << true << answer::Ok << 1;
    QTest::newRow("ok with add user") << 0 << true << answer::Ok << 0;
    QTest::newRow("escape") << 1 << false << answer::Cancel << 1;
}

void LoginAndTemplateDialogsTest::loginAnswersWithTheSelectedEntry() {
    QFETCH(int, pick);
    QFETCH(bool, accept);
    QFETCH(int, result);
    QFETCH(int, selected);
    QtUserPrompt prompt;
    const auto watch = test::WhenModal<CLoginDialog>([&](CLoginDialog* dialog) {
        dialog->findChild<QComboBox*>("users")->setCurrentIndex(pick);
        QTest::keyClick(dialog, accept ? Qt::Key_Return : Qt::Key_Escape);
    });
    const LoginAnswer answerGiven = prompt.LoginDialog(TwoUsers());
    QCOMPARE(answerGiven.result, result);
    QCOMPARE(answerGiven.selected, selected);
}

void LoginAndTemplateDialogsTest::templateRowsCarryTheirShortcuts() {
    // Twelve rows, with row 11 chosen at the start. Rows 0 to 8 show the shortcuts 1 to 9, row 9
    // shows 0, and rows from 10 on have none.
    CTemplateSelectionDialog dialog(Subjects(12), 11);
    auto* list = dialog.findChild<QTreeWidget*>("templates");
    QVERIFY(list);
    QCOMPARE(list->topLevelItemCount(), 12);
    QCOMPARE(list->topLevelItem(0)->text(0), QString("1"));
    QCOMPARE(list->topLevelItem(8)->text(0), QString("9"));
    QCOMPARE(list->topLevelItem(9)->text(0), QString("0"));
    QCOMPARE(list->topLevelItem(10)->text(0), QString());
    QCOMPARE(list->topLevelItem(11)->text(1), QString("template 12"));
    QCOMPARE(dialog.Chosen(), 11);
}

void LoginAndTemplateDialogsTest::templateKeysChoose_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected"); // -1: cancelled
    QTest::newRow("digit 4") << 4 << int(Qt::Key_4) << 3;
    // Key 0 picks index 9, the tenth row, so this row gives the dialog twelve subjects.
    QTest::newRow("digit 0 is the tenth") << 12 << int(Qt::Key_0) << 9;
    // Space and Return both accept the initially chosen row 1 and do not move the selection.
    QTest::newRow("space keeps the initial row") << 4 << int(Qt::Key_Space) << 1;
    QTest::newRow("enter") << 4 << int(Qt::Key_Return) << 1;
    QTest::newRow("escape") << 4 << int(Qt::Key_Escape) << -1;
}

void LoginAndTemplateDialogsTest::templateKeysChoose() {
    QFETCH(int, count);
    QFETCH(int, key);
    QFETCH(int, expected);
    QtUserPrompt prompt;
    const auto watch =
        test::WhenModal<CTemplateSelectionDialog>([&](CTemplateSelectionDialog* dialog) {
            auto* list = dialog->findChild<QTreeWidget*>("templates");
            // Escape goes to the dialog. Digits, Space and Return go to the list widget.
            if (key == Qt::Key_Escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::keyClick(list, Qt::Key(key));
            // A digit without its row leaves the dialog open: end it for the test.
            if (dialog->isVisible())
                dialog->reject();
        });
    const std::optional<int> chosen = prompt.SelectTemplate(Subjects(count), 1);
    // A cancelled dialog gives no value, which is read here as -1.
    QCOMPARE(chosen.value_or(-1), expected);
}

} // namespace quil

QTEST_MAIN(quil::LoginAndTemplateDialogsTest)
#include "tst_LoginAndTemplateDialogs.moc"
