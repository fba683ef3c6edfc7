#pragma once

#include "MailMethod.h"
#include "WindowPlacement.h"
#include "base/MessageIds.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace quil {

// The choices of the send-notification dialog. All but the comment are remembered: a comment
// belongs to one batch of mails, and offered again it would go out unread under another name.
struct SendDialogHistory {
    bool to = true;
    bool from = false;
    bool extra = false;
    bool attach = false;
    QString address;
    QString comment; // never remembered
    MailMethod sendMethod = MailMethod::SystemMail;
};

// The 8-byte "mail" value: a size field (always written as 8) and the mail method.
struct MailRecord {
    static constexpr int kSize = 8;
    std::int32_t size = 0;
    MailMethod method = MailMethod::NotConfigured;
};

// The login name that logged in last to one database from this workstation.
struct LastLogin {
    QString database; // full path, or server address without a password
    QString loginName;
};

// This workstation's folder for the attachments of one server database, where the share is
// mounted elsewhere than the database's own setting says.
struct AttachmentRootOverride {
    QString database; // server address without a password
    QString folder;
};

// The two tools whose command lines the shared database holds and every workstation runs.
enum class Tool { Mail, Zip };

// A shared tool's command line that this workstation's user approved for one database.
struct ApprovedToolLine {
    QString database; // full path, or server address without a password
    QString tool;     // "mail" or "zip"
    QString line;

    bool operator==(const ApprovedToolLine&) const = default;
};

// A run of the list with a filter that has not read its rows to the end: it is running, or it
// was stopped, failed, or never ended because the program hung or was killed.
struct UnfinishedFilterRun {
    QString database; // full path, or server address without a password
    qint32 filterId = 0;
    friend bool operator==(const UnfinishedFilterRun&, const UnfinishedFilterRun&) = default;
};

// Everything that belongs to this workstation rather than to the shared database.
struct LocalSettings {
    WindowPlacement placement;
    int mainWindowIsVisible = 1;
    MailRecord mail;
    QString mailTool;
    // The system mail's program: run with "-t -i" and the message on its standard input.
    QString sendmailProgram = QStringLiteral("/usr/sbin/sendmail");
    // The team's web address for the product (the Help menu's homepage, About, the mails'
    // footer); empty: none, so nothing points to one.
    QString homepage;
    bool includeAttachments = false;
    // Whether the mail after a save goes to its user too when he is its addressee.
    bool mailOwnChanges = false;
    QList<int> hints; // messages the user chose not to see again
    bool systray = false;
    SendDialogHistory sendHistory;
    // The database opened last (full path, or server address without a password): a start
    // without a file name tries it first.
    QString lastDatabase;
    // The folder of the database created or opened last: choosing a file to open starts there.
    QString lastDatabaseFolder;
    // Who logged in last to each database, the latest first: the login offers that user.
    QList<LastLogin> lastLogins;
    QList<AttachmentRootOverride> attachmentRoots;
    // Any member may change the shared tool lines: each runs here only once approved here.
    QList<ApprovedToolLine> approvedToolLines;
    // The filter of such a run is not applied again when the database opens.
    std::optional<UnfinishedFilterRun> unfinishedFilterRun;
    bool skipSettingsSaveOnExit = false;
    bool engineSortsLongTexts = false;
    bool loaded = false;
};

// The process-wide instance.
LocalSettings& TheLocalSettings();

// The store of the settings: the native per-user store under our company key and "Quillon".
QString CompanyKey();

// Opens the store of the settings; an empty opener stands for none.
using SettingsStoreOpener = std::function<std::unique_ptr<QSettings>()>;

// Returns true when the load was complete; stops early (false) on a first start.
bool LoadLocalSettings(LocalSettings& settings, QSettings& store);
// Returns true when everything was written; a failed write throws CBResult.
bool SaveLocalSettings(LocalSettings& settings, QSettings& store);
// The same on the store the opener gives; without a store nothing is written (false).
bool SaveLocalSettings(LocalSettings& settings, const SettingsStoreOpener& open);

// The main window's placement from the last run; none before the settings were loaded, nor
// when no placement was ever stored.
std::optional<WindowPlacement> StoredPlacement(const LocalSettings& settings);

// The login name that logged in last to the database here; empty when none is known.
QString LastLoginFor(const LocalSettings& settings, const QString& database);
// After a successful open: the database, its folder and who logged in to it. A server
// address is kept without its password.
void RememberOpenedDatabase(LocalSettings& settings, const QString& opened,
                            const QString& loginName);
// This workstation's attachment folder for the server database; empty when it has none.
QString WorkstationAttachmentRoot(const LocalSettings& settings, const QString& database);
// Sets it, kept by the address without its password; an empty folder removes it, so that the
// database's own setting counts again.
void SetWorkstationAttachmentRoot(LocalSettings& settings, const QString& database,
                                  const QString& folder);

// Whether the user of this workstation approved exactly this line of the tool for the database.
bool IsToolLineApproved(const LocalSettings& settings, const QString& database, Tool tool,
                        const QString& line);
// Records the line as approved, in place of the tool's line approved before; kept by the
// address without its password.
void ApproveToolLine(LocalSettings& settings, const QString& database, Tool tool,
                     const QString& line);
// Writes what the options set at once, when OK takes them: a run that ends badly keeps them.
void SaveWorkstationOptions(const LocalSettings& settings, QSettings& store);

// Writes the send dialog's remembered choices at once, so that a run that ends badly keeps them.
void SaveSendDialogHistory(const LocalSettings& settings, QSettings& store);

// Writes the approvals at once, so that a run that never ends properly asks no second time.
void SaveToolApprovals(const LocalSettings& settings, QSettings& store);

// Writes what RememberOpenedDatabase keeps at once, so that a run that never ends properly (a
// desktop session that ends under the program) still remembers it; after "Remove local
// settings" nothing is written.
void SaveOpenedDatabase(const LocalSettings& settings, QSettings& store);

// Writes the unfinished filter run (or that there is none) at once, before the run begins and
// after it has read its rows, so that a run that hangs the program, or ends with it, is still
// remembered at the next start; after "Remove local settings" nothing is written.
void SaveUnfinishedFilterRun(const LocalSettings& settings, QSettings& store);

// "Remove local settings": asks msg::RemoveLocalSettings; on Yes removes every stored value and
// keeps the program from writing them back at exit. Returns whether they were removed.
bool RemoveLocalSettings(LocalSettings& settings, QSettings& store);
// The same on the store the opener gives; without a store nothing is asked or removed (false).
bool RemoveLocalSettings(LocalSettings& settings, const SettingsStoreOpener& open);

// Shows a hint the user can silence for good; returns the button pressed, or
// suppressedResult at once when the hint was silenced before.
int ShowHint(MessageId messageId, unsigned style, int suppressedResult, bool initiallyChecked);

} // namespace quil
