-- Conversion from version 2 to 3: sort order columns for the lookup lists,
-- and DefectListQuery with every column of the joined tables.

UPDATE versiontable SET dbversion=0 WHERE dbversion=2
go

ALTER TABLE component ADD COLUMN __sortorder int
go
UPDATE component SET __sortorder = component_id
go

ALTER TABLE severity ADD COLUMN __sortorder int
go
UPDATE severity SET __sortorder = severity_id
go

ALTER TABLE status ADD COLUMN __sortorder int
go
UPDATE status SET __sortorder = status_id
go

ALTER TABLE priority ADD COLUMN __sortorder int
go
UPDATE priority SET __sortorder = priority_id
go

ALTER TABLE stakeholder ADD COLUMN __sortorder int
go
UPDATE stakeholder SET __sortorder = stakeholder_id
go

DROP VIEW DefectListQuery
go

-- A column name that several joined tables share is given as "alias.column".
CREATE VIEW DefectListQuery AS
SELECT
    defectlist.defect_id,
    defectlist.statusid,
    defectlist.priorityid,
    defectlist.severityid,
    defectlist.subject,
    defectlist.description,
    defectlist.componentid,
    defectlist.toid,
    defectlist.fromid,
    defectlist.foundbuild,
    defectlist.fixedbuild,
    defectlist.comments,
    defectlist.history,
    defectlist.opened,
    defectlist.modified,
    defectlist.closed,
    Component.component_id,
    Component.component,
    Component.__sortorder AS [Component.__sortorder],
    Priority.priority_id,
    Priority.priority,
    Priority.__sortorder AS [Priority.__sortorder],
    Severity.severity_id,
    Severity.severity,
    Severity.__sortorder AS [Severity.__sortorder],
    Status.status_id,
    Status.status,
    Status.__sortorder AS [Status.__sortorder],
    [To].stakeholder_id AS [To.stakeholder_id],
    [To].email AS [To.email],
    [To].displayname AS [To.displayname],
    [To].loginname AS [To.loginname],
    [To].__sortorder AS [To.__sortorder],
    [From].stakeholder_id AS [From.stakeholder_id],
    [From].email AS [From.email],
    [From].displayname AS [From.displayname],
    [From].loginname AS [From.loginname],
    [From].__sortorder AS [From.__sortorder]
FROM defectlist
    LEFT JOIN component AS Component ON Component.component_id = defectlist.componentid
    LEFT JOIN priority AS Priority ON Priority.priority_id = defectlist.priorityid
    LEFT JOIN severity AS Severity ON Severity.severity_id = defectlist.severityid
    LEFT JOIN status AS Status ON Status.status_id = defectlist.statusid
    LEFT JOIN stakeholder AS [To] ON [To].stakeholder_id = defectlist.toid
    LEFT JOIN stakeholder AS [From] ON [From].stakeholder_id = defectlist.fromid
go

UPDATE versiontable SET dbversion=3 WHERE dbversion=0
go
