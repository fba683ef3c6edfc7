#pragma once

#include "ExportFormat.h"
#include "storage/DbErrors.h"
#include "storage/EngineConnection.h"

#include <QString>
#include <functional>

class QIODevice;

namespace quil {

namespace db {
class Session;
}

// Told the number of rows written so far, after every kExportProgressInterval rows and once
// at the end, so that a window can keep itself responsive during a long export.
using ExportProgress = std::function<void(qint64 rowsWritten)>;
constexpr qint64 kExportProgressInterval = 100;

// Runs the query (read-only, within the limits of a user's condition, the filter it holds read
// with the engine's own lexer first; an empty condition when it holds none) and writes its
// rows to the file in the format its extension selects, as UTF-8 with CR LF line ends. The
// sort-order and read-only columns of the joined lookup tables are left out. The file is replaced
// only when everything was written, so a failure leaves an existing file as it was. Throws
// check::assertion_failed "Could not open output file!", check::abort_on "Writing output file
// failed!", or the query's CHResult, all under the operation context "Exporting database table".
// The parameters are bound to the query (the quick search's words).
void WriteListExport(db::Session& session, const QString& queryText,
                     const db::UserCondition& condition, const QString& path,
                     const ExportProgress& progress = {}, const db::Params& params = {});

// The same into a device already open for writing (standard output, a buffer). The query
// is read up to its first row before anything is written; a later failure leaves what was
// written so far.
void WriteListExport(db::Session& session, const QString& queryText,
                     const db::UserCondition& condition, QIODevice& device, ExportFormat format,
                     const ExportProgress& progress = {});

} // namespace quil
