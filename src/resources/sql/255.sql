-- Conversion from version 9 to 10: the shared mail template and the command
-- lines of the external ZIP and mail tools.

UPDATE versiontable SET dbversion=0 WHERE dbversion=9!

ALTER TABLE SystemSettings ADD COLUMN email_template text!
ALTER TABLE SystemSettings ADD COLUMN compressionTool text!
ALTER TABLE SystemSettings ADD COLUMN sendmailTool text!

UPDATE versiontable SET dbversion=10 WHERE dbversion=0!
