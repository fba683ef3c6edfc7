#include "ExportQuery.h"

#include "DefectRecord.h"

namespace quil {
namespace {

// The column list of the view DefectListQuery; a name that several joined tables share is
// given as "alias.column", as the view names it, in standard quotes so that both engines keep
// its case in the export's header.
const char* const kViewColumns =
    "defectlist.defect_id, defectlist.statusid, defectlist.priorityid, defectlist.severityid, "
    "defectlist.subject, defectlist.description, defectlist.componentid, defectlist.toid, "
    "defectlist.fromid, defectlist.foundbuild, defectlist.fixedbuild, defectlist.comments, "
    "defectlist.history, defectlist.opened, defectlist.modified, defectlist.closed, "
    "defectlist.lastread, defectlist.foundversion, defectlist.fixedversion, "
    "Component.component_id, Component.component, "
    "Component.sys_sortorder AS \"Component.sys_sortorder\", "
    "Priority.priority_id, Priority.priority, Priority.sys_sortorder AS "
    "\"Priority.sys_sortorder\", "
    "Severity.severity_id, Severity.severity, Severity.sys_sortorder AS "
    "\"Severity.sys_sortorder\", "
    "Status.status_id, Status.status, Status.sys_sortorder AS \"Status.sys_sortorder\", "
    "Status.statusdescription, "
    "[To].stakeholder_id AS \"To.stakeholder_id\", [To].email AS \"To.email\", "
    "[To].displayname AS \"To.displayname\", [To].loginname AS \"To.loginname\", "
    "[To].sys_sortorder AS \"To.sys_sortorder\", [To].sys_readonly AS \"To.sys_readonly\", "
    "[From].stakeholder_id AS \"From.stakeholder_id\", [From].email AS \"From.email\", "
    "[From].displayname AS \"From.displayname\", [From].loginname AS \"From.loginname\", "
    "[From].sys_sortorder AS \"From.sys_sortorder\", [From].sys_readonly AS \"From.sys_readonly\"";

} // namespace

QString ExportQueryText(const ListWhere& where) {
    return QStringLiteral("SELECT ") + QLatin1String(kViewColumns) + QStringLiteral(" FROM ") +
           DefectListSource() + where.text;
}

} // namespace quil
