-- Schema of a new database (version 10): every table, the view DefectListQuery
-- and the version row.
--
-- Steps for a schema change:
--   1. raise the version in the versiontable insert at the end of this script
--      and in EXPECTED_DB_VERSION;
--   2. write a conversion script from the previous version (it first sets
--      dbversion to 0 where it holds the old version and at its end sets it to
--      the new version where it holds 0);
--   3. add the conversion script to the resources;
--   4. add its number to ConvertDatabase.
--
-- Counter columns are INTEGER PRIMARY KEY AUTOINCREMENT: their positions live
-- in sqlite_sequence, which is where the default-row script moves them.

CREATE TABLE versiontable (
    dbversion int NOT NULL
)
go

CREATE TABLE component (
    component_id INTEGER CONSTRAINT primarykey PRIMARY KEY AUTOINCREMENT,
    component varchar(255) NOT NULL,
    sys_sortorder int
)
go

CREATE TABLE priority (
    priority_id INTEGER CONSTRAINT primarykey PRIMARY KEY AUTOINCREMENT,
    priority varchar(20) NOT NULL,
    sys_sortorder int
)
go

CREATE TABLE severity (
    severity_id INTEGER CONSTRAINT primarykey PRIMARY KEY AUTOINCREMENT,
    severity varchar(20) NOT NULL,
    sys_sortorder int
)
go

CREATE TABLE stakeholder (
    stakeholder_id INTEGER CONSTRAINT primarykey PRIMARY KEY AUTOINCREMENT,
    email varchar(255) NOT NULL,
    displayname varchar(80),
    loginname varchar(50),
    sys_sortorder int,
    sys_readonly bit
)
go

CREATE TABLE status (
    status_id INTEGER CONSTRAINT primarykey PRIMARY KEY AUTOINCREMENT,
    status varchar(50) NOT NULL,
    sys_sortorder int,
    statusdescription varchar(255)
)
go

CREATE TABLE statustransitions (
    fromStatus int NOT NULL,
    toStatus int NOT NULL,
    sys_sortorder int,
    commentWordsRequired int
)
go

CREATE TABLE defectlist (
    defect_id INTEGER NOT NULL CONSTRAINT primarykey PRIMARY KEY AUTOINCREMENT,
    statusid int NULL,
    priorityid int NULL,
    severityid int NULL,
    subject varchar(255) NULL,
    description text NULL,
    componentid int NULL,
    toid int NULL,
    fromid int NULL,
    foundbuild int NULL,
    fixedbuild int NULL,
    comments text NULL,
    history text NULL,
    opened datetime NULL,
    modified datetime NULL,
    closed datetime NULL,
    lastread datetime NULL,
    foundversion varchar(10) NULL,
    fixedversion varchar(10) NULL
)
go

CREATE TABLE filter (
    id INTEGER NOT NULL CONSTRAINT primarykey PRIMARY KEY AUTOINCREMENT,
    userid int NOT NULL,
    filtername varchar(50) NULL,
    filtertext varchar(255) NULL
)
go

CREATE TABLE views (
    id INTEGER NOT NULL CONSTRAINT primarykey PRIMARY KEY AUTOINCREMENT,
    userid int NOT NULL,
    viewname varchar(50) NOT NULL
)
go

CREATE TABLE viewcolumns (
    viewid int NOT NULL,
    columnid int NOT NULL,
    [name] varchar(50) NOT NULL,
    width int NOT NULL,
    columnorder int NOT NULL,
    sortorder int NOT NULL,
    descending bit,
    invisible bit,
    CONSTRAINT primarykey PRIMARY KEY (viewid, columnid)
)
go

CREATE TABLE UserSettings (
    UserId int NULL,
    LastDefectId int,
    LastViewId int,
    LastFilterId int,
    LastFilterState bit,
    LastMyDefectsState bit,
    Hotkey int,
    LastTemplateId int,
    AutoRefreshList smallint,
    AutoCloseDB smallint,
    NotifyOfChanges bit,
    dateLastSaved datetime,
    CONSTRAINT PrimaryKey PRIMARY KEY (UserId)
)
go

CREATE TABLE SystemSettings (
    BackupsToKeep int,
    SizeAfterLastCompress int,
    DateOfLastCompress datetime,
    CompressEveryNDays int,
    CompressGrowthFactor int,
    email_template text,
    compressionTool text,
    sendmailTool text
)
go

-- A column name that several joined tables share is given as "alias.column", as the filters and sort keys write it.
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

INSERT INTO versiontable (dbversion) VALUES (10)
go
