#pragma once

#include "CountdownTimers.h"

#include <QString>

namespace quil {

class LookupTableEditor;

// What the document asks of the main frame: its timers (through CountdownTimers), the status
// text, the tray's reaction to new entries, the window's place on the screen and the frame's
// own dialogs. The frame implements it; tests fake it.
class DocumentFrame : public CountdownTimers {
public:
    // The status bar's message pane.
    virtual void SetStatusText(const QString& text) = 0;
    // New unread entries were found; notify: ask the user (message 170) besides blinking.
    virtual void NewEntries(bool notify) = 0;
    // A database was opened and a user logged in: the tray icon may show.
    virtual void DatabaseOpened() = 0;
    // Restores the window unless it is maximized and brings it to the front.
    virtual void BringToFront() = 0;
    // Posts the options command (203), as the mail reminder's Yes does.
    virtual void PostOptionsCommand() = 0;
    // The setup lists dialog (command 185) over the editor the login made, before anybody
    // is logged in.
    virtual void OpenSetupLists(LookupTableEditor& editor) = 0;
    // Registers the global hotkey for a new defect.
    virtual void RegisterHotkey(int hotkey) = 0;
    // Whether the Shift key is held down at this moment.
    virtual bool ShiftKeyDown() const = 0;
};

} // namespace quil
