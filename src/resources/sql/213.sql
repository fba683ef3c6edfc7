-- Conversion from version 3 to 4: template and draft states, the nobody
-- stakeholder, hotkey and template settings, the template and draft filters.

UPDATE versiontable SET dbversion=0 WHERE dbversion=3!

-- The template state takes id 0. An AUTOINCREMENT counter never hands out an
-- id below the largest one in use, so id 0 is given explicitly.
INSERT INTO status (status_id, status, __sortorder) VALUES (0, 'template', 9001)!

-- Move the status counter to 999 (the next id is seq + 1) for the draft state;
-- states added later are numbered from 1000 on.
UPDATE sqlite_sequence SET seq = 998 WHERE name = 'status'!
INSERT INTO sqlite_sequence (name, seq) SELECT 'status', 998 WHERE NOT EXISTS (SELECT * FROM sqlite_sequence WHERE name = 'status')!
INSERT INTO status (status, __sortorder) VALUES ('draft', 9000)!

ALTER TABLE UserSettings DROP COLUMN LastX!
ALTER TABLE UserSettings DROP COLUMN LastY!
ALTER TABLE UserSettings DROP COLUMN LastWidth!
ALTER TABLE UserSettings DROP COLUMN LastHeight!
ALTER TABLE UserSettings ADD COLUMN Hotkey int!
ALTER TABLE UserSettings ADD COLUMN LastTemplateId int!
UPDATE UserSettings SET Hotkey = 619!

INSERT INTO filter (userid, filtername, filtertext) VALUES (0, 'my templates', 'statusid=0 and (fromid=0 or fromid=@loggedInId)')!
INSERT INTO filter (userid, filtername, filtertext) VALUES (0, 'my drafts', 'statusid=999 and fromid=@loggedInId')!

-- Stakeholder 0 is nobody, the owner of public records; given explicitly for
-- the same reason as the template state.
ALTER TABLE stakeholder ADD COLUMN __readonly bit!
INSERT INTO stakeholder (stakeholder_id, email, displayname, loginname, __sortorder, __readonly) VALUES (0, '', '- ? -', 'none', 10000, -1)!

-- Stakeholders added from now on are numbered from 1000.
UPDATE sqlite_sequence SET seq = 999 WHERE name = 'stakeholder'!
INSERT INTO sqlite_sequence (name, seq) SELECT 'stakeholder', 999 WHERE NOT EXISTS (SELECT * FROM sqlite_sequence WHERE name = 'stakeholder')!

UPDATE versiontable SET dbversion=4 WHERE dbversion=0!
