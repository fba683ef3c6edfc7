#pragma once

#include "DefectRecord.h"
#include "LookupLists.h"
#include "filters_views/DefectColumnTable.h"

#include <QString>

namespace quil {

// The text of one column of a defect; maxLength < 0 leaves long texts whole.
QString ColumnText(const DefectRecord& record, int columnId, int maxLength,
                   const LookupLists& lists);

} // namespace quil
