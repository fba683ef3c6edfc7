#pragma once

#include "defects/LookupLists.h"

#include <QString>
#include <vector>

class QComboBox;

namespace quil {

// One entry of a lookup drop-down list: the name shown and the id the record stores.
struct LookupItem {
    QString text;
    qint32 id = 0;
};

std::vector<LookupItem> LookupItems(const std::vector<NamedEntry>& list);
std::vector<LookupItem> LookupItems(const std::vector<StakeholderEntry>& list);

// Refills the list in the given order and selects the entry of the id. A non-zero id that no
// entry carries (its entry was deleted meanwhile) is added as "-- id --" and selected, so that
// a save stores the id unchanged instead of whatever entry happens to come first. Id 0 means
// "not set": without an entry of its own it selects the first entry. Sends no change signals.
void FillLookupCombo(QComboBox& combo, const std::vector<LookupItem>& items, qint32 selectedId);

// The id of the selected entry, or the fallback when nothing is selected.
qint32 SelectedLookupId(const QComboBox& combo, qint32 fallback);

} // namespace quil
