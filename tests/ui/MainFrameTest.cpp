#include "ui/frame/MainFrame.h"
#include "base/CommandIds.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "filters_views/DefectColumnTable.h"
#include "support/TempFolder.h"
#include "ui/MainFrameFixture.h"
#include "ui/ModalDriver.h"
#include "ui/common/QuilApplication.h"
#include "ui/defect/DefectListView.h"
#include "ui/defect/DefectView.h"
#include "ui/defect/StatusTransitionDialog.h"
#include "ui/dialogs/OrganizeFilterDialog.h"
#include "ui/dialogs/OrganizeViewsDialog.h"
#include "ui/dialogs/QtUserPrompt.h"
#include "ui/dialogs/SetupListsDialog.h"
#include "ui/frame/FrameShell.h"
#include "ui/frame/GlobalHotkey.h"
#include "ui/frame/TrayIconController.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace quil {
namespace {

using test::kAnna;
using test::ScriptedPrompt;

using test::FakeTraySink;

class MainFrameTest : public test::MainFrameFixture {};

TEST_F(MainFrameTest, NewDefectTypedAndSavedWithTheKeyboardReachesListAndDatabase) {
    OpenFrame();
    Press(Qt::CTRL | Qt::Key_N);
    // The blank record leaves the component unset: the list's first entry stands for it.
    auto* component = frame_->findChild<QComboBox*>(QStringLiteral("component"));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->currentText(), QStringLiteral("<none>"));
    auto* subject = frame_->findChild<QLineEdit*>(QStringLiteral("subject"));
    ASSERT_NE(subject, nullptr);
    subject->setFocus();
    subject->selectAll();
    QTest::keyClicks(subject, QStringLiteral("Crash on save"));
    EXPECT_TRUE(frame_->Command(cmd::SaveRecord)->isEnabled()) << "typing enables Save";
    Press(Qt::CTRL | Qt::Key_S);

    EXPECT_EQ(Query("SELECT subject, fromid FROM defectlist"),
              QStringList{QStringLiteral("Crash on save|1001")});
    EXPECT_EQ(Query("SELECT component FROM component JOIN defectlist ON componentid = "
                    "component_id"),
              QStringList{QStringLiteral("<none>")});
    EXPECT_TRUE(ListColumn(2).contains(QStringLiteral("Crash on save")));
    EXPECT_FALSE(frame_->Command(cmd::SaveRecord)->isEnabled()) << "nothing left to save";
}

TEST_F(MainFrameTest, CtrlFAWordAndEnterNarrowTheListAndEscapeBringsItBack) {
    AddDefect(QStringLiteral("Crash on start"));
    AddDefect(QStringLiteral("slow export"));
    AddDefect(QStringLiteral("crash when saving"));
    OpenFrame();
    frame_->FormView()->findChild<QLineEdit*>(QStringLiteral("subject"))->setFocus();
    Press(Qt::CTRL | Qt::Key_F);
    auto* search = frame_->findChild<QLineEdit*>(QStringLiteral("quickSearch"));
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->hasFocus()) << "Ctrl+F reaches the search from the form";
    QTest::keyClicks(search, QStringLiteral("CRASH"));
    Press(Qt::Key_Return);
    EXPECT_EQ(ListColumn(2), QStringList({"Crash on start", "crash when saving"}));
    EXPECT_EQ(frame_->findChild<QLabel*>(QStringLiteral("messagePane"))->text(),
              QStringLiteral("2 of 3 entries (searched)"));
    Press(Qt::CTRL | Qt::Key_F);
    Press(Qt::Key_Escape);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(ListColumn(2).size(), 3);
}

TEST_F(MainFrameTest, DownOrEnterInTheSearchMakesTheFirstDefectFoundCurrentInTheList) {
    AddDefect(QStringLiteral("slow export"));
    const qint32 firstHit = AddDefect(QStringLiteral("Crash on start"));
    const qint32 secondHit = AddDefect(QStringLiteral("crash when saving"));
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        OpenFrame();
        auto* list = frame_->findChild<QWidget*>(QStringLiteral("defectList"));
        Press(Qt::CTRL | Qt::Key_F);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("crash"));
        Press(key);
        EXPECT_EQ(ListColumn(2), QStringList({"Crash on start", "crash when saving"}));
        EXPECT_EQ(doc_->Current().Id(), firstHit);
        EXPECT_TRUE(doc_->List().Selection().isRowSelected(0));
        EXPECT_EQ(QApplication::focusWidget(), list) << "the list takes the next keys";
        Press(Qt::Key_Down);
        EXPECT_EQ(doc_->Current().Id(), secondHit) << "Down goes on in the list";
        frame_.reset();
    }
}

TEST_F(MainFrameTest, ASearchThatFindsNothingSaysSoAboveAFormWithoutADefect) {
    AddDefect(QStringLiteral("Crash on start"));
    OpenFrame();
    Press(Qt::CTRL | Qt::Key_F);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("<b>zzz</b>"));
    Press(Qt::Key_Return);
    EXPECT_EQ(ListColumn(2), QStringList());
    auto* noMatch = frame_->findChild<QLabel*>(QStringLiteral("noMatch"));
    ASSERT_NE(noMatch, nullptr);
    EXPECT_TRUE(noMatch->isVisible());
    EXPECT_EQ(noMatch->text(), QStringLiteral("No defect matches \"<b>zzz</b>\"."));
    EXPECT_EQ(noMatch->textFormat(), Qt::PlainText) << "typed words are never markup";
    EXPECT_EQ(frame_->findChild<QPushButton*>(QStringLiteral("status"))->text(), QString())
        << "no status of a defect that is not there";
    EXPECT_EQ(frame_->findChild<QLabel*>(QStringLiteral("defectId"))->text(), QString());

    Press(Qt::Key_Escape);
    EXPECT_FALSE(noMatch->isVisible());
    EXPECT_EQ(frame_->findChild<QLabel*>(QStringLiteral("defectId"))->text(),
              QString::number(doc_->Current().Id()));
}

TEST_F(MainFrameTest, ContextHelpOpensTheGuideAtTheSectionOfTheFocusedControl) {
    AddDefect(QStringLiteral("one"));
    OpenFrame();
    const struct {
        const char* focus;
        const char* section;
    } cases[] = {{"defectList", "The defect list"},
                 {"quickSearch", "Quick search"},
                 {"subject", "The defect form"}};
    for (const auto& c : cases) {
        auto* target = frame_->findChild<QWidget*>(QLatin1String(c.focus));
        ASSERT_NE(target, nullptr) << c.focus;
        frame_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
        target->setFocus();
        frame_->Command(cmd::ContextHelp)->trigger();
        auto* guide = frame_->findChild<QTextBrowser*>(QStringLiteral("guide"));
        ASSERT_NE(guide, nullptr);
        EXPECT_TRUE(guide->isVisible());
        EXPECT_EQ(guide->textCursor().block().text(), QLatin1String(c.section)) << c.focus;
    }
    frame_->Command(cmd::HelpTopics)->trigger();
    auto* guide = frame_->findChild<QTextBrowser*>(QStringLiteral("guide"));
    EXPECT_TRUE(guide->toPlainText().startsWith(QStringLiteral("Quillon user guide")));
    // Every heading of the text shows as one: text that reads like a tag must not swallow the
    // rest of the guide.
    QFile source(QStringLiteral(":/help/USER-GUIDE.md"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QStringList shownHeadings;
    for (QTextBlock block = guide->document()->begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() > 0)
            shownHeadings << block.text();
    for (const QString& line : QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#'))) {
            EXPECT_TRUE(shownHeadings.contains(line.section(QLatin1Char(' '), 1)))
                << line.toStdString();
        }
    }
    EXPECT_FALSE(
        guide->document()
            ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/main-window.png")))
            .isNull())
        << "the guide's pictures travel with it";
}

TEST_F(MainFrameTest, HeaderClickSortsTheListByThatColumn) {
    AddDefect(QStringLiteral("beta"));
    AddDefect(QStringLiteral("alpha"));
    AddDefect(QStringLiteral("gamma"));
    OpenFrame();
    QHeaderView* header = frame_->ListView()->horizontalHeader();
    ASSERT_FALSE(header->isSectionHidden(2)) << "the subject column is shown";

    header->sectionClicked(2);
    const QStringList first = ListColumn(2);
    header->sectionClicked(2);
    const QStringList second = ListColumn(2);

    const QStringList ascending{"alpha", "beta", "gamma"};
    const QStringList descending{"gamma", "beta", "alpha"};
    EXPECT_TRUE((first == ascending && second == descending) ||
                (first == descending && second == ascending))
        << first.join(',').toStdString() << " then " << second.join(',').toStdString();
}

// The header marks the column the list is sorted by, in the view's direction, also after
// clicks with the mouse, which the header would otherwise mark by its own rule.
TEST_F(MainFrameTest, TheHeaderShowsTheColumnAndDirectionOfTheSort) {
    AddDefect(QStringLiteral("beta"));
    AddDefect(QStringLiteral("alpha"));
    OpenFrame();
    QHeaderView* header = frame_->ListView()->horizontalHeader();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 0) << "the default view sorts by the id";
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    const auto clickSubject = [&] {
        const QPoint inside(header->sectionViewportPosition(2) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inside);
    };
    clickSubject();
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(ListColumn(2), (QStringList{"alpha", "beta"}));
    clickSubject();
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(ListColumn(2), (QStringList{"beta", "alpha"}));
}

// "On" and "My defects" are seen pressed at a glance: pressed, most of the button takes the
// highlight colour of a selected row; released, none of it does.
TEST_F(MainFrameTest, TheDialogBarsSwitchesShowTheirPressedState) {
    OpenFrame();
    const auto highlighted = [](QToolButton* button) {
        const QColor mark = button->palette().color(QPalette::Active, QPalette::Highlight);
        const QImage image = button->grab().toImage();
        int marked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                marked += std::abs(c.red() - mark.red()) + std::abs(c.green() - mark.green()) +
                              std::abs(c.blue() - mark.blue()) <=
                          24;
            }
        return double(marked) / (image.width() * image.height());
    };
    for (const char* name : {"filterOn", "myDefects"}) {
        auto* button = frame_->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_FALSE(button->isChecked()) << name;
        EXPECT_LT(highlighted(button), 0.05) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(button->isChecked()) << name;
        EXPECT_GT(highlighted(button), 0.5) << name;
    }
    EXPECT_TRUE(doc_->List().State().MyDefects());
}

TEST_F(MainFrameTest, ArrowKeysInTheListMoveTheCurrentDefect) {
    const qint32 one = AddDefect(QStringLiteral("one"));
    const qint32 two = AddDefect(QStringLiteral("two"));
    OpenFrame();
    CDefectListView* list = frame_->ListView();
    const int shown = doc_->List().Model().RowOf(doc_->Current().Id());
    EXPECT_TRUE(doc_->List().Selection().isRowSelected(shown))
        << "the current defect's row is selected";
    list->setFocus();
    frame_->Command(cmd::FirstRecord)->trigger();
    const qint32 start = doc_->Current().Id();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_NE(doc_->Current().Id(), start);
    EXPECT_TRUE((start == one && doc_->Current().Id() == two) ||
                (start == two && doc_->Current().Id() == one));
}

// The list keeps its horizontal place while the current defect moves; only a refresh puts it
// back to the left edge.
TEST_F(MainFrameTest, TheListKeepsItsHorizontalPlaceWhileTheCurrentDefectMoves) {
    for (const char* subject : {"one", "two", "three", "four"})
        AddDefect(QString::fromLatin1(subject));
    OpenFrame();
    QScrollBar* across = frame_->ListView()->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 300) << "the default view is wider than the window";
    frame_->Command(cmd::FirstRecord)->trigger();
    struct Move {
        const char* name;
        std::function<void()> run;
    };
    const Move moves[] = {
        {"next (F8)", [&] { frame_->Command(cmd::NextRecord)->trigger(); }},
        {"previous (Shift+F8)", [&] { frame_->Command(cmd::PreviousRecord)->trigger(); }},
        {"last", [&] { frame_->Command(cmd::LastRecord)->trigger(); }},
        {"delete (Ctrl+D)",
         [&] {
             prompt_.AnswerMessage(answer::Yes);
             frame_->Command(cmd::DeleteRecord)->trigger();
         }},
        {"insert (Ctrl+N)", [&] { frame_->Command(cmd::NewDefect)->trigger(); }},
    };
    for (const Move& move : moves) {
        across->setValue(250);
        const qint32 before = doc_->Current().Id();
        move.run();
        QCoreApplication::processEvents(); // the list's delayed layout included
        EXPECT_NE(doc_->Current().Id(), before) << move.name;
        EXPECT_EQ(across->value(), 250) << move.name;
    }

    across->setValue(250);
    frame_->Command(cmd::Refresh)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(across->value(), across->minimum()) << "a refresh starts at the left edge";
}

TEST_F(MainFrameTest, ExportWritesTheListToTheChosenFileInTheFormatOfItsExtension) {
    AddDefect(QStringLiteral("exported one"));
    AddDefect(QStringLiteral("exported two"));
    OpenFrame();
    const QString path = folder_.Path("list.csv");
    prompt_.AnswerFile(path);
    frame_->Command(cmd::Export)->trigger();

    const auto asked = prompt_.Asks(ScriptedPrompt::Kind::File);
    ASSERT_EQ(asked.size(), 1u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("exported one")));
    EXPECT_TRUE(written.contains(QStringLiteral("exported two")));
    EXPECT_FALSE(written.startsWith(QStringLiteral("<?xml"))) << "csv, not xml";
}

TEST_F(MainFrameTest, StatusBarShowsTheUserAndTheCount) {
    AddDefect(QStringLiteral("one"));
    OpenFrame();
    EXPECT_EQ(frame_->findChild<QLabel*>(QStringLiteral("userPane"))->text(),
              QStringLiteral("Anna Berg"));
    EXPECT_EQ(frame_->findChild<QLabel*>(QStringLiteral("messagePane"))->text(),
              MessageText(msg::OneEntryCount));
}

TEST_F(MainFrameTest, CommandsOfLaterWorkArePresentButDisabled) {
    OpenFrame();
    ASSERT_NE(frame_->Command(cmd::FilterDialog), nullptr);
    EXPECT_FALSE(frame_->Command(cmd::FilterDialog)->isEnabled());
    // Organizing filters and views works on the list the window shows.
    EXPECT_TRUE(frame_->Command(cmd::OrganizeFilters)->isEnabled());
    EXPECT_TRUE(frame_->Command(cmd::OrganizeViews)->isEnabled());
}

// The window's command opens the dialog; what it stores is in the filter combo box at once.
TEST_F(MainFrameTest, OrganizeFiltersRefillsTheFilterComboBox) {
    OpenFrame();
    auto* combo = frame_->findChild<QComboBox*>(QStringLiteral("filterCombo"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->findText(QStringLiteral("*default")), -1);
    const auto watch = test::WhenModal<COrganizeFilterDialog>([](COrganizeFilterDialog* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("copy"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("exit"))->click();
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Exit did not end the dialog";
            dialog->reject();
        }
    });
    frame_->Command(cmd::OrganizeFilters)->trigger();
    EXPECT_NE(combo->findText(QStringLiteral("*default")), -1)
        << "the private copy of the first row, \"default\"";
}

TEST_F(MainFrameTest, OrganizeViewsOpensFromTheWindowAndTheViewComboShowsTheCopyAtOnce) {
    OpenFrame();
    QAction* command = frame_->Command(cmd::OrganizeViews);
    ASSERT_TRUE(command->isEnabled());
    auto* combo = frame_->findChild<QComboBox*>(QStringLiteral("viewCombo"));
    ASSERT_NE(combo, nullptr);
    const int before = combo->count();
    bool shown = false;
    auto watch = test::WhenModal<COrganizeViewsDialog>([&](COrganizeViewsDialog* dialog) {
        shown = true;
        auto* rows = dialog->findChild<QTreeWidget*>(QStringLiteral("views"));
        rows->setCurrentItem(rows->topLevelItem(0)); // "default"
        dialog->findChild<QPushButton*>(QStringLiteral("copy"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("exit"))->click();
    });
    // Through the command: a key click with Shift would leave Shift held for the next test's
    // start-up, which then offers the administration dialog.
    command->trigger();
    EXPECT_TRUE(shown);
    ASSERT_EQ(combo->count(), before + 1);
    EXPECT_GE(combo->findText(QStringLiteral("*default")), 0);
}

TEST_F(MainFrameTest, ClosingWithoutTrayShowsHint1003AndEndsAfterTheDocumentAgrees) {
    OpenFrame();
    prompt_.AnswerHint({answer::Ok, false});
    EXPECT_TRUE(frame_->close());
    const auto hints = prompt_.Asks(ScriptedPrompt::Kind::Hint);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].hint.messageId, msg::TrayIconOffer);
    EXPECT_FALSE(frame_->Tray().IsShown());
}

TEST_F(MainFrameTest, ClosingWithTheTrayShownHidesTheWindowAndKeepsRunning) {
    UseNotificationArea(true);
    OpenFrame();
    frame_->ShowTrayIcon(true);
    prompt_.AnswerHint({answer::Ok, false});
    EXPECT_FALSE(frame_->close()) << "the close is turned into hiding";
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_TRUE(frame_->Tray().IsShown());
    EXPECT_EQ(prompt_.Asks(ScriptedPrompt::Kind::Hint).at(0).hint.messageId, msg::HidingInTray);

    frame_->Command(cmd::OpenQuillon)->trigger(); // the tray's "Open Quillon"
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_EQ(TheLocalSettings().mainWindowIsVisible, 1);
}

// "Use the tray icon" on a desktop without a notification area: hidden, the window could come
// back only through the hotkey, so the close box ends the program as without the tray.
TEST_F(MainFrameTest, ClosingWithTheTrayOnButNoNotificationAreaEndsTheProgram) {
    UseNotificationArea(false);
    OpenFrame();
    frame_->ShowTrayIcon(true);
    ASSERT_TRUE(frame_->Tray().IsShown());
    EXPECT_TRUE(frame_->close()) << "closed, not hidden";
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_FALSE(frame_->Tray().IsShown()) << "the icon goes with the program";
    EXPECT_TRUE(prompt_.Asks(ScriptedPrompt::Kind::Hint).empty())
        << "neither the hint about hiding nor the one that offers the tray is true here";
}

TEST_F(MainFrameTest, QuitRefusedByTheDocumentShowsTheHiddenWindowAndKeepsTheIcon) {
    OpenFrame();
    frame_->ShowTrayIcon(true);
    // A changed column width: closing asks whether to keep the view, and Cancel refuses.
    QHeaderView* header = frame_->ListView()->horizontalHeader();
    header->resizeSection(2, header->sectionSize(2) + 40);
    frame_->hide();
    prompt_.AnswerMessage(answer::Cancel);
    frame_->Command(cmd::AppExit)->trigger();
    EXPECT_EQ(prompt_.MessageTexts().size(), 1);
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_TRUE(frame_->Tray().IsShown());
}

// Database administration closes the document, saves the workstation settings and opens
// again through the administration dialog; without a database the program ends.
TEST_F(MainFrameTest, DatabaseAdministrationReopensOrEndsTheProgram) {
    AddDefect(QStringLiteral("listed"));
    const QString store = folder_.Path("workstation.ini");
    OpenFrame();
    frame_->SetSettingsStore(
        [store] { return std::make_unique<QSettings>(store, QSettings::IniFormat); });

    prompt_.AnswerAdministration(path_);
    prompt_.AnswerLogin({answer::Ok, 1}); // Anna, after "<add user...>"
    frame_->Command(cmd::DatabaseAdministration)->trigger();
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_TRUE(doc_->User().IsLoggedIn());
    EXPECT_EQ(doc_->List().Model().rowCount(), 1);
    EXPECT_TRUE(QFile::exists(store)) << "the settings were saved before the document closed";

    prompt_.AnswerAdministration(std::nullopt);
    frame_->Command(cmd::DatabaseAdministration)->trigger();
    EXPECT_TRUE(TheLocalSettings().skipSettingsSaveOnExit);
    QTest::qWait(50); // the close request is posted
    EXPECT_FALSE(frame_->isVisible());
}

// The title names the open database, and the next one after database administration.
TEST_F(MainFrameTest, TheTitleNamesTheOpenDatabase) {
    qputenv("XDG_CONFIG_HOME", folder_.Path("config").toLocal8Bit());
    const QString other = folder_.Path("other.quil");
    ASSERT_TRUE(QFile::copy(path_, other));
    OpenFrame();
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("team.quil - Quillon"));

    prompt_.AnswerAdministration(other);
    prompt_.AnswerLogin({answer::Ok, 1}); // Anna, after "<add user...>"
    frame_->Command(cmd::DatabaseAdministration)->trigger();
    ASSERT_TRUE(doc_->User().IsLoggedIn());
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("other.quil - Quillon"));
}

// While a dialog waits for an answer, the form's or the window's own, the hotkey only brings it
// forward and the list is not refreshed under it; the refresh runs once the dialog is closed.
TEST_F(MainFrameTest, WhileADialogIsOpenTheHotkeyAndTheRefreshWait) {
    AddDefect(QStringLiteral("one"));
    OpenFrame();
    auto* hotkey = frame_->findChild<GlobalHotkey*>();
    ASSERT_NE(hotkey, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> openers = {
        {"status dialog",
         [&] { frame_->FormView()->findChild<QPushButton*>(QStringLiteral("status"))->click(); }},
        {"about box", [&] { frame_->Command(cmd::AppAbout)->trigger(); }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        const int before = doc_->List().Model().rowCount();
        AddDefect(QStringLiteral("another"), test::kTom); // shown by the next refresh
        frame_->StartTimer(2, 10);
        int rowsUnderDialog = -1;
        bool dialogStayedInFront = false;
        const auto watch = test::WhenModal<QDialog>([&](QDialog* dialog) {
            emit hotkey->pressed();
            QTest::qWait(150);
            rowsUnderDialog = doc_->List().Model().rowCount();
            dialogStayedInFront = QApplication::activeModalWidget() == dialog;
            dialog->reject();
        });
        open();

        EXPECT_EQ(rowsUnderDialog, before);
        EXPECT_TRUE(dialogStayedInFront);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return doc_->List().Model().rowCount() == before + 1; }, 2000))
            << "the refresh ran after the dialog";
        EXPECT_EQ(Query("SELECT count(*) FROM defectlist"),
                  QStringList{QString::number(before + 1)})
            << "no new defect";
    }
}

// The server goes away under a defect being edited: Ctrl+S offers the retry dialog and Cancel
// fails that save only. The program runs on with the typed subject in the form, the status
// bar says it is not connected, and once the server is back Ctrl+S stores the edits.
class MainFrameServerTest : public test::MainFrameFixture {
protected:
    test::Engine TheEngine() const override { return test::Engine::Server; }
};

TEST_F(MainFrameServerTest, CancelInTheRetryDialogKeepsTheProgramAndTheEdits) {
    const qint32 defect = AddDefect(QStringLiteral("before"));
    const QString database = Query(QStringLiteral("SELECT current_database()")).first();
    OpenFrame();
    ASSERT_EQ(doc_->Current().Id(), defect);
    auto* subject = frame_->findChild<QLineEdit*>(QStringLiteral("subject"));
    subject->setFocus();
    subject->selectAll();
    QTest::keyClicks(subject, QStringLiteral("typed while away"));

    test::ServerDatabase::AllowConnections(database, false);
    prompt_.AnswerRetry(answer::Cancel);
    Press(Qt::CTRL | Qt::Key_S);
    QTest::qWait(20);
    EXPECT_EQ(prompt_.Asks(ScriptedPrompt::Kind::Retry).size(), 1u);
    EXPECT_TRUE(prompt_.MessageTexts().isEmpty()) << "nothing but the retry dialog";
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_TRUE(subject->isEnabled());
    EXPECT_EQ(subject->text(), QStringLiteral("typed while away"));
    EXPECT_TRUE(frame_->Command(cmd::SaveRecord)->isEnabled());
    auto* pane = frame_->findChild<QLabel*>(QStringLiteral("messagePane"));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->text(), OfflineNotice::NotConnectedText());

    prompt_.AnswerRetry(answer::Retry,
                        [&] { test::ServerDatabase::AllowConnections(database, true); });
    Press(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(prompt_.Asks(ScriptedPrompt::Kind::Retry).size(), 2u);
    session_.Close(); // the test's own session was cut off too
    ASSERT_EQ(session_.Open(path_), hr::Ok);
    EXPECT_EQ(
        Query(QStringLiteral("SELECT subject FROM defectlist WHERE defect_id=%1").arg(defect)),
        QStringList{QStringLiteral("typed while away")});
}

// Another workstation holds the file's write lock for longer than the busy timeout: moving to
// a row whose defect cannot be read is reported there, the defect shown stays current in the
// list as in the form, and the window goes on working.
TEST_F(MainFrameTest, ARowThatCannotBeReadIsReportedAndTheWindowStaysUsable) {
    AddDefect(QStringLiteral("first"));
    AddDefect(QStringLiteral("second"));
    OpenFrame();
    const qint32 top = doc_->List().Model().DefectIdAt(0);
    const qint32 below = doc_->List().Model().DefectIdAt(1);
    ASSERT_EQ(doc_->Current().Id(), top);
    auto* subject = frame_->findChild<QLineEdit*>(QStringLiteral("subject"));
    const QString shown = subject->text();
    QWidget* list = frame_->ListView();
    list->setFocus();

    Execute("BEGIN EXCLUSIVE");
    prompt_.AnswerMessage(answer::Ok);
    QTest::keyClick(list, Qt::Key_Down);
    Execute("ROLLBACK");
    QTest::qWait(20); // the list returns to the current row once the key is handled

    ASSERT_EQ(prompt_.MessageTexts().size(), 1);
    EXPECT_TRUE(prompt_.MessageTexts()[0].contains(QStringLiteral("loading a defect")))
        << prompt_.MessageTexts()[0].toStdString();
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_EQ(doc_->Current().Id(), top);
    EXPECT_EQ(doc_->List().Selection().currentIndex().row(), 0);
    EXPECT_EQ(subject->text(), shown);

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(doc_->Current().Id(), below);
    EXPECT_NE(subject->text(), shown);
}

// A prompt that lets another report of new entries arrive while its question is open.
class ReenteringPrompt : public ScriptedPrompt {
public:
    std::function<void()> whileAsking;
    int MessageBox(const QString& text, unsigned style) override {
        if (whileAsking)
            std::exchange(whileAsking, nullptr)();
        return ScriptedPrompt::MessageBox(text, style);
    }
};

TEST_F(MainFrameTest, NewEntriesAskOnceWhileTheQuestionIsOpen) {
    ReenteringPrompt& prompt = AskThrough(std::make_unique<ReenteringPrompt>());
    OpenFrame();
    frame_->hide();
    prompt.whileAsking = [this] { frame_->NewEntries(true); };
    prompt.AnswerMessage(answer::Yes);
    frame_->NewEntries(true);

    const auto asked = prompt.Asks(ScriptedPrompt::Kind::Message);
    ASSERT_EQ(asked.size(), 1u) << "the second report only blinks";
    EXPECT_EQ(asked[0].text, MessageText(msg::ReadNewEntries));
    EXPECT_TRUE(frame_->isVisible()) << "Yes opens the window";
    EXPECT_EQ(frame_->Tray().State(), tray::Normal);
}

// A new database knows nobody: its first user gives himself in one form, is logged in at
// once and named in the window; no login list comes first.
TEST_F(MainFrameTest, TheFirstUserOfANewDatabaseIsAskedForInOneForm) {
    path_ = test::BuildNewDatabase(folder_, QStringLiteral("fresh.quil"), prompt_);
    frame_ = std::make_unique<CMainFrame>(prompt_, TheLocalSettings());
    doc_ = new CDefectDoc(*frame_, clock_, TheLocalSettings(), prompt_, setup_, frame_.get());
    frame_->SetDocument(doc_);
    prompt_.AnswerFirstUser(FirstUser{"Eve Stone", "eve", "eve@team"});
    ASSERT_TRUE(doc_->OpenDatabase(path_));
    frame_->InitialUpdate();

    EXPECT_TRUE(prompt_.MessageTexts().isEmpty()) << prompt_.MessageTexts().join('/').toStdString();
    EXPECT_TRUE(prompt_.Asks(ScriptedPrompt::Kind::Login).empty());
    EXPECT_EQ(frame_->findChild<QLabel*>(QStringLiteral("userPane"))->text(),
              QStringLiteral("Eve Stone"));
}

// Another member adds himself: the login's "<add user...>" opens the setup lists, where he
// types himself in, and the login that follows offers him.
TEST_F(MainFrameTest, ANewMemberAddsHimselfThroughTheLoginsAddUser) {
    frame_ = std::make_unique<CMainFrame>(prompt_, TheLocalSettings());
    doc_ = new CDefectDoc(*frame_, clock_, TheLocalSettings(), prompt_, setup_, frame_.get());
    frame_->SetDocument(doc_);
    prompt_.AnswerLogin({answer::Ok, 0}); // "<add user...>" sorts before "Anna Berg"
    const auto watch = test::WhenModal<CSetupListsDialog>([](CSetupListsDialog* dialog) {
        const auto type = [dialog](const char* field, const char* text) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QLatin1String(field)),
                             QLatin1String(text));
        };
        type("field_displayname", "Eve Stone");
        type("field_loginname", "eve");
        type("field_email", "eve@team");
        dialog->findChild<QPushButton*>(QStringLiteral("close"))->click();
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Close did not end the dialog";
            dialog->reject();
        }
    });
    prompt_.AnswerLogin({answer::Ok, 2}); // after "<add user...>" and "Anna Berg"
    ASSERT_TRUE(doc_->OpenDatabase(path_));
    frame_->InitialUpdate();

    EXPECT_TRUE(prompt_.MessageTexts().isEmpty()) << prompt_.MessageTexts().join('/').toStdString();
    const auto logins = prompt_.Asks(ScriptedPrompt::Kind::Login);
    ASSERT_EQ(logins.size(), 2u);
    ASSERT_EQ(logins[0].login.entries.size(), 3u);
    ASSERT_EQ(logins[1].login.entries.size(), 4u);
    EXPECT_EQ(logins[1].login.entries[2].text, QStringLiteral("Eve Stone"));
    EXPECT_EQ(frame_->findChild<QLabel*>(QStringLiteral("userPane"))->text(),
              QStringLiteral("Eve Stone"));
}

// The run command's promise: FILE -autologin=NAME opens straight into the window, and with no
// template Ctrl+N then Ctrl+S stores a new defect from that user with one history entry.
TEST_F(MainFrameTest, AutologinThenCtrlNCtrlSStoresABlankDefectFromTheUser) {
    auto* application = qobject_cast<QuilApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    // The system mail goes to a script in place of sendmail that keeps what it receives.
    const QString sendmail = folder_.Path("sendmail");
    folder_.WriteFile("sendmail", "#!/bin/sh\ncat > \"$0.mail\"\n");
    QFile::setPermissions(sendmail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TheLocalSettings().sendmailProgram = sendmail;
    // The new defect is Anna's own: she hears of it only when she asked for her own changes.
    TheLocalSettings().mailOwnChanges = true;
    QtUserPrompt windowPrompt(TheLocalSettings());
    FrameShell shell(*application, windowPrompt, TheLocalSettings());
    CAppCommandLineInfo commandLine;
    commandLine.ParseCommandLine({path_, QStringLiteral("-autologin=anna")});
    ASSERT_TRUE(shell.CreateFrameAndDocument(commandLine, false));
    shell.ShowMainWindow(true);
    CMainFrame* frame = shell.Frame();
    const std::size_t askedBefore = prompt_.Log().size();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->activateWindow();

    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);

    const QStringList rows = Query("SELECT subject, fromid, history FROM defectlist");
    ASSERT_EQ(rows.size(), 1);
    const QStringList fields = rows[0].split('|');
    EXPECT_EQ(fields[0], QStringLiteral("<new defect>"));
    EXPECT_EQ(fields[1].toInt(), kAnna);
    EXPECT_EQ(fields[2].count('\n'), 1) << "one history entry: " << fields[2].toStdString();
    EXPECT_EQ(prompt_.Log().size(), askedBefore) << "nothing was asked";
    const QByteArray mail = test::FileContent(sendmail + ".mail");
    EXPECT_TRUE(mail.contains("From: Anna Berg <anna@team>")) << mail.constData();
    EXPECT_TRUE(mail.contains(":new '<new defect>'")) << mail.constData();
}

// F1 opens the guide where it is pressed: a dialog at its own section, in a guide window the
// waiting dialog does not block, and the main window at the section of the focused control.
TEST_F(MainFrameTest, F1OpensTheGuideAtTheSectionOfTheWindowItIsPressedIn) {
    AddDefect(QStringLiteral("one"));
    OpenFrame();
    const struct {
        CommandId command;
        const char* section;
    } dialogs[] = {{cmd::Options, "Options"},
                   {cmd::OrganizeFilters, "Filters and views"},
                   {cmd::OrganizeViews, "Filters and views"}};
    for (const auto& d : dialogs) {
        QString shown;
        const auto watch = test::WhenModal<QDialog>([&shown](QDialog* dialog) {
            // The keys reach the dialog once the window system has made it the active window.
            EXPECT_TRUE(QTest::qWaitFor([dialog] {
                dialog->activateWindow();
                return QGuiApplication::focusWindow() == dialog->windowHandle();
            }));
            QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
            if (auto* guide = dialog->findChild<QTextBrowser*>(QStringLiteral("guide"))) {
                EXPECT_TRUE(guide->isVisible());
                shown = guide->textCursor().block().text();
            }
            dialog->reject();
        });
        frame_->Command(d.command)->trigger();
        EXPECT_EQ(shown, QLatin1String(d.section)) << Number(d.command);
    }
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    frame_->ListView()->setFocus();
    QTest::keyClick(frame_->ListView(), Qt::Key_F1);
    auto* guide = frame_->findChild<QTextBrowser*>(QStringLiteral("guide"));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->textCursor().block().text(), QStringLiteral("The defect list"));
}

// Maximised on a common screen the list is what one reads most: it gets at least half of the
// height, a handle one can see, and columns wide enough for their dates.
TEST_F(MainFrameTest, TheListGetsHalfTheHeightAndColumnsWideEnoughForTheirContents) {
    AddDefect(QStringLiteral("one"));
    OpenFrame();
    frame_->resize(1280, 860);
    QApplication::processEvents();
    auto* splitter = frame_->findChild<QSplitter*>(QStringLiteral("splitter"));
    ASSERT_NE(splitter, nullptr);
    EXPECT_GE(frame_->ListView()->height(), frame_->FormView()->height());
    EXPECT_GE(splitter->handleWidth(), 5);
    const QHeaderView* header = frame_->ListView()->horizontalHeader();
    for (int column : {column::Opened, column::Modified}) {
        ASSERT_FALSE(header->isSectionHidden(column));
        EXPECT_GE(header->sectionSize(column), frame_->ListView()->ContentWidth(column))
            << "the date is cut in column " << column;
    }
    // The fitted widths are no arrangement of the user's: closing asks nothing about them.
    EXPECT_TRUE(doc_->ConfirmClose());
}

// A right click on the header lists the columns with their check marks; ticking one shows or
// hides it and leaves the menu open for the next.
TEST_F(MainFrameTest, ARightClickOnTheHeaderTicksColumnsInAMenuThatStaysOpen) {
    AddDefect(QStringLiteral("one"));
    OpenFrame();
    QHeaderView* header = frame_->ListView()->horizontalHeader();
    ASSERT_FALSE(header->isSectionHidden(column::Severity));
    const QPoint inside(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, inside, header->mapToGlobal(inside));
    QApplication::sendEvent(header->viewport(), &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu opened";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), kColumnCount);
    EXPECT_EQ(items[column::Severity]->text(), QStringLiteral("Severity"));
    EXPECT_TRUE(items[column::Severity]->isChecked());
    EXPECT_FALSE(items[column::Comments]->isChecked()) << "Details is hidden";

    for (int column : {column::Severity, column::Comments}) {
        const QRect item = menu->actionGeometry(items[column]);
        QTest::mouseClick(menu, Qt::LeftButton, {}, item.center());
        EXPECT_TRUE(menu->isVisible()) << "the menu closed after ticking " << column;
    }
    EXPECT_TRUE(header->isSectionHidden(column::Severity) ||
                header->sectionSize(column::Severity) == 0);
    EXPECT_FALSE(header->isSectionHidden(column::Comments));
    EXPECT_FALSE(items[column::Severity]->isChecked());
    EXPECT_TRUE(items[column::Comments]->isChecked());
    menu->close();
}

} // namespace
} // namespace quil
