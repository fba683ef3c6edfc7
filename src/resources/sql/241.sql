-- Conversion from version 7 to 8: read marks and version fields on defects,
-- their columns in every view, the unread filter, and DefectListQuery with
-- all status columns.

UPDATE versiontable SET dbversion=0 WHERE dbversion=7
go

-- Every existing defect counts as read. Dates are days since 1899-12-30,
-- local time, in whole seconds.
ALTER TABLE defectlist ADD COLUMN lastread datetime
go
UPDATE defectlist SET lastread = julianday(datetime('now', 'localtime')) - 2415018.5
go
ALTER TABLE defectlist ADD COLUMN foundversion varchar(10)
go
ALTER TABLE defectlist ADD COLUMN fixedversion varchar(10)
go

INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible)
    SELECT id, 15, 'Read', 120, 15, 0, 0, 0 FROM views WHERE id IN (SELECT viewid FROM viewcolumns)
go
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible)
    SELECT id, 16, 'vFound', 60, 16, 0, 0, 0 FROM views WHERE id IN (SELECT viewid FROM viewcolumns)
go
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible)
    SELECT id, 17, 'vFixed', 60, 17, 0, 0, 0 FROM views WHERE id IN (SELECT viewid FROM viewcolumns)
go

UPDATE UserSettings SET NotifyOfChanges = 0
go

INSERT INTO filter (userid, filtername, filtertext) VALUES (0, 'unread', 'lastread=0')
go

-- Older files kept this query as a stored procedure or as a view. SQLite has
-- no procedures, so the first drop always fails; both failures are harmless.
drop procedure DefectListQuery -!
drop view DefectListQuery -!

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
    defectlist.lastread,
    defectlist.foundversion,
    defectlist.fixedversion,
    Component.component_id,
    Component.component,
    Component.sys_sortorder AS [Component.sys_sortorder],
    Priority.priority_id,
    Priority.priority,
    Priority.sys_sortorder AS [Priority.sys_sortorder],
    Severity.severity_id,
    Severity.severity,
    Severity.sys_sortorder AS [Severity.sys_sortorder],
    Status.status_id,
    Status.status,
    Status.sys_sortorder AS [Status.sys_sortorder],
    Status.statusdescription,
    [To].stakeholder_id AS [To.stakeholder_id],
    [To].email AS [To.email],
    [To].displayname AS [To.displayname],
    [To].loginname AS [To.loginname],
    [To].sys_sortorder AS [To.sys_sortorder],
    [To].sys_readonly AS [To.sys_readonly],
    [From].stakeholder_id AS [From.stakeholder_id],
    [From].email AS [From.email],
    [From].displayname AS [From.displayname],
    [From].loginname AS [From.loginname],
    [From].sys_sortorder AS [From.sys_sortorder],
    [From].sys_readonly AS [From.sys_readonly]
FROM defectlist
    LEFT JOIN component AS Component ON Component.component_id = defectlist.componentid
    LEFT JOIN priority AS Priority ON Priority.priority_id = defectlist.priorityid
    LEFT JOIN severity AS Severity ON Severity.severity_id = defectlist.severityid
    LEFT JOIN status AS Status ON Status.status_id = defectlist.statusid
    LEFT JOIN stakeholder AS [To] ON [To].stakeholder_id = defectlist.toid
    LEFT JOIN stakeholder AS [From] ON [From].stakeholder_id = defectlist.fromid
go

UPDATE versiontable SET dbversion=8 WHERE dbversion=0
go
