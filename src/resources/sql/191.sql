-- Default rows of a new database. Ids come from the counters, except the
-- id-0 rows, which are inserted explicitly.

-- The default view's columns. Booleans are stored as the old engine did:
-- true is -1.
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 0, 'Id', 60, 0, 1, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 1, 'Status', 80, 1, 2, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 2, 'Subject', 250, 2, 4, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 3, 'To', 100, 3, 6, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 4, 'From', 100, 4, 5, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 5, 'Priority', 80, 5, 0, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 6, 'Severity', 70, 6, 0, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 7, 'Component', 120, 7, 3, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 16, 'vFound', 60, 8, 0, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 8, 'Found', 60, 9, 0, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 17, 'vFixed', 60, 10, 0, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 9, 'Fixed', 60, 11, 0, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 10, 'Description', 400, 12, 0, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 11, 'Opened', 90, 13, 0, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 12, 'Modified', 90, 14, 0, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 13, 'Closed', 90, 15, 0, 0, 0)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 14, 'Details', 400, 16, 0, 0, -1)!
INSERT INTO viewcolumns (viewid, columnid, [name], width, columnorder, sortorder, descending, invisible) VALUES (1, 15, 'Read', 120, 17, 0, 0, 0)!

INSERT INTO views (userid, viewname) VALUES (0, 'default')!

INSERT INTO filter (userid, filtername, filtertext) VALUES (0, 'default', 'statusid<>0 AND (statusid<>999 or fromid=@loggedInId)')!
INSERT INTO filter (userid, filtername, filtertext) VALUES (0, 'unread', 'lastread=0')!
INSERT INTO filter (userid, filtername, filtertext) VALUES (0, 'new defects', 'status=''new''')!
INSERT INTO filter (userid, filtername, filtertext) VALUES (0, 'unfinished defects', 'status<>''closed'' AND status<>''merged'' AND status<>''rejected'' AND status<>''obsolete'' AND statusid<>0')!
INSERT INTO filter (userid, filtername, filtertext) VALUES (0, 'my templates', 'statusid=0 and (fromid=0 or fromid=@loggedInId)')!
INSERT INTO filter (userid, filtername, filtertext) VALUES (0, 'my drafts', 'statusid=999 and fromid=@loggedInId')!

-- Stakeholder 0 is nobody: the owner of public records, never offered at login.
INSERT INTO stakeholder (stakeholder_id, email, displayname, loginname, sys_sortorder, sys_readonly) VALUES (0, '', '- ? -', 'none', 10000, -1)!

INSERT INTO component (component, sys_sortorder) VALUES ('<none>', 0)!

INSERT INTO priority (priority_id, priority, sys_sortorder) VALUES (0, '<unevaluated>', 0)!
INSERT INTO priority (priority, sys_sortorder) VALUES ('low', 1)!
INSERT INTO priority (priority, sys_sortorder) VALUES ('medium', 2)!
INSERT INTO priority (priority, sys_sortorder) VALUES ('high', 3)!
INSERT INTO priority (priority, sys_sortorder) VALUES ('critical', 4)!

INSERT INTO severity (severity_id, severity, sys_sortorder) VALUES (0, '<unevaluated>', 0)!
INSERT INTO severity (severity, sys_sortorder) VALUES ('low', 1)!
INSERT INTO severity (severity, sys_sortorder) VALUES ('medium', 2)!
INSERT INTO severity (severity, sys_sortorder) VALUES ('high', 3)!
INSERT INTO severity (severity, sys_sortorder) VALUES ('critical', 4)!

INSERT INTO status (status_id, status, sys_sortorder, statusdescription) VALUES (0, 'template', 9000, 'Defect templates speed up your data entry.')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('new', 1, 'This defect has not yet been evaluated. The person responsible (to:) must decide what to do with it.')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('open', 2, 'This defect has been accepted. The person responsible (to:) is supposed to find and fix it.')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('in progress', 3, 'A fix for this defect is in the works.')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('fixed', 4, 'Someone has developed a fix for this defect, but it has not been tested yet.')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('tested', 5, 'The fix for the defect has been tested successfully. The defect has been fixed, but the fix has not been released yet.')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('released', 6, 'The fix for this defect has been integrated and officially released.')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('rejected', 7, 'This defect was rejected. Possible reasons: It was no defect, but a mistake made by the user or the defect is completely unrelated to the project.')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('obsolete', 8, 'This defect is no longer relevant. Possible reasons: The affected component was completely redone or does no longer exist.')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('merged', 9, 'This defect entry describes a case that is covered in another defect report, which has already been entered into the database. This defect entry will no longer be handled individually.')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('closed', 10, 'This issue has been completely resolved.')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('reopened', 11, 'This defect was thought to be closed, but new information requires more work to be done.')!

-- Move the status counter to 999, so that draft gets 999 and states added by
-- users are numbered from 1000 on. The next id is seq + 1; the row exists
-- only after a first insert, so it is updated or else inserted.
UPDATE sqlite_sequence SET seq = 998 WHERE name = 'status'!
INSERT INTO sqlite_sequence (name, seq) SELECT 'status', 998 WHERE NOT EXISTS (SELECT * FROM sqlite_sequence WHERE name = 'status')!
INSERT INTO status (status, sys_sortorder, statusdescription) VALUES ('draft', 9000, 'This defect is a draft. It is not yet valid.')!
