/*
 * Builds the shared sample data for the mail tests: lookup lists with three stakeholders, one of
 * them without an address, and defect 7, whose ids point into those lists.
 */
#pragma once

#include "defects/DefectRecord.h"
#include "defects/LookupLists.h"

namespace quil::test {

// Stakeholders with and without an address, one named outside Latin-1.
inline LookupLists MailLists() {
    LookupLists lists;
    lists.statuses = {{1, "open", 1, ""}, {10, "closed", 10, ""}};
    lists.stakeholders = {{QStringLiteral("Jörg Øster"), "joerg@team", "joerg", 1001},
                          {"Tom", "tom@team", "tom", 1002},
                          {"Nobody", "", "nobody", 1003}};
    lists.priorities = {{"high", 1}};
    lists.severities = {{"minor", 2}};
    lists.components = {{"core", 3}};
    return lists;
}

// ToID 1002 and FromID 1001 match the last numbers of Tom's and Jörg's entries. The priority,
// severity and component ids match the single entries of MailLists, and the description carries a
// CRLF line break.
inline DefectRecord MailRecord() {
    DefectRecord record;
    record.Defect_ID = 7;
    record.StatusID = 1;
    record.Subject = QStringLiteral("crash on save");
    record.ToID = 1002;
    record.FromID = 1001;
    record.PriorityID = 1;
    record.SeverityID = 2;
    record.ComponentID = 3;
    record.Description = QStringLiteral("line one\r\nline two");
    record.Comments = QStringLiteral("details");
    return record;
}

} // namespace quil::test
