#pragma once

#include "storage/EngineConnection.h"

#include <QString>

namespace quil::bench {

// A statement of the program, written in the file engine's dialect, as a script the server's
// own shell (psql) runs exactly as the program's session does: translated into the server's
// dialect, its parameters (if any) bound by a prepared statement rather than pasted into the
// text. Ends with ";".
QString PsqlScript(const QString& statement, const db::Params& params);

} // namespace quil::bench
