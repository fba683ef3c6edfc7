/*
 * Holds the helpers behind the options sheet. One maps the stored mail method to the one offered.
 * Others build the minute and growth choices and the default tool command lines. The checks
 * CheckSendmailProgram, CheckSharedOptions and CheckAttachmentFolder each show a warning through
 * the UserPrompt and report a refusal to the caller.
 */
#include "OptionsValues.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "storage/MaintenanceFiles.h"
#include "workflow_mail/ProcessRunner.h"
#include "workstation/LocalSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace quil {
namespace {

// The table must stay ascending, because MinuteEntryIndex keeps the last entry that fits.
constexpr int kMinuteTable[] = {1, 5, 15, 30, 60, 120, 240, 480, 720};

// The choices are whole hours from an hour on.
QString MinuteText(int minutes) {
    // 1 gives the OneMinute text; 15 gives MinutesSpan with %M replaced by 15.
    if (minutes < 60)
        return minutes == 1 ? MessageText(msg::OneMinute)
                            : MessageText(msg::MinutesSpan)
                                  .replace(QLatin1String("%M"), QString::number(minutes));
    // Integer division: 480 gives 8 hours, shown with HoursSpan and %H replaced by 8.
    const int hours = minutes / 60;
    return hours == 1
               ? MessageText(msg::OneHour)
               : MessageText(msg::HoursSpan).replace(QLatin1String("%H"), QString::number(hours));
}

// The text the framework shows for a whole number outside its field's range.
QString RangeText(int low, int high) {
    return QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high);
}

// The tokens a tool cannot work without, in the order they are checked. They are compared in
// the exact case the sending replaces, so that "%TO%" is refused here rather than never
// replaced in every mail.
QStringList RequiredTokens(Tool tool) {
    if (tool == Tool::Mail)
        return {QStringLiteral("%to%"), QStringLiteral("%textfile%")};
    return {QStringLiteral("%attachmentdir%"), QStringLiteral("%zipfile%")};
}

std::optional<QString> MissingToken(Tool tool, const QString& commandLine) {
    if (commandLine.isEmpty())
        return std::nullopt; // no tool: sending says so
    // Tokens are checked in order: a mail line that has %to% but lacks %textfile% returns
    // "%textfile%".
    for (const QString& token : RequiredTokens(tool))
        if (!commandLine.contains(token, Qt::CaseSensitive))
            return token;
    return std::nullopt;
}

} // namespace

MailMethod OfferedMailMethod(MailMethod stored) {
    switch (stored) {
    case MailMethod::NotConfigured:
        // A workstation that was never set up is offered the system mail.
        return MailMethod::SystemMail;
    case MailMethod::SystemMail:
    case MailMethod::ExternalTool:
    case MailMethod::NoMail:
        return stored;
    }
    // This is reached only for a value outside the enum.
    check::assertion(false, "invalid mail method value");
    return MailMethod::NoMail;
}

bool CheckSendmailProgram(MailMethod method, const QString& program, UserPrompt& prompt) {
    if (method != MailMethod::SystemMail)
        return true;
    // ResolveProgram yields either a resolved path or an error number; the number becomes text
    // through qt_error_string.
    const std::variant<QString, int> resolved = ResolveProgram(program);
    const int* error = std::get_if<int>(&resolved);
    if (!error)
        return true;
    prompt.MessageBox(QStringLiteral("The mail program \"%1\" cannot be run: %2.\nEnter this "
                                     "computer's sendmail program without arguments, such as "
                                     "/usr/sbin/sendmail; Quillon adds \"-t -i\" itself.")
                          .arg(program, qt_error_string(*error)),
                      mb::Ok | mb::IconWarning);
    return false;
}

const std::vector<MinuteEntry>& MinuteEntries() {
    // The entries are built on the first call only, so their texts stay as they were made then.
    static const std::vector<MinuteEntry> entries = [] {
        std::vector<MinuteEntry> made{{0, MessageText(msg::NeverEntry)}};
        for (int minutes : kMinuteTable)
            made.push_back({minutes, MinuteText(minutes)});
        return made;
    }();
    return entries;
}

int MinuteEntryIndex(int storedMinutes) {
    const std::vector<MinuteEntry>& entries = MinuteEntries();
    int index = 0;
    // Stored 45 ends at the 30-minute entry (index 4, after never, 1, 5 and 15). Stored 0 or less
    // stays at 0, "never". Stored 1000 ends at 720, the last entry.
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[std::size_t(i)].minutes <= storedMinutes)
            index = i;
    return index;
}

const QStringList& GrowthFactorEntries() {
    static const QStringList entries = {QStringLiteral("off"), QStringLiteral("50%"),
                                        QStringLiteral("100%"), QStringLiteral("150%"),
                                        QStringLiteral("200%")};
    return entries;
}

QString DefaultToolArguments(Tool tool) {
    if (tool == Tool::Mail)
        return QStringLiteral("\"%textfile%\" -to \"%to%\" -server YOUR_SERVER_HERE -f \"%from%\" "
                              "-s \"%subject%\" -attach \"%attachments%\"");
    // No shell expands a wildcard for the tool, and zip does not expand one itself: it packs the
    // folder's files recursively, without their folder names. A link in the folder goes in as
    // a link (-y): the files it points to may lie outside the attachments and are not mailed.
    return QStringLiteral("-r -j -q -y \"%zipfile%\" \"%attachmentdir%\"");
}

std::optional<QString> BrowsedToolCommandLine(Tool tool, const QString& program,
                                              UserPrompt& prompt) {
    // The length is counted in QString characters.
    if (program.size() > kMaxBrowsedPath) {
        prompt.ShowMessage(msg::PathTooLong, mb::Ok | mb::IconWarning);
        return std::nullopt;
    }
    // The program is quoted so a path with spaces stays one argument.
    return QStringLiteral("\"%1\" %2").arg(program, DefaultToolArguments(tool));
}

std::optional<SharedField> CheckSharedOptions(const SharedOptions& options, UserPrompt& prompt) {
    auto refuse = [&prompt](const QString& text, SharedField field) {
        prompt.MessageBox(text, mb::Ok | mb::IconWarning);
        return field;
    };
    // Ranges are checked first, so a bad number is reported even when a tool line is also wrong.
    if (options.CompressEveryNDays < 0 || options.CompressEveryNDays > kMaxCompressEveryNDays)
        return refuse(RangeText(0, kMaxCompressEveryNDays), SharedField::CompressEveryNDays);
    if (options.BackupsToKeep < 0 || options.BackupsToKeep > kMaxBackupsToKeep)
        return refuse(RangeText(0, kMaxBackupsToKeep), SharedField::BackupsToKeep);
    // An empty tool line passes here.
    if (auto token = MissingToken(Tool::Mail, options.sendmailTool))
        return refuse(FormatMessage(msg::ToolTokenMissing, *token), SharedField::MailTool);
    if (auto token = MissingToken(Tool::Zip, options.compressionTool))
        return refuse(FormatMessage(msg::ToolTokenMissing, *token), SharedField::ZipTool);
    // Checked only after the tokens, so a line missing a token is refused for that token first.
    if (options.sendmailTool.contains(QLatin1String("YOUR_SERVER_HERE"), Qt::CaseSensitive))
        return refuse(MessageText(msg::MailServerUnnamed), SharedField::MailTool);
    return std::nullopt;
}

bool CheckAttachmentFolder(const QString& entered, const QString& before, UserPrompt& prompt) {
    // An empty entry means no folder.
    if (entered.isEmpty() || entered == before)
        return true;
    // A relative path is refused even if it names a folder that exists relative to the working
    // folder.
    if (QDir::isAbsolutePath(entered) && QFileInfo(entered).isDir())
        return true;
    prompt.MessageBox(QStringLiteral("The folder \"%1\" does not exist on this workstation. "
                                     "Choose a folder that exists, with its full path.")
                          .arg(entered),
                      mb::Ok | mb::IconWarning);
    return false;
}

} // namespace quil
