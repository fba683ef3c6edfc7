#pragma once

#include "defects/DefectRecord.h"
#include "defects/LookupLists.h"
#include "storage/AutomationDate.h"

namespace quil::test {

// Lookup lists with one entry of each kind and stakeholders named every way one can be.
inline LookupLists SmallLists() {
    LookupLists lists;
    lists.statuses = {{1, "new", 1, ""}, {10, "closed", 10, ""}};
    lists.stakeholders = {{"Anna Berg", "anna@team", "anna", 1001},
                          {"", "tom@team", "tom", 1002},
                          {"", "mail@only", "", 1003},
                          {"", "", "", 1004}};
    lists.priorities = {{"high", 1}};
    lists.severities = {{"minor", 2}};
    lists.components = {{"core", 3}};
    return lists;
}

// A defect that uses every lookup list and fills every shown column.
inline DefectRecord SampleRecord() {
    DefectRecord record;
    record.Defect_ID = 17;
    record.StatusID = 1;
    record.Subject = "subject";
    record.ToID = 42;
    record.FromID = 1002;
    record.PriorityID = 1;
    record.SeverityID = 2;
    record.ComponentID = 3;
    record.FoundBuild = 120;
    record.FixedBuild = 121;
    record.Description = QString(600, QLatin1Char('d'));
    record.Comments = "details";
    record.Opened = ToAutomationDate(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
    record.Modified = record.Opened;
    record.foundversion = "1.0";
    record.fixedversion = "1.1";
    return record;
}

} // namespace quil::test
