#pragma once

#include "base/UserPrompt.h"

#include <QString>
#include <optional>

namespace quil {

class ConnectionKeeper;
class DocumentFrame;
struct LocalSettings;
struct LookupLists;
class UserPrompt;

// What the opening needs of the document around it.
class OpeningHost {
public:
    virtual ~OpeningHost() = default;
    virtual void CloseDatabase() = 0;
    // Reads the lookup lists now, whenever they were read last.
    virtual void ReadLookupLists() = 0;
};

// Opens a database and logs a user in: the file named, or without a name quietly the one this
// workstation opened last and then "default.quil", else the administration dialog; the
// version check with the offers to compact or convert; then the automatic login or the login
// dialog, which may send a new user to the setup lists. A database without users asks for its
// first user instead and logs him in.
class OpenSequence {
public:
    OpenSequence(ConnectionKeeper& keeper, DocumentFrame& frame, const LocalSettings& settings,
                 UserPrompt& prompt, const LookupLists& lookups, OpeningHost& host);

    const QString& DatabasePath() const { return databasePath_; }
    // A new document: the dialog comes first once a file was opened before.
    void Reset();

    // The user who logged in, or nothing when the user gave up. The path is then absolute.
    // A login name given logs in without the dialog, unless the dialog was shown for the file.
    std::optional<qint32> Run(const QString& path, const QString& autoLoginName);

private:
    // QuietlyFailed: a file tried without a name did not connect; the next one or the dialog.
    enum class Pass { Connected, ShowDialog, OpenAgain, QuietlyFailed };
    Pass RunOpenPass(bool quiet, bool fromDialog);
    std::optional<qint32> AutoLogin();
    std::optional<qint32> RunLoginLoop();
    // A database without users: its first user is asked for in one form, stored and logged in.
    std::optional<qint32> AddFirstUser();
    LoginRequest BuildLoginRequest() const;

    ConnectionKeeper& keeper_;
    DocumentFrame& frame_;
    const LocalSettings& settings_;
    UserPrompt& prompt_;
    const LookupLists& lookups_;
    OpeningHost& host_;
    QString databasePath_;
    QString autoLoginName_;
    bool openedBefore_ = false;
};

} // namespace quil
