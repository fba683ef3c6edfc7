#pragma once

#include "base/Result.h"
#include "storage/SystemSettings.h"
#include "workstation/LocalSettings.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

namespace quil {

class UserPrompt;

// The method the mail page offers for the stored one: a workstation never set up is offered
// the system mail; OK stores the method offered. A stored number that names no method is a
// failure: the options cannot show it.
MailMethod OfferedMailMethod(MailMethod stored);

// With the system mail chosen, its program has to exist here and be one this user may run:
// refused on OK rather than reported at every save. Tells the user why a program is refused.
bool CheckSendmailProgram(MailMethod method, const QString& program, UserPrompt& prompt);

// One entry of the minute choices: "never", then the table of minutes as time spans.
struct MinuteEntry {
    int minutes = 0;
    QString text;
};
const std::vector<MinuteEntry>& MinuteEntries();
// The last entry whose minutes are not greater than the stored value.
int MinuteEntryIndex(int storedMinutes);

// The compaction growth choices, stored as their index: 0 is off.
const QStringList& GrowthFactorEntries();

constexpr int kMaxCompressEveryNDays = 180;
constexpr int kMaxBackupsToKeep = 20;
// The command line keeps room for the default arguments after a browsed program.
constexpr int kMaxBrowsedPath = SystemSettings::kToolBuffer - 50;

// What the browse buttons put after the program.
QString DefaultToolArguments(Tool tool);
// The command line for a browsed program, in quotes and with the tool's default arguments;
// nothing when the path is too long to keep (the user is told).
std::optional<QString> BrowsedToolCommandLine(Tool tool, const QString& program,
                                              UserPrompt& prompt);

// The field of the global options that a check refused.
enum class SharedField { CompressEveryNDays, BackupsToKeep, MailTool, ZipTool };
// Checks the global options as they are about to be taken: the numbers against their ranges,
// then each tool for its required tokens, then the mail tool for the server placeholder. Tells
// the user about the first problem and returns its field; nothing when all is well.
std::optional<SharedField> CheckSharedOptions(const SharedOptions& options, UserPrompt& prompt);

// A folder entered for the attachments of a server database: none, or an absolute path of a
// folder that exists here. A folder that stays as it was passes unseen, since it may be one
// that only the other workstations reach. Tells the user why a folder is refused.
bool CheckAttachmentFolder(const QString& entered, const QString& before, UserPrompt& prompt);

// The copies the options sheet edits; only OK applies them.
struct OptionsValues {
    // mail, this workstation's
    MailMethod mailMethod = MailMethod::SystemMail;
    bool includeAttachments = false;
    QString sendmailProgram;
    // the user's own
    qint32 hotkey = 0;
    bool systray = false;
    int autoCloseDB = 0;     // minutes of a minute entry
    int autoRefreshList = 0; // minutes of a minute entry
    bool notifyOfChanges = false;
    // everybody's, read from the database just before; only shown to a user who may not
    // change them
    SharedOptions shared;
    bool sharedEditable = true;
    // attachments: a server database's folders are settings (shared.attachmentRoot and this
    // workstation's own); a file's folder stands beside it and is only shown
    bool serverDatabase = false;
    QString workstationAttachmentRoot;
    QString fileAttachmentRoot;

    bool operator==(const OptionsValues&) const = default;
};

} // namespace quil
