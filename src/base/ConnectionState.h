#pragma once

namespace quil {

// What the program knows of its database connection. The layers that hold the connection
// report it; the frame decides how the window and the notification area show it.
enum class ConnectionState {
    Connected,   // the database answers (again)
    Retrying,    // the database is away and the retry dialog waits in the background
    NotConnected // the user gave up the retry: the program works on without its database
};

} // namespace quil
