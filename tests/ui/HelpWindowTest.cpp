/*
 * Tests CHelpWindow, which shows the user guide from the resource USER-GUIDE.md in a text browser
 * next to a tree of contents. The fixture shows a 900x600 window, makes it active and finds the
 * "guide" browser and the "contents" tree by name. The tests check that the contents mirror the
 * guide's headings and lead to them, that back and forward retrace the sections visited, that the
 * find field cycles through matches, and that pictures scale to the text width. Two more tests
 * check that the window fits a small screen and that the guide names no source paths.
 */
#include "ui/dialogs/HelpWindow.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFragment>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace quil {
namespace {

// An unreadable resource gives an empty string, which the heading test then catches through its
// count check.
QString GuideSource() {
    QFile source(QStringLiteral(":/help/USER-GUIDE.md"));
    return source.open(QIODevice::ReadOnly) ? QString::fromUtf8(source.readAll()) : QString();
}

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(900, 600);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        guide_ = window_.findChild<QTextBrowser*>(QStringLiteral("guide"));
        contents_ = window_.findChild<QTreeWidget*>(QStringLiteral("contents"));
        ASSERT_NE(guide_, nullptr);
        ASSERT_NE(contents_, nullptr);
    }

    QToolButton* Button(const char* name) {
        return window_.findChild<QToolButton*>(QLatin1String(name));
    }
    // The result is empty when no entry is current.
    QString CurrentEntry() const {
        return contents_->currentItem() ? contents_->currentItem()->text(0) : QString();
    }

    CHelpWindow window_;
    QTextBrowser* guide_ = nullptr;
    QTreeWidget* contents_ = nullptr;
};

TEST_F(HelpWindowTest, TheContentsListEveryHeadingAndLeadToIt) {
    QStringList headings;
    // A heading is the text after the first space of a line starting with '#', so "## Quick
    // search" gives "Quick search". Walked depth-first, the tree must list exactly these, in
    // order.
    for (const QString& line : GuideSource().split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1Char('#')))
            headings << line.section(QLatin1Char(' '), 1);
    // More than ten headings shows that the parse really found the guide's structure.
    ASSERT_GT(headings.size(), 10);
    QStringList listed;
    for (QTreeWidgetItemIterator it(contents_); *it; ++it)
        listed << (*it)->text(0);
    EXPECT_EQ(listed, headings);

    for (const char* heading : {"Quick search", "Users", "When something goes wrong"}) {
        const auto found =
            contents_->findItems(QLatin1String(heading), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << heading;
        // Scrolling comes first so that the click lands on a visible item.
        contents_->scrollToItem(found.front());
        const QRect place = contents_->visualItemRect(found.front());
        QTest::mouseClick(contents_->viewport(), Qt::LeftButton, {}, place.center());
        EXPECT_EQ(guide_->textCursor().block().text(), QLatin1String(heading));
        const QTextBlock shown =
            guide_->cursorForPosition(QPoint(4, 4)).block(); // the top line of the text
        EXPECT_TRUE(shown.text() == QLatin1String(heading) ||
                    guide_->verticalScrollBar()->value() == guide_->verticalScrollBar()->maximum())
            << heading << " is at the top unless the text ends below it";
    }
}

TEST_F(HelpWindowTest, BackAndForwardRetraceTheSectionsVisited) {
    window_.ShowSection(QStringLiteral("Mail"));
    // The scroll position of Mail is kept so that Back can be checked to return exactly there.
    const int mailAt = guide_->verticalScrollBar()->value();
    window_.ShowSection(QStringLiteral("Options"));
    EXPECT_TRUE(Button("back")->isEnabled());
    EXPECT_FALSE(Button("forward")->isEnabled());

    QTest::mouseClick(Button("back"), Qt::LeftButton);
    EXPECT_EQ(guide_->verticalScrollBar()->value(), mailAt);
    EXPECT_EQ(CurrentEntry(), QStringLiteral("Mail")) << "the contents follow";
    EXPECT_TRUE(Button("forward")->isEnabled());

    // Alt+Right and Alt+Left must move through the history whether the text or the contents has
    // the focus.
    for (QWidget* reader : {static_cast<QWidget*>(guide_), static_cast<QWidget*>(contents_)}) {
        reader->setFocus();
        QTest::keyClick(reader, Qt::Key_Right, Qt::AltModifier);
        EXPECT_EQ(CurrentEntry(), QStringLiteral("Options")) << reader->objectName().toStdString();
        QTest::keyClick(reader, Qt::Key_Left, Qt::AltModifier);
        EXPECT_EQ(CurrentEntry(), QStringLiteral("Mail")) << reader->objectName().toStdString();
    }
}

TEST_F(HelpWindowTest, TheFindFieldSelectsEachPlaceInTurnAndSaysWhenThereIsNone) {
    const QString text = guide_->toPlainText();
    const int places = int(text.count(QStringLiteral("compact"), Qt::CaseInsensitive));
    // At least two matches are needed to tell a move to the next place from a wrap back to the
    // first.
    ASSERT_GE(places, 2);
    QTest::keyClick(&window_, Qt::Key_F, Qt::ControlModifier);
    auto* find = window_.findChild<QLineEdit*>(QStringLiteral("findInGuide"));
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->hasFocus()) << "Ctrl+F reaches the field";
    QTest::keyClicks(find, QStringLiteral("COMPACT"));
    QList<int> found;
    // places+1 presses: the last one passes the final match and must land on the first again,
    // while the first two must move forward in the text.
    for (int i = 0; i <= places; ++i) {
        QTest::keyClick(find, Qt::Key_Return);
        EXPECT_EQ(guide_->textCursor().selectedText().toLower(), QStringLiteral("compact"));
        found << guide_->textCursor().selectionStart();
    }
    EXPECT_EQ(found.last(), found.first()) << "after the last place the first comes again";
    EXPECT_LT(found[0], found[1]);
    auto* notFound = window_.findChild<QLabel*>(QStringLiteral("notFound"));
    EXPECT_FALSE(notFound->isVisible());
    find->clear();
    // For text the guide does not contain, Return shows the notFound label.
    QTest::keyClicks(find, QStringLiteral("zzqx"));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_TRUE(notFound->isVisible());
}

TEST_F(HelpWindowTest, PicturesAreNoWiderThanTheTextAndKeepTheirShape) {
    // At a wide and a narrow width, each picture must be wider than zero, fit the viewport, not be
    // scaled above its natural size, and keep its aspect ratio within 0.01.
    for (const int width : {1200, 520}) {
        window_.resize(width, 600);
        // The short wait lets the document lay out again at the new width.
        QTest::qWait(50);
        const int room = guide_->viewport()->width();
        int pictures = 0;
        for (QTextBlock block = guide_->document()->begin(); block.isValid();
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isImageFormat())
                    continue;
                const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
                ++pictures;
                EXPECT_GT(picture.width(), 0) << picture.name().toStdString();
                EXPECT_LE(picture.width(), room) << picture.name().toStdString();
                const QSize made(QImage(QStringLiteral(":/help/") + picture.name()).size());
                EXPECT_LE(picture.width(), made.width());
                EXPECT_NEAR(picture.height() / picture.width(),
                            double(made.height()) / made.width(), 0.01);
            }
        }
        EXPECT_GE(pictures, 3) << width;
    }
}

TEST(HelpWindowSizeTest, FitsTheScreenItOpensOn) {
    CHelpWindow window;
    const QRect screen = window.screen()->availableGeometry();
    // The test means something only on a screen narrower than 1000 pixels, so it stops on a larger
    // one.
    ASSERT_LT(screen.width(), 1000) << "the test screen is small enough to show the fault";
    EXPECT_LE(window.width(), screen.width());
    EXPECT_LE(window.height(), screen.height());
}

TEST(UserGuideTest, NamesNoPlaceInTheSources) {
    const QString text = GuideSource();
    // The guide must not mention source folders or .cpp files.
    for (const char* folder : {"docs/", "src/", "tools/", "tests/", "build/", ".cpp"})
        EXPECT_FALSE(text.contains(QLatin1String(folder))) << folder;
}

} // namespace
} // namespace quil
