#pragma once

#include "document/Clock.h"
#include "document/DefectDoc.h"
#include "document/DefectForm.h"
#include "document/MailNotifier.h"
#include "storage/AutomationDate.h"
#include "storage/DbQuery.h"
#include "support/EngineDatabase.h"
#include "support/FakeListHeader.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"
#include "support/SettingsFixture.h"

#include <QDateTime>
#include <memory>
#include <optional>

namespace quil::test {

// Time that moves only when a test says so.
class FakeClock : public Clock {
public:
    qint64 NowSeconds() const override { return seconds; }
    double NowDate() const override {
        return ToAutomationDate(QDateTime::fromSecsSinceEpoch(seconds));
    }
    qint64 seconds = QDateTime(QDate(2026, 12, 14), QTime(10, 0)).toSecsSinceEpoch();
};

// The frame's side of the document, recording what it was asked to do. Its timers run on a
// fake clock, when a test lets time pass.
class FakeFrame : public DocumentFrame {
public:
    bool HasMainWindow() const override { return true; }
    void StartTimer(int id, int milliseconds) override {
        timers[id] = milliseconds;
        if (clock)
            dueAt[id] = clock->seconds + milliseconds / 1000;
    }
    void StopTimer(int id) override {
        timers.erase(id);
        dueAt.erase(id);
    }

    // Lets the seconds pass on the clock, firing every timer that comes due on the way as the
    // real frame does; a timer that fired and was not restarted runs again after its interval.
    void PassTime(CDefectDoc& document, int seconds) {
        for (int second = 0; second < seconds; ++second) {
            ++clock->seconds;
            for (Countdown countdown : {Countdown::CloseConnection, Countdown::RefreshList}) {
                const int id = int(countdown);
                const auto due = dueAt.find(id);
                if (due == dueAt.end() || due->second > clock->seconds)
                    continue;
                due->second = clock->seconds + timers.at(id) / 1000;
                document.OnCountdown(countdown);
            }
        }
    }
    void SetStatusText(const QString& text) override { statusText = text; }
    void NewEntries(bool notify) override { newEntries.push_back(notify); }
    void DatabaseOpened() override { ++opened; }
    void BringToFront() override { ++broughtToFront; }
    void PostOptionsCommand() override {}
    void OpenSetupLists(LookupTableEditor& /*editor*/) override {
        ++setupLists;
        if (onSetupLists)
            onSetupLists();
    }
    void RegisterHotkey(int value) override { hotkey = value; }
    bool ShiftKeyDown() const override { return shift; }

    std::map<int, int> timers;
    QString statusText;
    std::vector<bool> newEntries;
    int opened = 0;
    int broughtToFront = 0;
    int setupLists = 0;
    std::function<void()> onSetupLists;
    int hotkey = 0;
    bool shift = false;
    FakeClock* clock = nullptr;
    std::map<int, qint64> dueAt;
};

// The form: its "controls" are a record the test edits; the subject, description, addressee
// and status are the editable ones, whatever page it says it shows.
class FakeForm : public DefectForm {
public:
    bool IsModified() const override { return modified; }
    void SetModified(bool value) override { modified = value; }
    void ShowRecord(const DefectRecord& record) override {
        shown = record;
        modified = false;
        ++showCount;
    }
    bool TransferToRecord(DefectRecord& record, bool) override {
        if (refuse)
            return false;
        record.Subject = shown.Subject;
        record.Description = shown.Description;
        record.ToID = shown.ToID;
        record.StatusID = shown.StatusID;
        record.FromID = shown.FromID;
        return true;
    }
    FormPage ShownPage() const override { return page; }
    void SetEnabled(bool value) override { enabled = value; }
    void FocusForNewDefect() override { ++focused; }

    // Types into the form as a user would.
    void Edit(const std::function<void(DefectRecord&)>& change) {
        change(shown);
        modified = true;
    }

    DefectRecord shown;
    bool modified = false;
    bool enabled = false;
    bool refuse = false;
    FormPage page = FormPage::Summary;
    int showCount = 0;
    int focused = 0;
};

constexpr qint32 kAnna = 1001;
constexpr qint32 kTom = 1002;
constexpr qint32 kNew = 1; // the status "new"

// A database with two users (Anna, login "anna", and Tom, login "tom") and one document on it,
// on the engine of the test: a file unless OnEachEngine makes it each engine. A fixture
// deriving from it returns from its own SetUp when this one skipped or failed.
class DocumentFixture : public SettingsFixture, public OnEngine {
public:
    Engine TheEngine() const override { return Engine::File; }

protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        QUILLON_SKIP_WITHOUT_SERVER(TheEngine());
        database_.emplace(TheEngine(), folder_);
        path_ = database_->Address();
        ASSERT_EQ(session_.Open(path_), hr::Ok);
        AddUsers(session_);
        TheLocalSettings().mail.method = MailMethod::SystemMail;
        TheLocalSettings().engineSortsLongTexts = true;
    }

    // Whether the fixture's own SetUp stopped the test.
    bool Stopped() const { return IsSkipped() || HasFatalFailure(); }

    // Anna and Tom, and a compaction just now, so that no open asks about one.
    void AddUsers(db::Session& session) {
        ASSERT_EQ(session.Execute("INSERT INTO stakeholder (stakeholder_id, email, displayname, "
                                  "loginname, sys_sortorder, sys_readonly) VALUES "
                                  "(1001, 'anna@team', 'Anna Berg', 'anna', 1, 0), "
                                  "(1002, 'tom@team', 'Tom Kruse', 'tom', 2, 0)"),
                  hr::Ok);
        ASSERT_EQ(session.Execute("INSERT INTO SystemSettings (BackupsToKeep, "
                                  "SizeAfterLastCompress, DateOfLastCompress, CompressEveryNDays, "
                                  "CompressGrowthFactor) VALUES (5, 0, ?, 7, 0)",
                                  {clock_.NowDate() + 1}),
                  hr::Ok);
    }

    void Execute(const QString& sql) {
        ASSERT_EQ(session_.Execute(sql), hr::Ok) << sql.toStdString();
    }

    // Adds a defect and returns its id.
    qint32 AddDefect(const QString& subject, qint32 to = kAnna, qint32 from = kTom,
                     qint32 status = kNew, double lastread = 0) {
        return AddDefectTo(session_, subject, to, from, status, lastread);
    }
    // The same in another database, a server's too.
    qint32 AddDefectTo(db::Session& session, const QString& subject, qint32 to = kAnna,
                       qint32 from = kTom, qint32 status = kNew, double lastread = 0) {
        const double now = clock_.NowDate();
        EXPECT_EQ(session.Execute("INSERT INTO defectlist (statusid, priorityid, severityid, "
                                  "subject, description, componentid, toid, fromid, foundbuild, "
                                  "fixedbuild, opened, modified, closed, lastread) VALUES "
                                  "(?, 1, 1, ?, 'text', 1, ?, ?, 0, 0, ?, ?, 0, ?)",
                                  {status, subject, to, from, now, now, lastread}),
                  hr::Ok);
        qint32 id = 0;
        EXPECT_EQ(session.LastInsertId(id), hr::Ok);
        return id;
    }

    // The next document mails through a MailNotifier over this runner and transport; the
    // notifier is mailNotifier_ once the document is made.
    void MailThrough(ProcessRunner* runner, MailNotifier::TransportFactory transport) {
        setup_.makeNotifier = [this, runner, transport](const MailSources& sources) {
            auto notifier =
                std::make_unique<MailNotifier>(sources, TheLocalSettings(), runner, transport);
            mailNotifier_ = notifier.get();
            return notifier;
        };
    }

    std::unique_ptr<CDefectDoc> MakeDocument(FakeFrame& frame) {
        frame.clock = &clock_;
        return std::make_unique<CDefectDoc>(frame, clock_, TheLocalSettings(), prompt_, setup_);
    }

    // Opens the file and logs in by name, with the list and the form attached.
    std::unique_ptr<CDefectDoc> OpenAs(const QString& login, FakeFrame& frame, FakeForm& form,
                                       FakeListHeader& header) {
        return OpenAt(path_, login, frame, form, header);
    }
    // The same at another database, a server's too (whose users AddUsers made).
    std::unique_ptr<CDefectDoc> OpenAt(const QString& database, const QString& login,
                                       FakeFrame& frame, FakeForm& form, FakeListHeader& header) {
        auto document = MakeDocument(frame);
        EXPECT_TRUE(document->OpenDatabase(database, login));
        document->List().AttachView(&header);
        document->AttachForm(&form);
        document->List().Refresh();
        return document;
    }

    QStringList Query(const QString& sql) { return Rows(session_, sql); }

    // Gives the user a private filter with the text and chooses it, still off.
    void ChoosePrivateFilter(CDefectDoc& document, const QString& text) {
        Execute(QStringLiteral("INSERT INTO filter (userid, filtername, filtertext) VALUES "
                               "(%1, 'mine', '%2')")
                    .arg(document.User().Id())
                    .arg(QString(text).replace("'", "''")));
        qint64 id = 0;
        ASSERT_EQ(db::QueryInteger(session_, "SELECT max(id) FROM filter", id), hr::Ok);
        document.List().ChooseFilter(qint32(id));
    }

    TestFolder folder_;
    ScriptedPrompt prompt_;
    // What the next document is built with: no settings store, no mail unless a test sets them.
    DocumentSetup setup_;
    MailNotifier* mailNotifier_ = nullptr;
    std::optional<EngineDatabase> database_;
    db::Session session_;
    QString path_;
    FakeClock clock_;
};

} // namespace quil::test
