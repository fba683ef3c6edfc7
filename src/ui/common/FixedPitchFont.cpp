#include "FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace quil {

QFont FixedPitchFont(const QFont& preferred) {
    if (QFontInfo(preferred).fixedPitch())
        return preferred;
    QFont font = preferred;
    font.setStyleHint(QFont::TypeWriter);
    font.setFamily(QStringLiteral("monospace"));
    if (QFontInfo(font).fixedPitch())
        return font;
    // Fontconfig may put first under "monospace" a font it does not count as fixed-pitch
    // (one with a few wide glyphs), and a family list names such aliases too: only the font
    // a family really resolves to counts.
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        font.setFamily(family);
        if (QFontInfo(font).fixedPitch())
            return font;
    }
    return preferred;
}

} // namespace quil
