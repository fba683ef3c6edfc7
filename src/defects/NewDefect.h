#pragma once

#include "DefectRecord.h"

namespace quil {

struct LookupLists;

// A new defect as it starts: a copy of the template (or a blank one called "new defect"), in
// the workflow's first status, from the user who creates it and addressed to him unless the
// template names someone, opened now, with an empty history. It has no id yet: the insert
// gives it one.
DefectRecord NewDefectRecord(const DefectRecord* templateRecord, qint32 userId,
                             const LookupLists& lookups, double now);

} // namespace quil
