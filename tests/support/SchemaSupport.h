#pragma once

#include "storage/DbSession.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quil::test {

// Builds, in a new file of the folder, a database of an older schema version with the user
// data of the fixture scripts (stakeholders Anna Berg and Tom Kruse, three defects, the
// private filter 4 of user 1, views 1 and 2). Returns its path.
QString BuildOldDatabase(const TestFolder& folder, int version, const QString& name);

class ScriptedPrompt;

// A new database of the current version; the prompt answers the workflow choice.
QString BuildNewDatabase(const TestFolder& folder, const QString& name, ScriptedPrompt& prompt,
                         int workflowChoice = 0);

// Room for a compaction to reclaim: 300 large defects, two thirds of them deleted again; the
// 100 left are defects 3, 6, ... 300.
void AddReclaimableDefects(db::Session& session);

// The shape of a database, independent of how its SQL was written: every table (names in
// lower case, sorted) with its columns in order, their declared types, NOT NULL and key
// positions, and the column names of the view DefectListQuery.
QString SchemaDump(const QString& path);

// The rows of a query, each as its values joined by '|' (NULL as "<null>").
QStringList Rows(db::Session& session, const QString& sql);
QStringList Rows(const QString& path, const QString& sql);

QByteArray FileBytes(const QString& path);

// Creating a new database over the file must refuse with "Could not delete old database"
// (the old file could not be moved out of the way).
void ExpectCreationRefusedOverOldDatabase(const QString& path);

// What the program's workflow question does, on the storage layer: the prompt chooses, the
// chosen built-in workflow is loaded.
bool AskedWorkflow(db::Session& session);

// A built-in workflow as stored rows: from|to|sys_sortorder|words, in file order.
QStringList WorkflowRows(int resource);

} // namespace quil::test
