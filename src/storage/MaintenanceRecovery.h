#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quil {

// A maintenance lock whose maintenance has died: the rescue file is still there, but nobody
// holds the presence lock any more.
struct InterruptedMaintenance {
    QString lockedBy;        // the rescue file's first line: when, by whom and why
    QDateTime rescueWritten; // when the rescue file was last written
};

// Looks, without changing anything, whether the database is locked by a maintenance that has
// died. Nothing when the database is free, or when a maintenance or a connection still holds
// it. A lock taken on another computer may not reach this one over a network folder, so what
// this finds is only ever offered to a person, never acted on by itself.
std::optional<InterruptedMaintenance> FindInterruptedMaintenance(const QString& databasePath);

enum class RecoveryOutcome { Restored, NothingToDo, Refused };

struct RecoveryResult {
    RecoveryOutcome outcome = RecoveryOutcome::Refused;
    QString message; // what was found and what was done, for the user
};

// Undoes an interrupted maintenance while holding the exclusive presence lock: the unfinished
// file at the database's name and its journal go to the trash (or, where no trash takes them,
// beside the database as "#" + name + ".unfinished"), the database comes back from its
// maintenance name, the new file the maintenance was writing under a name of its own goes to
// the trash too (or stays where it is), and the rescue file is removed. When the maintenance had
// not moved the database yet, or had finished with it, the sound file in place is kept and only the
// rescue file goes. Anything unexpected (a maintenance still running, the maintenance file missing
// or damaged) changes nothing; the message says what was found.
RecoveryResult RecoverInterruptedMaintenance(const QString& databasePath);

} // namespace quil
