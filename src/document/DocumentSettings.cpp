/*
 * Holds the logged-in user's settings and carries the shared system settings and this
 * workstation's local settings to the options dialog and back. LoadOptions gathers one
 * OptionsValues from all three, rereading the shared settings first; ApplyOptions writes each part
 * back, restarts the countdowns with the new minutes and stores shared options only when the user
 * may change them. Each change that can move the attachment root records the effective root again.
 */
#include "DocumentSettings.h"

#include "Clock.h"
#include "ConnectionKeeper.h"
#include "DocumentFrame.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/UserPrompt.h"
#include "storage/AttachmentRoots.h"
#include "storage/MaintenanceFiles.h"
#include "storage/SystemSettings.h"
#include "workstation/LocalSettings.h"

#include <algorithm>

namespace quil {

DocumentSettings::DocumentSettings(ConnectionKeeper& keeper, DocumentFrame& frame,
                                   const Clock& clock, LocalSettings& local, UserPrompt& prompt,
                                   const QString& databasePath)
    : keeper_(keeper), frame_(frame), clock_(clock), local_(local), prompt_(prompt),
      databasePath_(databasePath) {}

void DocumentSettings::ApplyUserSettings(const UserSettings& settings) {
    user_ = settings;
    // The keeper gets the new minutes here, so countdowns started afterwards use them.
    keeper_.SetMinutes(user_.AutoCloseDB, user_.AutoRefreshList);
}

void DocumentSettings::SetHotkey(qint32 hotkey) {
    user_.Hotkey = hotkey;
    frame_.RegisterHotkey(hotkey);
}

bool DocumentSettings::StoreUserSettings(const UserSettings& completed) {
    // user_ is replaced before the write, so it holds the completed settings even when
    // WriteUserSettings returns false.
    user_ = completed;
    return WriteUserSettings(keeper_.GetConnection(), user_, clock_.NowDate());
}

const SystemSettings& DocumentSettings::Shared() const {
    return keeper_.Connection().Settings();
}

CHResult DocumentSettings::ReloadShared() {
    CHResult result = LoadSystemSettings(keeper_.Connection());
    // The root is recorded whether or not the reload succeeded, and the reload's result is passed
    // on unchanged.
    RecordAttachmentRoot();
    return result;
}

CHResult DocumentSettings::StoreSharedOptions(const SharedOptions& options) {
    CHResult result = SaveSharedOptions(keeper_.Connection(), options);
    RecordAttachmentRoot();
    return result;
}

void DocumentSettings::SetWorkstationAttachmentRoot(const QString& folder) {
    quil::SetWorkstationAttachmentRoot(local_, databasePath_, folder);
    RecordAttachmentRoot();
}

void DocumentSettings::RecordAttachmentRoot() {
    // Only server addresses record a root, computed from this workstation's root and the shared
    // attachmentRoot.
    if (!IsServerAddress(databasePath_))
        return;
    SetServerAttachmentRoot(databasePath_, EffectiveAttachmentRoot(quil::WorkstationAttachmentRoot(
                                                                       local_, databasePath_),
                                                                   Shared().attachmentRoot));
}

std::optional<OptionsValues> DocumentSettings::LoadOptions() {
    const LocalSettings& local = local_;
    ContextGuard context("Loading the options");
    OptionsValues values;
    try {
        values.mailMethod = OfferedMailMethod(local.mail.method);
    } catch (const check::assertion_failed& failure) {
        // Only this workstation's setting is wrong: the program need not end for it.
        prompt_.MessageBox(QString::fromUtf8(failure.what()), mb::Ok | mb::IconError);
        return std::nullopt;
    }
    values.includeAttachments = local.includeAttachments;
    values.sendmailProgram = local.sendmailProgram;

    const UserSettings& user = user_;
    values.hotkey = user.Hotkey;
    values.systray = local.systray;
    // Stored minutes are mapped to an entry of MinuteEntries, and the dialog gets that entry's
    // minutes rather than the raw value.
    values.autoCloseDB = MinuteEntries()[std::size_t(MinuteEntryIndex(user.AutoCloseDB))].minutes;
    values.autoRefreshList =
        MinuteEntries()[std::size_t(MinuteEntryIndex(user.AutoRefreshList))].minutes;
    // NotifyOfChanges is stored as -1 for on and 0 for off (see ApplyOptions); only -1 counts as
    // on.
    values.notifyOfChanges = user.NotifyOfChanges == -1;

    // Another workstation may have changed them since this one read them.
    ReloadShared().Check();
    values.shared = SharedOptionsOf(Shared());
    values.sharedEditable = Shared().mayChangeSharedOptions;
    const int lastGrowth = int(GrowthFactorEntries().size()) - 1;
    // A growth factor index outside the offered entries is clamped: with 4 entries, a stored 7
    // becomes 3 and -2 becomes 0.
    values.shared.CompressGrowthFactor =
        std::clamp(values.shared.CompressGrowthFactor, 0, lastGrowth);

    const QString database = databasePath_;
    values.serverDatabase = IsServerAddress(database);
    // Only the root that applies is filled: the workstation's for a server database, the file root
    // otherwise.
    if (values.serverDatabase)
        values.workstationAttachmentRoot = WorkstationAttachmentRoot(local, database);
    else
        values.fileAttachmentRoot = AttachmentRootPath(database);
    return values;
}

CHResult DocumentSettings::ApplyOptions(const OptionsValues& values,
                                        const std::function<void(bool)>& showTrayIcon) {
    LocalSettings& local = local_;
    ContextGuard context("Applying the options");
    local.mail.size = MailRecord::kSize;
    local.mail.method = values.mailMethod;
    local.includeAttachments = values.includeAttachments;
    local.sendmailProgram = values.sendmailProgram;

    SetHotkey(values.hotkey);

    UserSettings user = user_;
    user.AutoCloseDB = qint16(values.autoCloseDB);
    user.AutoRefreshList = qint16(values.autoRefreshList);
    user.NotifyOfChanges = values.notifyOfChanges ? -1 : 0;
    // Going through ApplyUserSettings gives the keeper the new minutes before both countdowns are
    // restarted below.
    ApplyUserSettings(user);
    keeper_.StartCountdown(Countdown::CloseConnection, true);
    keeper_.StartCountdown(Countdown::RefreshList, true);

    showTrayIcon(values.systray);
    local.systray = values.systray;

    if (values.serverDatabase)
        SetWorkstationAttachmentRoot(values.workstationAttachmentRoot);
    // Without the right to change shared options, nothing shared is stored or approved and the
    // call succeeds.
    if (!values.sharedEditable)
        return hr::Ok;
    // A line typed here is approved by this OK; one left as another member set it is not.
    const SystemSettings& before = Shared();
    const QString database = databasePath_;
    if (values.shared.sendmailTool != before.sendmailTool)
        ApproveToolLine(local, database, Tool::Mail, values.shared.sendmailTool);
    if (values.shared.compressionTool != before.compressionTool)
        ApproveToolLine(local, database, Tool::Zip, values.shared.compressionTool);
    return StoreSharedOptions(values.shared);
}

} // namespace quil
