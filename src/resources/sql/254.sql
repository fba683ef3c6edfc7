-- Conversion from version 8 to 9: when each user's settings were last saved.

UPDATE versiontable SET dbversion=0 WHERE dbversion=8!

-- Dates are days since 1899-12-30, local time, in whole seconds.
ALTER TABLE UserSettings ADD COLUMN dateLastSaved datetime!
UPDATE UserSettings SET dateLastSaved = julianday(datetime('now', 'localtime')) - 2415018.5!

UPDATE versiontable SET dbversion=9 WHERE dbversion=0!
