#pragma once

#include <QString>

namespace quil::db {

// Placeholder until the translation lands: only parameters.
QString TranslateForServer(const QString& sql);

} // namespace quil::db
