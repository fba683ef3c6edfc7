/*
 * Turns lookup lists into text-and-id items, loads them into combo boxes with the id stored as
 * item data, and reads the selected id back out, keeping a stored id selectable even when no entry
 * carries it.
 */
#include "LookupCombo.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace quil {
namespace {

template <typename Entry, typename TextOf>
std::vector<LookupItem> ItemsOf(const std::vector<Entry>& list, TextOf textOf) {
    std::vector<LookupItem> items;
    items.reserve(list.size());
    for (const Entry& entry : list)
        items.push_back({textOf(entry), entry.id});
    return items;
}

} // namespace

std::vector<LookupItem> LookupItems(const std::vector<NamedEntry>& list) {
    return ItemsOf(list, [](const NamedEntry& entry) { return entry.name; });
}

std::vector<LookupItem> LookupItems(const std::vector<StakeholderEntry>& list) {
    return ItemsOf(list,
                   [](const StakeholderEntry& entry) { return StakeholderDisplayName(entry); });
}

void FillLookupCombo(QComboBox& combo, const std::vector<LookupItem>& items, qint32 selectedId) {
    // Blocked signals and paused updates keep the refill from reporting intermediate selections or
    // repainting after each item.
    const QSignalBlocker quiet(&combo);
    combo.setUpdatesEnabled(false);
    combo.clear();
    int selected = -1;
    for (const LookupItem& item : items) {
        // Only the first entry carrying the id is chosen; later duplicates are still added but not
        // selected.
        if (selected < 0 && item.id == selectedId)
            selected = combo.count();
        combo.addItem(item.text, item.id);
    }
    if (selected < 0 && selectedId == 0) {
        // 0 is "not set" (a blank new defect): the list's first entry stands for it.
        selected = combo.count() > 0 ? 0 : -1;
    } else if (selected < 0) {
        selected = combo.count();
        combo.addItem(MissingLookupText(selectedId), selectedId);
    }
    combo.setCurrentIndex(selected);
    combo.setUpdatesEnabled(true);
    combo.update();
}

qint32 SelectedLookupId(const QComboBox& combo, qint32 fallback) {
    const QVariant data = combo.currentData();
    // With no current item, as in an empty combo, the data is an invalid variant and the fallback
    // is returned.
    return data.isValid() ? data.toInt() : fallback;
}

} // namespace quil
