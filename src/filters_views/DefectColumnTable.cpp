#include "DefectColumnTable.h"

namespace quil {
namespace {

struct ColumnInfo {
    const char* name;
    const char* sortExpression;
};

constexpr ColumnInfo kColumns[kColumnCount] = {
    {"DefectID", "Defect_ID"},
    {"Status", "Status.sys_sortorder"},
    {"Subject", "Subject"},
    // TO and FROM are keywords of the engine's SQL: the aliases need their brackets.
    {"To", "[To].sys_sortorder"},
    {"From", "[From].sys_sortorder"},
    {"Priority", "Priority.sys_sortorder"},
    {"Severity", "Severity.sys_sortorder"},
    {"Component", "Component.sys_sortorder"},
    {"FoundBuild", "FoundBuild"},
    {"FixedBuild", "FixedBuild"},
    {"Description", "Description"},
    {"Opened", "Opened"},
    {"Modified", "Modified"},
    {"Closed", "Closed"},
    {"Comments", "Comments"},
    {"lastread", "lastread"},
    {"foundversion", "foundversion"},
    {"fixedversion", "fixedversion"},
};

} // namespace

std::optional<QString> ColumnName(int columnId) {
    if (columnId < 0 || columnId >= kColumnCount)
        return std::nullopt;
    return QString::fromLatin1(kColumns[columnId].name);
}

SortExpression ColumnSortExpression(int columnId) {
    return {QString::fromLatin1(kColumns[columnId].sortExpression),
            columnId == column::Description || columnId == column::Comments};
}

} // namespace quil
