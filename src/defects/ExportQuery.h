#pragma once

#include "ListQuery.h"

#include <QString>

namespace quil {

// "SELECT" and every column of the stored view DefectListQuery over the list's join, then the
// list's WHERE and ORDER BY: what the export writes for the rows the list shows.
QString ExportQueryText(const ListWhere& where);

} // namespace quil
