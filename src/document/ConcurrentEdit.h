#pragma once

#include "defects/DefectRecord.h"

#include <optional>

namespace quil {

// Another workstation saved a defect while this user was editing it. The user's changes are
// the fields where `edited` differs from `read` (the defect as this workstation read it), the
// other user's those where `stored` differs from it. When no field was changed on both sides
// to different values, the result is the stored version with the user's changes on top;
// otherwise nothing, and the user has to choose. The history counts like every other field:
// two appends to it clash.
std::optional<DefectRecord> MergeConcurrentEdits(const DefectRecord& read,
                                                 const DefectRecord& edited,
                                                 const DefectRecord& stored);

} // namespace quil
