/*
 * Merges a defect three ways, field by field: it starts from the stored copy and lays the user's
 * changed fields on top, unless a field clashes.
 */
#include "ConcurrentEdit.h"

namespace quil {

std::optional<DefectRecord> MergeConcurrentEdits(const DefectRecord& read,
                                                 const DefectRecord& edited,
                                                 const DefectRecord& stored) {
    DefectRecord merged = stored;
    bool clash = false;
    VisitDefectFields(
        [&](int i, const auto& before, const auto& mine, const auto& theirs, auto& result) {
            const bool changedHere = mine != before;
            const bool changedThere = theirs != before;
            // Both sides changing a field to the same value is no clash; the result already holds
            // that value from the stored copy.
            if (changedHere && changedThere && mine != theirs) {
                clash = true;
            } else if (changedHere) {
                result = mine;
                // The field's state follows its value, so the merge keeps the user's state, for
                // example a field the user set from Null to Present.
                merged.state[i] = edited.state[i];
            }
        },
        read, edited, stored, merged);
    if (clash)
        return std::nullopt;
    return merged;
}

} // namespace quil
