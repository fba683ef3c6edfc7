#pragma once

#include "ServerTransfer.h"
#include "Workflow.h"

#include <QString>
#include <vector>

namespace quil {

// Creates Quillon's tables and default rows in an empty server database: the rows of a new
// file database (made in a private temporary folder with the chosen workflow) copied over, so
// both engines start alike. Refused while anybody is connected or when the database already
// holds tables; failures are reported to the user. True when the database was created.
bool CreateServerDatabase(const QString& address, const WorkflowChooser& chooseWorkflow);

// Copies a database file of the current version into an empty server database, with every id
// kept; the file is locked for maintenance meanwhile (refused while anybody has it open) and
// left as it was. On failure the error record says why and the server database stays empty.
HRESULT MigrateFileToServer(const QString& path, const QString& address,
                            std::vector<TableRows>& copied);

} // namespace quil
