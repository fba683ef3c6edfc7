/*
 * Builds the record a new defect starts from: it copies a template when one is given, then
 * overwrites the fields that must belong to the new defect.
 */
#include "NewDefect.h"

#include "LookupLists.h"

namespace quil {

DefectRecord NewDefectRecord(const DefectRecord* templateRecord, qint32 userId,
                             const LookupLists& lookups, double now) {
    DefectRecord fresh;
    // The subject is set before the copy, so a template's subject replaces it.
    fresh.Subject = QStringLiteral("new defect");
    if (templateRecord)
        fresh = *templateRecord;
    // The status every transition starts from; status 1 in a workflow that has none.
    fresh.StatusID = lookups.transitions.empty() ? 1 : lookups.transitions.front().fromStatus;
    fresh.FromID = userId;
    if (fresh.ToID == 0)
        fresh.ToID = userId;
    // The id is marked Ignore and zeroed; the new record carries no id of its own.
    fresh.State(DefectField::Defect_ID) = FieldState::Ignore;
    fresh.Defect_ID = 0;
    fresh.Opened = fresh.Modified = fresh.lastread = now;
    fresh.Closed = DefectRecord::EmptyDate;
    fresh.State(DefectField::Opened) = fresh.State(DefectField::Modified) = FieldState::Present;
    // A template's history is dropped, so the new defect starts with an empty one.
    fresh.History.clear();
    return fresh;
}

} // namespace quil
