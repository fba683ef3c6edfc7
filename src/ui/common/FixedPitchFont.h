#pragma once

#include <QFont>

namespace quil {

// The preferred font when it is fixed-pitch; otherwise the "monospace" family with the
// typewriter hint; otherwise the first installed family that is fixed-pitch. Size and weight
// stay those of the preferred font. Where no fixed-pitch font is installed, the preferred one.
QFont FixedPitchFont(const QFont& preferred);

} // namespace quil
