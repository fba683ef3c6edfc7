#pragma once

#include "defects/DefectRecord.h"

#include <QString>
#include <vector>

namespace quil {

class UserPrompt;

namespace db {
class Session;
}

// The stored defect rows that the new-defect and delete commands write.

// The templates the user may start from (status 0, the user's own and the public ones), then
// the blank entry (message 141).
std::vector<DefectRecord> ReadTemplates(db::Session& session, qint32 loggedInId);

// Inserts the defect and returns its new id; 0 when it failed (the user was told). An id taken
// by another workstation at the same moment is tried again; every 500 attempts the user is
// asked whether to go on.
qint32 InsertDefectRow(db::Session& session, const DefectRecord& fresh, UserPrompt& prompt);

// Deletes the defects in statements of just over 500 characters. The attachment folders of a
// batch go only once its statement succeeded; a failed batch is reported and keeps both.
// False when any batch failed.
bool DeleteDefectRows(db::Session& session, const std::vector<qint32>& ids,
                      const QString& databasePath, UserPrompt& prompt);

} // namespace quil
