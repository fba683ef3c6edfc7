#pragma once

#include <QString>
#include <functional>

namespace quil {

class DocumentFrame;
class UserPrompt;

// What the program says while it works without its database (the user cancelled the retry
// dialog): the status bar and the tray tell it until the database is reached again, and
// closing asks whether the changes that cannot be stored may go.
class OfflineNotice {
public:
    // backOnline runs once the database was reached again, to show the count text anew.
    OfflineNotice(DocumentFrame& frame, UserPrompt& prompt, std::function<void()> backOnline);

    // The connection keeper's news: offline, or reached again.
    void Show(bool online);

    // Asked when closing finds the database away; true when the user lets the changes go.
    bool CloseWithoutDatabase();

    static QString NotConnectedText();
    static QString CloseWithoutDatabaseText();

private:
    DocumentFrame& frame_;
    UserPrompt& prompt_;
    std::function<void()> backOnline_;
};

} // namespace quil
