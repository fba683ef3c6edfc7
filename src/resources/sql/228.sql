-- Conversion from version 5 to 6: state descriptions and the workflow table;
-- DefectListQuery takes only id and name from status.

UPDATE versiontable SET dbversion=0 WHERE dbversion=5
go

ALTER TABLE status ADD COLUMN statusdescription varchar(255)
go

CREATE TABLE statustransitions (
    fromStatus int NOT NULL,
    toStatus int NOT NULL,
    __sortorder int,
    commentWordsRequired int
)
go

-- Descriptions for the states of German databases; other names keep none.
-- NOCASE because the old engine compared names without regard to case.
UPDATE status SET statusdescription = 'Verwenden Sie Defektvorlagen, um die Dateneingabe zu beschleunigen.' WHERE status = 'Vorlage' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'Diese Defektmeldung wurde neu eingetragen, aber noch nicht bewertet. Der Bearbeiter (An:) muß entscheiden, ob der Defekt bearbeitet oder zurückgewiesen werden soll.' WHERE status = 'neu' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'Die Defektmeldung wurde akzeptiert. Der Defekt soll gefunden und bearbeitet werden.' WHERE status = 'offen' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'An der Beseitigung dieses Defekts wird zur Zeit gearbeitet.' WHERE status = 'in Bearbeitung' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'Ein Entwickler hat einen Fix für diesen Defekt erstellt. Der Fix muß jetzt getestet werden.' WHERE status = 'gefixt' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'Der Fix für diesen Defekt wurde erfolgreich getestet. Der Defekt wurde behoben, der Fix jedoch noch nicht ausgeliefert.' WHERE status = 'getestet' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'Der Fix für diesen Defekt wurde in eine offizielle Produktversion integriert.' WHERE status = 'freigegeben' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'Diese Defektmeldung wurde verworfen. Mögliche Gründe sind: Es handelt sich nicht um einen Defekt, sondern um einen Fehler in der Bedienung, oder die Defektmeldung ist hier an der falschen Adresse.' WHERE status = 'zurückgewiesen' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'Diese Defektmeldung hat sich mit der Zeit von selbst erledigt. Mögliche Gründe sind: Die Komponente wurde inzwischen komplett neu geschrieben oder sie existiert nicht mehr.' WHERE status = 'überflüssig' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'Diese Defektmeldung beschreibt einen Fall, der in einer anderen Defektmeldung bereits erfaßt wurde. Diese Meldung soll deshalb nicht weiter bearbeitet werden.' WHERE status = 'kombiniert' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'Die Bearbeitung dieses Defekts ist vollständig abgeschlossen.' WHERE status = 'geschlossen' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'Dieser Defekt galt als fertig bearbeitet, aber neue Informationen erfordern es, diesen Defekt erneut zu bearbeiten.' WHERE status = 'wiedereröffnet' COLLATE NOCASE
go
UPDATE status SET statusdescription = 'Diese Defektmeldung ist nur ein Entwurf und noch nicht gültig.' WHERE status = 'Entwurf' COLLATE NOCASE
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
    [To].stakeholder_id AS [To.stakeholder_id],
    [To].email AS [To.email],
    [To].displayname AS [To.displayname],
    [To].loginname AS [To.loginname],
    [To].__sortorder AS [To.__sortorder],
    [To].__readonly AS [To.__readonly],
    [From].stakeholder_id AS [From.stakeholder_id],
    [From].email AS [From.email],
    [From].displayname AS [From.displayname],
    [From].loginname AS [From.loginname],
    [From].__sortorder AS [From.__sortorder],
    [From].__readonly AS [From.__readonly]
FROM defectlist
    LEFT JOIN component AS Component ON Component.component_id = defectlist.componentid
    LEFT JOIN priority AS Priority ON Priority.priority_id = defectlist.priorityid
    LEFT JOIN severity AS Severity ON Severity.severity_id = defectlist.severityid
    LEFT JOIN status AS Status ON Status.status_id = defectlist.statusid
    LEFT JOIN stakeholder AS [To] ON [To].stakeholder_id = defectlist.toid
    LEFT JOIN stakeholder AS [From] ON [From].stakeholder_id = defectlist.fromid
go

UPDATE versiontable SET dbversion=6 WHERE dbversion=0
go
