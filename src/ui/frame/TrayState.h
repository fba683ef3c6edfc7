#pragma once

namespace quil::tray {

// The states of the notification-area icon. The numbers are fixed: the frame still passes
// them as plain numbers, and the icon ignores any other number.
enum State : int {
    Removed = 0,        // no icon
    Normal = 1,         // the normal picture
    Attention = 2,      // the attention picture, steady (also: the database is offline)
    StartBlinking = 3,  // a request: new entries, start blinking
    BlinkAttention = 4, // blinking, showing the attention picture
    BlinkNormal = 5,    // blinking, showing the normal picture
    Resend = 6,         // a request: show the stored state again (never stored itself)
};

} // namespace quil::tray
