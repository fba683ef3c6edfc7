#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace quil {

// How this workstation sends its mails, and what a mail sent by hand chooses from. The
// settings keep each method's number; a stored number that names no method is kept as read.
enum class MailMethod : std::int32_t {
    NotConfigured = 0,
    SystemMail = 1, // the number the settings have always kept for the system's own mail
    ExternalTool = 3,
    NoMail = 4,
};

// What the user reads for a method, wherever one is chosen: the options and the send dialog
// name each method alike. Empty for a value that is no method.
QString DisplayName(MailMethod method);

// The methods a mail sent by hand may go by, in the order the send dialog offers them; the
// dialog's entry and its remembered choice are positions in this list.
inline constexpr std::array kManualMailMethods = {MailMethod::SystemMail, MailMethod::ExternalTool};
// The method at the position; a position outside the list is the first method.
MailMethod ManualMailMethodAt(int position);
// The position of the method; one that a mail by hand cannot use is the first position.
int ManualMailMethodPosition(MailMethod method);

} // namespace quil
