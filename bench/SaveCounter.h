#pragma once

#include <QString>

namespace quil::bench {

// The contention benchmark counts the saves of a defect in its subject, as a suffix
// " [saves N]", so that a save lost to another workstation shows as a missing count.
qint64 SaveCount(const QString& subject);
// The subject with its count set to `count` (the suffix added when it has none).
QString WithSaveCount(const QString& subject, qint64 count);

} // namespace quil::bench
