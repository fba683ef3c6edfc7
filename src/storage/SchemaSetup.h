#pragma once

#include "DbSession.h"
#include "Workflow.h"

#include <QString>

namespace quil {

class DataConnection;

constexpr int EXPECTED_DB_VERSION = 10;

// Fills a new, empty database file: schema, default rows, and the workflow the user chooses.
bool InitializeDatabase(const QString& path, const WorkflowChooser& chooseWorkflow);

// Converts a file of an older version step by step to the current one, after keeping a copy
// under the name + ".bak". Returns true when the file reached the current version.
bool ConvertDatabase(const QString& path, const WorkflowChooser& chooseWorkflow);

enum class VersionClass { NotQuillon, TooOld, Current, Newer };

// Reads the schema version of an open database and classifies it.
VersionClass ClassifyDatabaseVersion(db::Session& session, int& version);

enum class VersionOutcome { Current, Converted, Refused };

// The version test of opening a database: a current file passes; a file of another program
// or a newer version is refused with its message; an older one is converted when the user
// agrees (the connection is closed for that). A converted file is to be opened again.
VersionOutcome CheckDatabaseVersion(DataConnection& connection,
                                    const WorkflowChooser& chooseWorkflow);

} // namespace quil
