-- Conversion from version 4 to 5: automatic list refresh and automatic
-- closing of the idle connection.

UPDATE versiontable SET dbversion=0 WHERE dbversion=4!

ALTER TABLE UserSettings ADD COLUMN AutoRefreshList smallint!
ALTER TABLE UserSettings ADD COLUMN AutoCloseDB smallint!
UPDATE UserSettings SET AutoRefreshList = 60, AutoCloseDB = 5!

UPDATE versiontable SET dbversion=5 WHERE dbversion=0!
