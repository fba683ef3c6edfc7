/*
 * Turns one field of a defect into the text a list column shows. Ids go through the lookup lists
 * to their names, dates go through AutomationDateText, and long texts can be cut to a length
 * limit.
 */
#include "DefectColumns.h"

#include "storage/AutomationDate.h"

namespace quil {
namespace {

QString Cut(const QString& text, int maxLength) {
    // A negative maxLength keeps the whole text. For example, maxLength 3 turns "abcdef" into
    // "abc", and maxLength -1 leaves it unchanged.
    return maxLength < 0 ? text : text.left(maxLength);
}

QString DateOrDash(double date) {
    // Only Closed and LastRead go through this and show "-" for EmptyDate (0). Opened and Modified
    // are always formatted, even when they hold 0.
    return date == DefectRecord::EmptyDate ? QStringLiteral("-") : AutomationDateText(date);
}

} // namespace

QString ColumnText(const DefectRecord& record, int columnId, int maxLength,
                   const LookupLists& lists) {
    switch (columnId) {
    case column::DefectID:
        return QString::number(record.Defect_ID);
    case column::Status:
        return LookupText(lists.statuses, record.StatusID);
    case column::Subject:
        return record.Subject;
    case column::To:
        return LookupText(lists.stakeholders, record.ToID);
    case column::From:
        return LookupText(lists.stakeholders, record.FromID);
    case column::Priority:
        return LookupText(lists.priorities, record.PriorityID);
    case column::Severity:
        return LookupText(lists.severities, record.SeverityID);
    case column::Component:
        return LookupText(lists.components, record.ComponentID);
    case column::FoundBuild:
        return QString::number(record.FoundBuild);
    case column::FixedBuild:
        return QString::number(record.FixedBuild);
    case column::Description:
        return Cut(record.Description, maxLength);
    case column::Opened:
        return AutomationDateText(record.Opened);
    case column::Modified:
        return AutomationDateText(record.Modified);
    case column::Closed:
        return DateOrDash(record.Closed);
    case column::Comments:
        return Cut(record.Comments, maxLength);
    case column::LastRead:
        return DateOrDash(record.lastread);
    case column::FoundVersion:
        return record.foundversion;
    case column::FixedVersion:
        return record.fixedversion;
    // An id that matches no column gives this visible text, not an empty cell.
    default:
        return QStringLiteral("unknown column index");
    }
}

} // namespace quil
