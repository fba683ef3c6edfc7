#include "ViewSettings.h"

#include "DefectColumnTable.h"
#include "base/MessageIds.h"
#include "base/UserPrompt.h"
#include "workstation/LocalSettings.h"

#include <algorithm>

namespace quil {
namespace {

// More keys than this make the list query slow on a large file and add nothing visible.
constexpr int kMaxOrderKeys = 3;

} // namespace

QString BuildOrderBy(const ViewSettings& view, bool engineSortsLongTexts) {
    QString orderBy;
    int emitted = 0;
    bool longTextSkipped = false;
    for (const SortKey& key : view.sortKeys) {
        if (emitted == kMaxOrderKeys)
            break;
        // An empty slot, or a column no list shows (a damaged view), sorts nothing.
        if (!ColumnName(key.column))
            continue;
        const SortExpression sort = ColumnSortExpression(key.column);
        if (sort.longText && !engineSortsLongTexts) {
            longTextSkipped = true;
            continue;
        }
        orderBy += emitted == 0 ? QStringLiteral(" ORDER BY ") : QStringLiteral(", ");
        orderBy += sort.expression;
        if (key.descending)
            orderBy += QStringLiteral(" DESC");
        ++emitted;
    }
    // Once per list, even when both long texts were keys.
    if (longTextSkipped)
        ShowHint(msg::LongTextsNotSorted, mb::Ok | mb::IconInformation, answer::Ok, true);
    return orderBy;
}

std::optional<SortKey> LeadingSortKey(const ViewSettings& view, bool engineSortsLongTexts) {
    // The keys BuildOrderBy skips sort nothing.
    for (const SortKey& key : view.sortKeys)
        if (ColumnName(key.column) &&
            (engineSortsLongTexts || !ColumnSortExpression(key.column).longText))
            return key;
    return std::nullopt;
}

void HeaderClickSort(ViewSettings& view, int column) {
    view.modified = true;
    std::vector<SortKey>& keys = view.sortKeys;
    const bool descending =
        !keys.empty() && keys.front().column == column && !keys.front().descending;
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [column](const SortKey& key) { return key.column == column; }),
               keys.end());
    keys.insert(keys.begin(), SortKey{column, descending});
}

} // namespace quil
