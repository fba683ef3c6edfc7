-- Conversion from version 6 to 7: the sort order and read-only columns get
-- their final names, notification setting, the SystemSettings table, and
-- DefectListQuery as a view.

UPDATE versiontable SET dbversion=0 WHERE dbversion=6
go

-- Dropped first: SQLite refuses to drop a column that a view still uses.
DROP VIEW DefectListQuery
go

ALTER TABLE component ADD COLUMN sys_sortorder int
go
UPDATE component SET sys_sortorder = __sortorder
go
ALTER TABLE component DROP COLUMN __sortorder
go

ALTER TABLE priority ADD COLUMN sys_sortorder int
go
UPDATE priority SET sys_sortorder = __sortorder
go
ALTER TABLE priority DROP COLUMN __sortorder
go

ALTER TABLE severity ADD COLUMN sys_sortorder int
go
UPDATE severity SET sys_sortorder = __sortorder
go
ALTER TABLE severity DROP COLUMN __sortorder
go

ALTER TABLE stakeholder ADD COLUMN sys_sortorder int
go
UPDATE stakeholder SET sys_sortorder = __sortorder
go
ALTER TABLE stakeholder DROP COLUMN __sortorder
go
ALTER TABLE stakeholder ADD COLUMN sys_readonly bit
go
UPDATE stakeholder SET sys_readonly = __readonly
go
ALTER TABLE stakeholder DROP COLUMN __readonly
go

-- status and statustransitions are rebuilt instead: SQLite only appends
-- columns, and sys_sortorder must stand where a new database has it (before
-- statusdescription, before commentWordsRequired).
CREATE TABLE status_new (
    status_id INTEGER CONSTRAINT primarykey PRIMARY KEY AUTOINCREMENT,
    status varchar(50) NOT NULL,
    sys_sortorder int,
    statusdescription varchar(255)
)
go
INSERT INTO status_new (status_id, status, sys_sortorder, statusdescription)
    SELECT status_id, status, __sortorder, statusdescription FROM status
go
-- Keep the counter where it was (draft is 999, user states follow it), even
-- when the highest ids have been deleted.
UPDATE sqlite_sequence SET seq = (SELECT max(seq) FROM sqlite_sequence WHERE name IN ('status', 'status_new')) WHERE name = 'status_new'
go
INSERT INTO sqlite_sequence (name, seq) SELECT 'status_new', seq FROM sqlite_sequence WHERE name = 'status' AND NOT EXISTS (SELECT * FROM sqlite_sequence WHERE name = 'status_new')
go
DROP TABLE status
go
ALTER TABLE status_new RENAME TO status
go

CREATE TABLE statustransitions_new (
    fromStatus int NOT NULL,
    toStatus int NOT NULL,
    sys_sortorder int,
    commentWordsRequired int
)
go
INSERT INTO statustransitions_new (fromStatus, toStatus, sys_sortorder, commentWordsRequired)
    SELECT fromStatus, toStatus, __sortorder, commentWordsRequired FROM statustransitions ORDER BY __sortorder
go
DROP TABLE statustransitions
go
ALTER TABLE statustransitions_new RENAME TO statustransitions
go

ALTER TABLE UserSettings ADD COLUMN NotifyOfChanges bit
go
UPDATE UserSettings SET NotifyOfChanges = -1
go

CREATE TABLE SystemSettings (
    BackupsToKeep int,
    SizeAfterLastCompress int,
    DateOfLastCompress datetime,
    CompressEveryNDays int,
    CompressGrowthFactor int
)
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
    Component.sys_sortorder AS [Component.sys_sortorder],
    Priority.priority_id,
    Priority.priority,
    Priority.sys_sortorder AS [Priority.sys_sortorder],
    Severity.severity_id,
    Severity.severity,
    Severity.sys_sortorder AS [Severity.sys_sortorder],
    Status.status_id,
    Status.status,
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

UPDATE versiontable SET dbversion=7 WHERE dbversion=0
go
