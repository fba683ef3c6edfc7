#pragma once

#include "base/HResult.h"

#include <QString>

namespace quil::db {

// Keeps a failure of our own (no engine's) as the error record of this thread and returns
// the result code.
HRESULT FailWithText(HRESULT result, const QString& description);

} // namespace quil::db
