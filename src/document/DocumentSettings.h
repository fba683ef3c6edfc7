#pragma once

#include "OptionsValues.h"
#include "UserSettings.h"
#include "base/Result.h"

#include <QString>
#include <functional>
#include <optional>

namespace quil {

class Clock;
class ConnectionKeeper;
class DocumentFrame;
struct LocalSettings;
struct SharedOptions;
struct SystemSettings;
class UserPrompt;

// The settings the document works under: the user's own, stored in the database per user; the
// ones every user shares, read from the database; and this workstation's folder for a server
// database's attachments. A change is in force at once: the countdowns follow the minutes, the
// frame registers the hotkey, everyone who asks by the address finds the attachment folder.
class DocumentSettings {
public:
    DocumentSettings(ConnectionKeeper& keeper, DocumentFrame& frame, const Clock& clock,
                     LocalSettings& local, UserPrompt& prompt, const QString& databasePath);

    const UserSettings& User() const { return user_; }
    // The user's options as the options dialog sets them: the countdowns follow at once.
    void ApplyUserSettings(const UserSettings& settings);
    void SetHotkey(qint32 hotkey);
    void RememberTemplate(qint32 templateId) { user_.LastTemplateId = templateId; }
    // Keeps the completed settings and writes them; false when the write failed.
    bool StoreUserSettings(const UserSettings& completed);

    // The settings every user shares, as read last from the database: the mail template and
    // the tools among them.
    const SystemSettings& Shared() const;
    // Reads them anew: another workstation may have changed them since.
    CHResult ReloadShared();
    // Writes the options every user shares at once, and nothing of the compaction record.
    CHResult StoreSharedOptions(const SharedOptions& options);
    // This workstation's folder for a server database's attachments, in force at once; empty
    // gives the database's own folder back.
    void SetWorkstationAttachmentRoot(const QString& folder);
    // After the shared or the workstation's settings were read or changed: a server database's
    // attachment folder in force, for everyone who asks by the address.
    void RecordAttachmentRoot();

    // Reads the shared settings anew and makes the options sheet's copies. A stored mail method
    // without a button is reported ("invalid mail method value") and gives nothing: the sheet
    // stays closed, and the program goes on. A shared settings row that cannot be read throws.
    std::optional<OptionsValues> LoadOptions();
    // OK of the sheet, in this order: the mail settings; the hotkey; the user's minutes and
    // notification, with both countdowns started anew; the tray icon and its setting; this
    // workstation's attachment folder of a server database; last the shared options, written
    // at once. The result is that of the last step: the others are applied even when it fails.
    [[nodiscard]] CHResult ApplyOptions(const OptionsValues& values,
                                        const std::function<void(bool)>& showTrayIcon);

private:
    ConnectionKeeper& keeper_;
    DocumentFrame& frame_;
    const Clock& clock_;
    LocalSettings& local_;
    UserPrompt& prompt_;
    const QString& databasePath_;
    UserSettings user_;
};

} // namespace quil
