#pragma once

#include "base/PrivateFiles.h"

#include <QString>

namespace quil {

// The common start of a mail's temporary file names: the private folder, "id_", the number
// (the defect id, or 0 and 1 for the files of a tool run) and "_QL" with the process id in hex.
QString TempFileBase(long number);

} // namespace quil
