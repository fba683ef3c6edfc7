#include "LocalSettings.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/FailureReport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "storage/EngineVersion.h"

#include <QFileInfo>
#include <QSettings>
#include <QtEndian>
#include <array>
#include <utility>

namespace quil {
namespace {

QByteArray HintsToBytes(const QList<int>& hints) {
    QByteArray bytes(hints.size() * 4, '\0');
    for (int i = 0; i < hints.size(); ++i)
        qToLittleEndian<std::int32_t>(hints[i], bytes.data() + i * 4);
    return bytes;
}

QList<int> HintsFromBytes(const QByteArray& bytes) {
    QList<int> hints;
    for (int offset = 0; offset + 4 <= bytes.size(); offset += 4)
        hints.append(qFromLittleEndian<std::int32_t>(bytes.constData() + offset));
    return hints;
}

bool ReadFlag(QSettings& store, const char* name, bool fallback) {
    return store.value(QLatin1String(name), fallback ? 1 : 0).toInt() != 0;
}

QByteArray MailBytes(const MailRecord& mail) {
    QByteArray bytes(MailRecord::kSize, '\0');
    qToLittleEndian(mail.size, bytes.data());
    qToLittleEndian(std::int32_t(mail.method), bytes.data() + 4);
    return bytes;
}

// Enough for everyone's databases; a workstation that opened more forgets the oldest users.
constexpr int kLastLoginsKept = 20;

// A list of entries made only of texts, kept as an array of the store under its name.
template <typename Entry> using EntryField = std::pair<const char*, QString Entry::*>;

template <typename Entry, std::size_t N>
void WriteEntries(QSettings& store, const QString& name, const QList<Entry>& entries,
                  const std::array<EntryField<Entry>, N>& fields) {
    // A shorter list must not leave the entries of a longer one behind.
    store.remove(name);
    store.beginWriteArray(name, int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        store.setArrayIndex(i);
        for (const auto& [key, member] : fields)
            store.setValue(QLatin1String(key), entries[i].*member);
    }
    store.endArray();
}

// Entries with an empty text are of no use to anyone and are left out.
template <typename Entry, std::size_t N>
QList<Entry> ReadEntries(QSettings& store, const QString& name,
                         const std::array<EntryField<Entry>, N>& fields) {
    QList<Entry> entries;
    const int count = store.beginReadArray(name);
    for (int i = 0; i < count; ++i) {
        store.setArrayIndex(i);
        Entry entry;
        bool complete = true;
        for (const auto& [key, member] : fields) {
            entry.*member = store.value(QLatin1String(key)).toString();
            complete = complete && !(entry.*member).isEmpty();
        }
        if (complete)
            entries.append(entry);
    }
    store.endArray();
    return entries;
}

constexpr std::array<EntryField<LastLogin>, 2> kLastLoginFields{
    {{"database", &LastLogin::database}, {"loginName", &LastLogin::loginName}}};
constexpr std::array<EntryField<AttachmentRootOverride>, 2> kAttachmentRootFields{
    {{"database", &AttachmentRootOverride::database}, {"folder", &AttachmentRootOverride::folder}}};
constexpr std::array<EntryField<ApprovedToolLine>, 3> kApprovedToolFields{
    {{"database", &ApprovedToolLine::database},
     {"tool", &ApprovedToolLine::tool},
     {"line", &ApprovedToolLine::line}}};

// The values of the database opened last, inside the "Settings" group.
void WriteOpenedDatabase(const LocalSettings& settings, QSettings& store) {
    store.setValue(QStringLiteral("lastDatabase"), settings.lastDatabase);
    store.setValue(QStringLiteral("lastDatabaseFolder"), settings.lastDatabaseFolder);
    WriteEntries(store, QStringLiteral("lastLogins"), settings.lastLogins, kLastLoginFields);
}

void ReadOpenedDatabase(LocalSettings& settings, QSettings& store) {
    settings.lastDatabase = store.value(QStringLiteral("lastDatabase")).toString();
    settings.lastDatabaseFolder = store.value(QStringLiteral("lastDatabaseFolder")).toString();
    settings.lastLogins = ReadEntries(store, QStringLiteral("lastLogins"), kLastLoginFields);
}

void WriteApprovedTools(const LocalSettings& settings, QSettings& store) {
    WriteEntries(store, QStringLiteral("approvedTools"), settings.approvedToolLines,
                 kApprovedToolFields);
}

void WriteUnfinishedFilterRun(const LocalSettings& settings, QSettings& store) {
    store.remove(QStringLiteral("unfinishedFilterRun"));
    if (!settings.unfinishedFilterRun)
        return;
    store.beginGroup(QStringLiteral("unfinishedFilterRun"));
    store.setValue(QStringLiteral("database"), settings.unfinishedFilterRun->database);
    store.setValue(QStringLiteral("filterId"), settings.unfinishedFilterRun->filterId);
    store.endGroup();
}

void ReadUnfinishedFilterRun(LocalSettings& settings, QSettings& store) {
    settings.unfinishedFilterRun.reset();
    store.beginGroup(QStringLiteral("unfinishedFilterRun"));
    const QString database = store.value(QStringLiteral("database")).toString();
    bool isNumber = false;
    const qint32 filterId = store.value(QStringLiteral("filterId")).toInt(&isNumber);
    store.endGroup();
    if (!database.isEmpty() && isNumber)
        settings.unfinishedFilterRun = UnfinishedFilterRun{database, filterId};
}

void CheckWritten(QSettings& store) {
    store.sync();
    CBResult written = store.status() == QSettings::NoError;
    written.Check();
}

} // namespace

LocalSettings& TheLocalSettings() {
    static LocalSettings settings;
    return settings;
}

QString CompanyKey() {
    return QStringLiteral("QuillonProject");
}

namespace {

void ReadOptionValues(LocalSettings& settings, QSettings& store) {
    // At most the first 8 bytes are taken; a shorter value replaces only the bytes it has.
    const QByteArray stored =
        store.value(QStringLiteral("mail")).toByteArray().left(MailRecord::kSize);
    QByteArray mail = MailBytes(settings.mail);
    mail.replace(0, stored.size(), stored);
    settings.mail.size = qFromLittleEndian<std::int32_t>(mail.constData());
    settings.mail.method = MailMethod(qFromLittleEndian<std::int32_t>(mail.constData() + 4));

    settings.mailTool = store.value(QStringLiteral("mailTool")).toString();
    settings.sendmailProgram =
        store.value(QStringLiteral("sendmailProgram"), settings.sendmailProgram).toString();
    settings.homepage = store.value(QStringLiteral("homepage")).toString();
    settings.systray = ReadFlag(store, "systray", false);
    settings.includeAttachments = ReadFlag(store, "includeAttachments", false);
    settings.mailOwnChanges = ReadFlag(store, "mailOwnChanges", false);
}

// The values of the "Settings" key; false where a first start leaves the rest at defaults.
bool LoadMainSettings(LocalSettings& settings, QSettings& store) {
    // Set by an administrator for a team that sends its failure reports to its own helpdesk.
    if (store.contains(QStringLiteral("supportMailAddress")))
        SetSupportMailAddress(store.value(QStringLiteral("supportMailAddress")).toString());
    if (store.contains(QStringLiteral("hints")))
        settings.hints = HintsFromBytes(store.value(QStringLiteral("hints")).toByteArray());

    settings.engineSortsLongTexts = CheckEngineVersion();
    // Written at once after each open, so they may be all a first start finds.
    ReadOpenedDatabase(settings, store);
    settings.attachmentRoots =
        ReadEntries(store, QStringLiteral("attachmentRoots"), kAttachmentRootFields);
    settings.approvedToolLines =
        ReadEntries(store, QStringLiteral("approvedTools"), kApprovedToolFields);
    ReadUnfinishedFilterRun(settings, store);

    // Written at once by the options' OK, so a first start that ended badly keeps them too.
    const bool optionsStored = store.contains(QStringLiteral("mail"));
    if (optionsStored)
        ReadOptionValues(settings, store);

    if (!store.contains(QStringLiteral("mainWindowPosition")))
        return false;
    const QByteArray placement = store.value(QStringLiteral("mainWindowPosition")).toByteArray();
    check::assertion(placement.size() == WindowPlacement::kSize,
                     "the workstation settings are damaged");
    settings.placement = WindowPlacement::FromBytes(placement);

    settings.mainWindowIsVisible = store.value(QStringLiteral("mainWindowIsVisible"), 1).toInt();
    return optionsStored;
}

void LoadSendDialogHistory(SendDialogHistory& history, QSettings& store) {
    const SendDialogHistory defaults;
    history.to = ReadFlag(store, "to", defaults.to);
    history.from = ReadFlag(store, "from", defaults.from);
    history.extra = ReadFlag(store, "extra", defaults.extra);
    history.attach = ReadFlag(store, "attach", defaults.attach);
    history.address = store.value(QStringLiteral("addr")).toString();
    history.sendMethod = ManualMailMethodAt(store.value(QStringLiteral("sendMethod"), 0).toInt());
}

// What the options set: the mail, the tray, the attachment folders and the tool lines approved.
void WriteOptionValues(const LocalSettings& settings, QSettings& store) {
    store.setValue(QStringLiteral("mail"), MailBytes(settings.mail));
    store.setValue(QStringLiteral("mailTool"), settings.mailTool);
    store.setValue(QStringLiteral("sendmailProgram"), settings.sendmailProgram);
    store.setValue(QStringLiteral("homepage"), settings.homepage);
    store.setValue(QStringLiteral("systray"), settings.systray ? 1 : 0);
    store.setValue(QStringLiteral("includeAttachments"), settings.includeAttachments ? 1 : 0);
    store.setValue(QStringLiteral("mailOwnChanges"), settings.mailOwnChanges ? 1 : 0);
    WriteEntries(store, QStringLiteral("attachmentRoots"), settings.attachmentRoots,
                 kAttachmentRootFields);
    WriteApprovedTools(settings, store);
}

void WriteSendDialogHistory(const SendDialogHistory& history, QSettings& store) {
    store.beginGroup(QStringLiteral("SendMailDialogHistory"));
    store.setValue(QStringLiteral("to"), history.to ? 1 : 0);
    store.setValue(QStringLiteral("from"), history.from ? 1 : 0);
    store.setValue(QStringLiteral("extra"), history.extra ? 1 : 0);
    store.setValue(QStringLiteral("attach"), history.attach ? 1 : 0);
    store.setValue(QStringLiteral("addr"), history.address);
    store.setValue(QStringLiteral("sendMethod"), ManualMailMethodPosition(history.sendMethod));
    // A comment an earlier version kept would otherwise stay in the store for good.
    store.remove(QStringLiteral("comment"));
    store.endGroup();
}

} // namespace

bool LoadLocalSettings(LocalSettings& settings, QSettings& store) {
    ContextGuard context("loading the workstation settings");
    store.beginGroup(QStringLiteral("Settings"));
    bool complete = false;
    try {
        complete = LoadMainSettings(settings, store);
    } catch (...) {
        store.endGroup();
        throw;
    }
    store.endGroup();

    // Written at once on Send, so a first start that ended badly may have left them too.
    store.beginGroup(QStringLiteral("SendMailDialogHistory"));
    LoadSendDialogHistory(settings.sendHistory, store);
    store.endGroup();
    if (!complete)
        return false;
    settings.loaded = true;
    return true;
}

bool SaveLocalSettings(LocalSettings& settings, QSettings& store) {
    ContextGuard context("saving the workstation settings");
    store.beginGroup(QStringLiteral("Settings"));
    store.setValue(QStringLiteral("mainWindowPosition"), settings.placement.ToBytes());
    store.setValue(QStringLiteral("mainWindowIsVisible"), settings.mainWindowIsVisible);
    settings.mail.size = MailRecord::kSize;
    WriteOptionValues(settings, store);
    store.setValue(QStringLiteral("hints"), HintsToBytes(settings.hints));
    WriteOpenedDatabase(settings, store);
    WriteUnfinishedFilterRun(settings, store);
    store.endGroup();
    CheckWritten(store);

    ContextGuard historyContext("Saving SendProgressDialog settings");
    WriteSendDialogHistory(settings.sendHistory, store);
    CheckWritten(store);
    return true;
}

QString LastLoginFor(const LocalSettings& settings, const QString& database) {
    const QString key = DisplayAddress(database);
    for (const LastLogin& login : settings.lastLogins)
        if (login.database == key)
            return login.loginName;
    return {};
}

void RememberOpenedDatabase(LocalSettings& settings, const QString& opened,
                            const QString& loginName) {
    // A password written into a server address is never kept: the next start asks the
    // server's usual sources or the user again.
    const QString database = DisplayAddress(opened);
    settings.lastDatabase = database;
    // Only a file has a folder that choosing the next file can start in.
    if (!IsServerAddress(database))
        settings.lastDatabaseFolder = QFileInfo(database).absolutePath();
    settings.lastLogins.removeIf(
        [&database](const LastLogin& login) { return login.database == database; });
    // A user without a login name cannot be offered; the one before him must not be either.
    if (!loginName.isEmpty())
        settings.lastLogins.prepend({database, loginName});
    if (settings.lastLogins.size() > kLastLoginsKept)
        settings.lastLogins.resize(kLastLoginsKept);
}

QString WorkstationAttachmentRoot(const LocalSettings& settings, const QString& database) {
    const QString key = DisplayAddress(database);
    for (const AttachmentRootOverride& root : settings.attachmentRoots)
        if (root.database == key)
            return root.folder;
    return {};
}

void SetWorkstationAttachmentRoot(LocalSettings& settings, const QString& database,
                                  const QString& folder) {
    // A password written into the address is never kept, as for the database opened last.
    const QString key = DisplayAddress(database);
    settings.attachmentRoots.removeIf(
        [&key](const AttachmentRootOverride& root) { return root.database == key; });
    if (!folder.isEmpty())
        settings.attachmentRoots.append({key, folder});
}

namespace {

// Writes some of the "Settings" values at once, unless the settings were removed. A
// convenience only: the write at exit reports a store that cannot be written.
void WriteSettingsNow(const LocalSettings& settings, QSettings& store,
                      void (*write)(const LocalSettings&, QSettings&)) {
    if (settings.skipSettingsSaveOnExit)
        return;
    store.beginGroup(QStringLiteral("Settings"));
    write(settings, store);
    store.endGroup();
    store.sync();
}

QString ToolName(Tool tool) {
    return tool == Tool::Mail ? QStringLiteral("mail") : QStringLiteral("zip");
}

} // namespace

void SaveOpenedDatabase(const LocalSettings& settings, QSettings& store) {
    WriteSettingsNow(settings, store, WriteOpenedDatabase);
}

void SaveSendDialogHistory(const LocalSettings& settings, QSettings& store) {
    if (settings.skipSettingsSaveOnExit)
        return;
    WriteSendDialogHistory(settings.sendHistory, store);
    store.sync();
}

void SaveWorkstationOptions(const LocalSettings& settings, QSettings& store) {
    WriteSettingsNow(settings, store, WriteOptionValues);
}

void SaveToolApprovals(const LocalSettings& settings, QSettings& store) {
    WriteSettingsNow(settings, store, WriteApprovedTools);
}

void SaveUnfinishedFilterRun(const LocalSettings& settings, QSettings& store) {
    // On the disk before the run begins: a run that never ends leaves no later moment.
    WriteSettingsNow(settings, store, WriteUnfinishedFilterRun);
}

bool IsToolLineApproved(const LocalSettings& settings, const QString& database, Tool tool,
                        const QString& line) {
    const ApprovedToolLine wanted{DisplayAddress(database), ToolName(tool), line};
    return settings.approvedToolLines.contains(wanted);
}

void ApproveToolLine(LocalSettings& settings, const QString& database, Tool tool,
                     const QString& line) {
    // Only the latest line of each tool counts: a line changed back asks again.
    const QString key = DisplayAddress(database);
    const QString name = ToolName(tool);
    settings.approvedToolLines.removeIf([&](const ApprovedToolLine& approved) {
        return approved.database == key && approved.tool == name;
    });
    if (!line.isEmpty())
        settings.approvedToolLines.append({key, name, line});
}

bool RemoveLocalSettings(LocalSettings& settings, QSettings& store) {
    if (ShowMessage(msg::RemoveLocalSettings, mb::YesNo | mb::IconQuestion) != answer::Yes)
        return false;
    store.clear();
    CheckWritten(store);
    settings.skipSettingsSaveOnExit = true;
    return true;
}

bool SaveLocalSettings(LocalSettings& settings, const SettingsStoreOpener& open) {
    return open && SaveLocalSettings(settings, *open());
}

bool RemoveLocalSettings(LocalSettings& settings, const SettingsStoreOpener& open) {
    return open && RemoveLocalSettings(settings, *open());
}

std::optional<WindowPlacement> StoredPlacement(const LocalSettings& settings) {
    if (!settings.loaded || settings.placement.length == 0)
        return std::nullopt;
    return settings.placement;
}

int ShowHint(MessageId messageId, unsigned style, int suppressedResult, bool initiallyChecked) {
    LocalSettings& settings = TheLocalSettings();
    if (settings.hints.contains(Number(messageId)))
        return suppressedResult;
    HintRequest request;
    request.messageId = messageId;
    request.text = MessageText(messageId);
    request.initiallyChecked = initiallyChecked;
    switch (style & mb::ButtonMask) {
    case mb::Ok:
        request.firstButton = QStringLiteral("OK");
        request.firstResult = answer::Ok;
        break;
    case mb::YesNo:
        request.firstButton = MessageText(msg::YesButton);
        request.firstResult = answer::Yes;
        request.secondButton = MessageText(msg::NoButton);
        request.secondResult = answer::No;
        break;
    default:
        request.firstButton = QStringLiteral("OK");
        request.firstResult = answer::Ok;
        request.secondButton = QStringLiteral("Cancel");
        request.secondResult = answer::Cancel;
        break;
    }
    const HintAnswer given = Prompt().Hint(request);
    if (given.doNotShowAgain)
        settings.hints.append(Number(messageId));
    return given.result;
}

} // namespace quil
