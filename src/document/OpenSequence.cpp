/*
 * Opens a database and picks the user. Run repeats RunOpenPass until the keeper connects; the path
 * comes from the argument, from the quiet candidates or from the administration dialog. The Pass
 * each attempt returns decides whether the next attempt shows the dialog. Once connected, the path
 * is made absolute and handed to the connection. AutoLogin or RunLoginLoop then picks the user.
 * databasePath_, autoLoginName_ and openedBefore_ carry state between these steps, and host_
 * closes the database and rereads the lookup lists between them.
 */
#include "OpenSequence.h"

#include "ConnectionKeeper.h"
#include "DocumentFrame.h"
#include "base/ContextTrace.h"
#include "base/DatabaseAddress.h"
#include "base/FailureReport.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/SystemInfo.h"
#include "defects/LookupLists.h"
#include "organizers/FirstUser.h"
#include "organizers/LookupTableEditor.h"
#include "storage/Maintenance.h"
#include "storage/SchemaSetup.h"
#include "workflow_mail/SelectWorkflow.h"
#include "workstation/LocalSettings.h"

#include <QFileInfo>
#include <algorithm>

namespace quil {
namespace {

// The stakeholder whose login name is the name: an exact match first, then one that differs
// only in case.
const StakeholderEntry* FindByLoginName(const LookupLists& lists, const QString& name) {
    // Two loops, so an exact match wins over an earlier entry that differs only in case: among
    // "jo" then "Jo", the name "Jo" finds "Jo".
    for (const StakeholderEntry& entry : lists.stakeholders)
        if (entry.loginName == name)
            return &entry;
    for (const StakeholderEntry& entry : lists.stakeholders)
        if (entry.loginName.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

// Without a file name: the database this workstation opened last, then "default.quil" in the
// working folder. Each is tried once without a word; the dialog follows when neither opens.
QStringList QuietCandidates(const LocalSettings& settings) {
    const QString byDefault = QStringLiteral("default.quil");
    if (settings.lastDatabase.isEmpty())
        return {byDefault};
    // The last database is listed alone when it is the same file as default.quil, so that file is
    // not tried twice; server addresses are never compared with it.
    if (!IsServerAddress(settings.lastDatabase) &&
        QFileInfo(settings.lastDatabase) == QFileInfo(byDefault))
        return {settings.lastDatabase};
    // For example, a last database "x.quil" is tried first, then default.quil.
    return {settings.lastDatabase, byDefault};
}

} // namespace

OpenSequence::OpenSequence(ConnectionKeeper& keeper, DocumentFrame& frame,
                           const LocalSettings& settings, UserPrompt& prompt,
                           const LookupLists& lookups, OpeningHost& host)
    : keeper_(keeper), frame_(frame), settings_(settings), prompt_(prompt), lookups_(lookups),
      host_(host) {
    // DatabasePath therefore holds default.quil before any Run.
    Reset();
}

void OpenSequence::Reset() {
    databasePath_ = QStringLiteral("default.quil");
}

std::optional<qint32> OpenSequence::Run(const QString& path, const QString& autoLoginName) {
    autoLoginName_ = autoLoginName;
    // A path that was given has no fallbacks: if it fails, the dialog follows.
    QStringList candidates = path.isEmpty() ? QuietCandidates(settings_) : QStringList();
    // takeFirst removes the path being tried, so the list keeps only what is left to try.
    databasePath_ = path.isEmpty() ? candidates.takeFirst() : path;
    // Only the first Run without the Shift key skips the dialog at the start; openedBefore_ is set
    // just after.
    bool showDialog = frame_.ShiftKeyDown() || openedBefore_;
    openedBefore_ = true;
    bool quiet = path.isEmpty();

    while (!keeper_.IsConnected()) {
        bool fromDialog = false;
        if (showDialog) {
            // Choosing in the dialog cancels the automatic login, so the login dialog follows.
            autoLoginName_.clear();
            const std::optional<QString> chosen = prompt_.AdministrationDialog();
            // Cancelling the administration dialog gives up the whole opening.
            if (!chosen)
                return std::nullopt;
            databasePath_ = *chosen;
            fromDialog = true;
            quiet = false;
        }
        const Pass pass = RunOpenPass(quiet, fromDialog);
        // A quiet failure moves on to the next candidate without the dialog. If the last database
        // fails, default.quil is tried; if that fails too, no candidate is left and showDialog
        // becomes true.
        if (pass == Pass::QuietlyFailed && !candidates.isEmpty()) {
            databasePath_ = candidates.takeFirst();
            showDialog = false;
            continue;
        }
        // OpenAgain leaves showDialog false, so the next pass reopens the same path.
        showDialog = pass == Pass::ShowDialog || pass == Pass::QuietlyFailed;
        // Only the first pass can be quiet.
        quiet = false;
    }

    // A file is remembered by its full path; a server address means the same from anywhere.
    if (!IsServerAddress(databasePath_))
        databasePath_ = QFileInfo(databasePath_).absoluteFilePath();
    // Set again, since the path may have just been made absolute.
    keeper_.Connection().SetDatabaseFileName(databasePath_);
    // An unknown or absent auto-login name falls through to the login dialog.
    if (const std::optional<qint32> user = AutoLogin())
        return user;
    return RunLoginLoop();
}

OpenSequence::Pass OpenSequence::RunOpenPass(bool quiet, bool fromDialog) {
    // This is true only while GetDataConnection runs, so a later failure, such as in the version
    // check, never counts as a quiet one.
    bool quietConnection = false;
    try {
        keeper_.Connection().SetDatabaseFileName(databasePath_);
        // A quiet attempt falls to the next candidate, and a dialog choice goes back to the
        // dialog, so neither retries interactively.
        const RetryMode mode =
            quiet || fromDialog ? RetryMode::NoRetry : RetryMode::InteractiveRetry;
        quietConnection = quiet;
        keeper_.Connection().GetDataConnection(mode);
        quietConnection = false;
        int version = 0;
        const VersionClass found = ClassifyDatabaseVersion(keeper_.GetConnection(), version);
        if (found == VersionClass::Current) {
            // A current database that needs no compaction is kept open as it is.
            if (!NeedsCompacting(keeper_.Connection()))
                return Pass::Connected;
            // Yes falls through to the compaction; No keeps the open database; Cancel closes it
            // and returns to the dialog.
            switch (prompt_.ShowMessage(msg::SuggestCompacting, mb::YesNoCancel)) {
            case answer::No:
                return Pass::Connected;
            case answer::Cancel:
                host_.CloseDatabase();
                return Pass::ShowDialog;
            default:
                break;
            }
            host_.CloseDatabase();
            // A failing compaction is reported and leaves the choice of the dialog as it was.
            const Pass unchanged = fromDialog ? Pass::ShowDialog : Pass::OpenAgain;
            try {
                // After a successful compaction, the next pass opens the compacted database.
                return CompactAndRepair(keeper_.Connection()) ? Pass::OpenAgain : Pass::ShowDialog;
            } catch (CHResult& failure) {
                // The failure is marked handled before it is reported with the context trace.
                failure.MarkHandled();
                ReportDbFailure(failure.RawValue(), TakeContextTrace(true));
            } catch (const std::exception& failure) {
                ShowFailureBox(QString::fromUtf8(failure.what()), mb::Ok | mb::IconInformation);
            }
            return unchanged;
        }
        // Every non-current version closes the database before its message.
        host_.CloseDatabase();
        if (found == VersionClass::NotQuillon) {
            prompt_.ShowMessage(msg::NotAQuillonDatabase, mb::Ok);
        } else if (found == VersionClass::Newer) {
            prompt_.ShowMessage(msg::DatabaseTooNew, mb::Ok);
        } else if (prompt_.ShowMessage(msg::ConvertOldDatabase, mb::YesNo) == answer::Yes) {
            // A successful conversion reopens the database; a failure, or answering No, leads to
            // the dialog.
            return ConvertDatabase(databasePath_, SelectWorkflow) ? Pass::OpenAgain
                                                                  : Pass::ShowDialog;
        }
        return Pass::ShowDialog;
    } catch (const database_unavailable&) {
    } catch (CHResult& failure) {
        failure.MarkHandled();
    }
    // Both caught failures come here, and the database is closed whatever state it reached.
    host_.CloseDatabase();
    // A quiet failure shows no message, so Run can try the next candidate.
    if (quietConnection)
        return Pass::QuietlyFailed;
    prompt_.MessageBox(FormatMessage(msg::CannotOpenDatabase, DisplayAddress(databasePath_)),
                       mb::Ok);
    return Pass::ShowDialog;
}

std::optional<qint32> OpenSequence::AutoLogin() {
    // No name given, or one cleared by the dialog or an earlier use: the login dialog follows.
    if (autoLoginName_.isEmpty())
        return std::nullopt;
    // The lists are read first, since the name is looked up among their stakeholders.
    host_.ReadLookupLists();
    const StakeholderEntry* user = FindByLoginName(lookups_, autoLoginName_);
    // Cleared so the name is used once, whether or not it is found.
    autoLoginName_.clear();
    if (!user) {
        prompt_.ShowMessage(msg::UnknownAutoLoginUser, mb::Ok);
        return std::nullopt;
    }
    return user->id;
}

LoginRequest OpenSequence::BuildLoginRequest() const {
    // The workstation user's name is tried first, then the last login recorded for this database
    // path.
    const QString workstationUser = CurrentUserName();
    const StakeholderEntry* preselected =
        workstationUser.isEmpty() ? nullptr : FindByLoginName(lookups_, workstationUser);
    // The workstation's user name is rarely a login name of the database: then whoever logged
    // in to this database last from this workstation.
    if (!preselected) {
        const QString last = LastLoginFor(settings_, databasePath_);
        if (!last.isEmpty())
            preselected = FindByLoginName(lookups_, last);
    }
    LoginRequest request;
    for (const StakeholderEntry& entry : lookups_.stakeholders)
        request.entries.push_back({StakeholderDisplayName(entry), entry.id});
    // The list sorts its entries by their text, as the dialog's sorted list box does.
    const auto byText = [](const LoginRequest::Entry& a, const LoginRequest::Entry& b) {
        return a.text.localeAwareCompare(b.text) < 0;
    };
    // The stable sort keeps entries with equal text in their stakeholder order.
    std::stable_sort(request.entries.begin(), request.entries.end(), byText);
    const auto dataIs = [&](int data) {
        return std::find_if(request.entries.begin(), request.entries.end(),
                            [data](const LoginRequest::Entry& e) { return e.data == data; });
    };
    if (!request.entries.empty())
        request.selected = preselected ? int(dataIs(preselected->id) - request.entries.begin()) : 0;
    const LoginRequest::Entry addUser{MessageText(msg::AddUserEntry), -1};
    // upper_bound puts the add-user entry by its text, after any entries with equal text.
    const int addAt =
        int(std::upper_bound(request.entries.begin(), request.entries.end(), addUser, byText) -
            request.entries.begin());
    request.entries.insert(request.entries.begin() + addAt, addUser);
    // A selection at or after the insertion shifts down by one: selected 2 with addAt 1 becomes 3.
    if (request.selected >= addAt)
        ++request.selected;
    // The nobody entry is never offered.
    if (const auto nobody = dataIs(0); nobody != request.entries.end()) {
        const int at = int(nobody - request.entries.begin());
        request.entries.erase(nobody);
        if (request.selected == at)
            request.selected = -1;
        else if (request.selected > at)
            --request.selected;
    }
    return request;
}

std::optional<qint32> OpenSequence::RunLoginLoop() {
    for (;;) {
        host_.ReadLookupLists();
        if (HasNoUser(lookups_))
            return AddFirstUser();
        const LoginRequest request = BuildLoginRequest();
        const LoginAnswer chosen = prompt_.LoginDialog(request);
        if (chosen.result != answer::Ok)
            return std::nullopt;
        // A selection out of range counts as -1, the same as the add-user entry.
        const int data = chosen.selected >= 0 && chosen.selected < int(request.entries.size())
                             ? request.entries[chosen.selected].data
                             : -1;
        if (data != -1)
            return data;
        // -1 opens the setup lists; the loop then rereads the lookup lists, so a user added there
        // is offered.
        LookupTableEditor editor(keeper_);
        frame_.OpenSetupLists(editor);
    }
}

std::optional<qint32> OpenSequence::AddFirstUser() {
    // typed keeps the user's input across retries, so the form reopens with it after a warning.
    FirstUser typed = SuggestedFirstUser();
    for (;;) {
        const std::optional<FirstUser> answer = prompt_.FirstUserDialog(typed);
        if (!answer)
            return std::nullopt;
        typed = *answer;
        // A non-empty problem text refuses the entry and reopens the form.
        if (const QString problem = FirstUserProblem(typed); !problem.isEmpty()) {
            prompt_.MessageBox(problem, mb::Ok | mb::IconWarning);
            continue;
        }
        const qint32 id = StoreFirstUser(keeper_.GetConnection(), typed);
        // Reread so the lookup lists include the stored first user.
        host_.ReadLookupLists();
        return id;
    }
}

} // namespace quil
