#include "ui/dialogs/AboutDialog.h"
#include "app/ProgramVersion.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/mman.h>

namespace quil {
namespace {

QLabel* Label(const QWidget& dialog, const char* name) {
    return dialog.findChild<QLabel*>(QLatin1String(name));
}

struct Figures {
    long inUse;
    QString growth;
};

// Shows the box once, as the About command does, and reads its two figures.
Figures ShowOnce() {
    CAboutDialog dialog(QString{});
    dialog.show();
    const Figures figures{Label(dialog, "memoryInUse")->text().toLong(),
                          Label(dialog, "memoryGrowth")->text()};
    dialog.hide();
    return figures;
}

bool IsWholeNumber(const QString& text, bool negative) {
    return text.contains(
        QRegularExpression(negative ? QStringLiteral("^-\\d+$") : QStringLiteral("^\\d+$")));
}

TEST(AboutDialogTest, ShowsIdentity) {
    CAboutDialog dialog(QString{});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Quillon"));
    EXPECT_EQ(Label(dialog, "versionText")->text(), ProgramVersionText());
    EXPECT_FALSE(Label(dialog, "icon")->pixmap().isNull());
    EXPECT_TRUE(Label(dialog, "memoryInUse")->alignment() & Qt::AlignRight);
    EXPECT_TRUE(Label(dialog, "memoryGrowth")->alignment() & Qt::AlignRight);
}

// The box names the team's homepage when one is set, and no placeholder address without one.
TEST(AboutDialogTest, NamesTheHomepageOnlyWhenOneIsSet) {
    CAboutDialog without(QString{});
    EXPECT_EQ(Label(without, "webAddress"), nullptr);
    for (const QLabel* label : without.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("://"))) << label->text().toStdString();

    CAboutDialog with(QStringLiteral("https://tracker.example.org/?a=1&b=\"2\""));
    const QLabel* web = Label(with, "webAddress");
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(web->text().contains(
        QStringLiteral(">https://tracker.example.org/?a=1&amp;b=&quot;2&quot;<")))
        << web->text().toStdString();
}

// One test for the whole life of the reference reading: it lives as long as the process.
TEST(AboutDialogTest, FiguresFollowTheMemoryInUse) {
    constexpr long kBlockKb = 64 * 1024;
    const Figures first = ShowOnce();
    EXPECT_GT(first.inUse, 0);
    EXPECT_EQ(first.growth, QStringLiteral("0"));

    // Mapped directly: a heap allocator (or a sanitizer's) may keep freed memory mapped.
    const size_t blockBytes = size_t(kBlockKb) * 1024;
    void* block =
        mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    const Figures grown = ShowOnce();
    EXPECT_TRUE(IsWholeNumber(grown.growth, false)) << grown.growth.toStdString();
    EXPECT_GE(grown.growth.toLong(), kBlockKb - 1024) << grown.growth.toStdString();
    EXPECT_GE(grown.inUse, first.inUse + kBlockKb - 1024);

    ASSERT_EQ(munmap(block, blockBytes), 0);
    const Figures shrunk = ShowOnce();
    EXPECT_TRUE(IsWholeNumber(shrunk.growth, true)) << shrunk.growth.toStdString();
    EXPECT_GE(shrunk.growth.mid(1).toLong(), kBlockKb - 1024) << shrunk.growth.toStdString();
    EXPECT_EQ(shrunk.inUse - grown.inUse, shrunk.growth.toLong());
}

} // namespace
} // namespace quil
