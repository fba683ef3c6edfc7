/*
 * Checks the About box's title, version text, web address, icon and right-aligned memory labels,
 * and how its two memory figures move as the process maps and unmaps a large block. Each reading
 * creates, shows and hides a fresh dialog, so the figures come from showing alone. Each showing
 * compares its in-use figure with the one from the showing before, so the three readings must stay
 * in this order.
 */
#include "app/ProgramVersion.h"
#include "ui/dialogs/AboutDialog.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <sys/mman.h>

using quil::CAboutDialog;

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
    CAboutDialog dialog;
    dialog.show();
    // Both figures are read as label text: the in-use figure as a whole number of kilobytes, and
    // the growth as a signed string that the checks below match against a pattern.
    const Figures figures{Label(dialog, "memoryInUse")->text().toLong(),
                          Label(dialog, "memoryGrowth")->text()};
    dialog.hide();
    return figures;
}

} // namespace

class AboutDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsIdentity();
    void figuresFollowTheMemoryInUse();
};

void AboutDialogTest::showsIdentity() {
    CAboutDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Quillon"));
    QCOMPARE(Label(dialog, "versionText")->text(), quil::ProgramVersionText());
    QVERIFY(
        Label(dialog, "webAddress")->text().contains(QStringLiteral("https://quillon.invalid/")));
    QVERIFY(!Label(dialog, "icon")->pixmap().isNull());
    QVERIFY(Label(dialog, "memoryInUse")->alignment() & Qt::AlignRight);
    QVERIFY(Label(dialog, "memoryGrowth")->alignment() & Qt::AlignRight);
}

// One test for the whole life of the reference reading: it lives as long as the process.
void AboutDialogTest::figuresFollowTheMemoryInUse() {
    // 64 × 1024 KB makes a 64 MiB block. The checks allow 1024 KB less, so any reading of 64512 KB
    // or more counts as the whole block.
    constexpr long kBlockKb = 64 * 1024;
    const Figures first = ShowOnce();
    QVERIFY(first.inUse > 0);
    // The first showing is its own reference, so its growth is exactly "0".
    QCOMPARE(first.growth, QStringLiteral("0"));

    // Mapped directly: a heap allocator (or a sanitizer's) may keep freed memory mapped.
    const size_t blockBytes = size_t(kBlockKb) * 1024;
    // No page of the block is ever written, yet the figures must still rise by about its size.
    void* block =
        mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(block != MAP_FAILED);
    const Figures grown = ShowOnce();
    QVERIFY2(grown.growth.contains(QRegularExpression(QStringLiteral("^\\d+$"))),
             qPrintable(grown.growth));
    QVERIFY2(grown.growth.toLong() >= kBlockKb - 1024, qPrintable(grown.growth));
    QVERIFY(grown.inUse >= first.inUse + kBlockKb - 1024);

    QCOMPARE(munmap(block, blockBytes), 0);
    const Figures shrunk = ShowOnce();
    QVERIFY2(shrunk.growth.contains(QRegularExpression(QStringLiteral("^-\\d+$"))),
             qPrintable(shrunk.growth));
    QVERIFY2(shrunk.growth.mid(1).toLong() >= kBlockKb - 1024, qPrintable(shrunk.growth));
    // The growth equals the drop between the second and third in-use figures exactly, so it is
    // measured against the previous showing and not against the first.
    QCOMPARE(shrunk.inUse - grown.inUse, shrunk.growth.toLong());
}

QTEST_MAIN(AboutDialogTest)
#include "tst_AboutDialog.moc"
