#include "ui/common/FixedPitchFont.h"
#include "support/QtPrinters.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace quil {
namespace {

// Whether the font a family really resolves to is fixed-pitch on this machine.
bool AnyFixedPitchFontInstalled() {
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family) && QFontInfo(QFont(family)).fixedPitch())
            return true;
    return false;
}

struct FontCase {
    const char* name;
    QFontDatabase::SystemFont preferred;
};

// Whatever the platform offers (on some machines its fixed font resolves to one fontconfig
// does not count as fixed-pitch), the result is fixed-pitch and keeps the preferred size.
TEST(FixedPitchFontTest, IsFixedPitchWhereverAMonospacedFontIsInstalled) {
    if (!AnyFixedPitchFontInstalled())
        GTEST_SKIP() << "no fixed-pitch font is installed";
    const FontCase cases[] = {{"the platform's fixed font", QFontDatabase::FixedFont},
                              {"a proportional font", QFontDatabase::GeneralFont},
                              {"the title font", QFontDatabase::TitleFont}};
    for (const FontCase& c : cases) {
        QFont preferred = QFontDatabase::systemFont(c.preferred);
        preferred.setPointSize(13);
        const QFont chosen = FixedPitchFont(preferred);
        EXPECT_TRUE(QFontInfo(chosen).fixedPitch())
            << c.name << ": " << QFontInfo(chosen).family().toStdString();
        EXPECT_EQ(chosen.pointSize(), 13) << c.name;
    }
}

TEST(FixedPitchFontTest, KeepsAFixedPitchFontAsItIs) {
    if (!AnyFixedPitchFontInstalled())
        GTEST_SKIP() << "no fixed-pitch font is installed";
    const QFont fixed = FixedPitchFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    ASSERT_TRUE(QFontInfo(fixed).fixedPitch());
    EXPECT_EQ(FixedPitchFont(fixed), fixed);
}

} // namespace
} // namespace quil
