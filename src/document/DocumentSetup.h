#pragma once

#include "DefectNotifier.h"

#include <QString>
#include <functional>
#include <memory>

class QSettings;

namespace quil {

class DocumentFrame;
class LoggedInUser;
struct LookupLists;
struct SystemSettings;

// What the mail after a save reads, as the document holds it: the settings every user shares
// (the template and the tools), the database's name (its attachment folders), the lookups and
// who is logged in (the mail's sender); and the window, whose status bar repeats a note.
struct MailSources {
    const SystemSettings& shared;
    const QString& databasePath;
    const LookupLists& lookups;
    const LoggedInUser& user;
    DocumentFrame& frame;
};

// What the document is built with besides its frame, its clock and this workstation's settings;
// all of it is given at construction, so nothing is wired in afterwards.
struct DocumentSetup {
    // The workstation's settings store: a successful open writes the database and its user
    // there at once. Without one they are kept in memory only, until the settings are saved.
    std::function<std::unique_ptr<QSettings>()> openSettingsStore;
    // Makes the mail after a save over the document's own sources; without one nothing mails.
    std::function<std::unique_ptr<DefectNotifier>(const MailSources&)> makeNotifier;
    // Runs after login when this workstation has no mail method; the mail options set it.
    std::function<void()> mailReminder;
    // The list's rows arrive through the event loop while the window is shown and answers;
    // without it a refresh returns with every row read.
    bool listStreams = false;
};

} // namespace quil
