#pragma once

namespace quil::mail_method {

// The mail methods a workstation stores, and a mail sent by hand chooses from.
constexpr int NotConfigured = 0;
constexpr int SystemMail = 1; // stored as the value the settings call MAPI
constexpr int ExternalTool = 3;
constexpr int NoMail = 4;

} // namespace quil::mail_method
