#pragma once

#include <QString>

namespace quil::mail_method {

// The mail methods a workstation stores, and a mail sent by hand chooses from.
constexpr int NotConfigured = 0;
constexpr int SystemMail = 1; // stored as the value the settings call MAPI
constexpr int ExternalTool = 3;
constexpr int NoMail = 4;

// What the user reads for a method, wherever one is chosen: the options and the send dialog
// name each method alike. Empty for a value that is no method.
QString DisplayName(int method);

} // namespace quil::mail_method
