#pragma once

#include <QString>
#include <optional>

namespace quil {

// What the engine said about its last failure on this thread, kept until a report takes it.
struct ErrorRecord {
    QString source;
    QString description;
    QString helpFile;
    int helpContext = 0; // the engine's extended result code
    QString interfaceId;
};

void SetLastErrorRecord(ErrorRecord record);
void ClearLastErrorRecord();
// Returns the record and forgets it.
std::optional<ErrorRecord> TakeLastErrorRecord();

} // namespace quil
