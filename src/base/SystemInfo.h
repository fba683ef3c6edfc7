#pragma once

#include <QString>
#include <optional>

namespace quil {

// The login name of the process owner; empty when the system does not know it.
QString CurrentUserName();
// The process owner's name as the system keeps it for people to read; empty when unknown.
QString CurrentUserFullName();
QString ComputerName();

// Virtual address space in use by this process, in KB; nothing when it cannot be read.
std::optional<long> VirtualMemoryInUseKb();

} // namespace quil
