#include "DocumentFixture.h"
#include "base/MessageIds.h"

#include "base/Messages.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quil::test {
namespace {

class DefectDocBackgroundFixture : public DocumentFixture {
protected:
    // Anna's document showing the defect after the automatic close, with the file moved away
    // under it as a share that went away.
    std::unique_ptr<CDefectDoc> ClosedWithTheFileAway(qint32 defect) {
        auto document = OpenAs("anna", frame_, form_, header_);
        document->GoToDefect(defect);
        document->OnCountdown(Countdown::CloseConnection);
        session_.Close();
        EXPECT_TRUE(QFile::rename(path_, path_ + ".away"));
        prompt_.SetMainWindow(true);
        return document;
    }

    FakeFrame frame_;
    FakeForm form_;
    FakeListHeader header_;
};
using DefectDocBackgroundTest = test::OnEachEngine<DefectDocBackgroundFixture>;
// File only: the database file moved away under the open connection.
using DefectDocBackgroundFileTest = test::OnFileOnly<DefectDocBackgroundFixture>;

TEST_P(DefectDocBackgroundTest, TheCloseCountdownClosesAndTheNextAccessReopens) {
    const qint32 defect = AddDefect("one");
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(defect);
    document->OnCountdown(Countdown::CloseConnection);
    EXPECT_FALSE(document->Keeper().IsConnected());
    EXPECT_FALSE(document->Current().IsLoaded());
    EXPECT_FALSE(form_.enabled);
    EXPECT_EQ(frame_.timers.count(1), 0u);

    document->Current().Reload();
    EXPECT_TRUE(document->Keeper().IsConnected());
    EXPECT_TRUE(document->Current().IsLoaded());
    EXPECT_EQ(frame_.timers.at(1), 5 * 60 * 1000) << "access restarts the closing countdown";
}

TEST_P(DefectDocBackgroundTest, TheCloseCountdownNeverDiscardsEdits) {
    const qint32 defect = AddDefect("one");
    auto anna = OpenAs("anna", frame_, form_, header_);
    anna->GoToDefect(defect);
    form_.Edit([](DefectRecord& r) { r.Subject = "Anna's edit"; });
    Execute(QStringLiteral("UPDATE defectlist SET subject='changed meanwhile' WHERE defect_id=%1")
                .arg(defect));
    anna->OnCountdown(Countdown::CloseConnection);
    EXPECT_TRUE(anna->Keeper().IsConnected()) << "the save failed, so nothing closes";
    EXPECT_TRUE(form_.modified);
    EXPECT_EQ(form_.shown.Subject, "Anna's edit");
}

// The list repaints while it loads, and the frame's timers may come due meanwhile: they wait
// for the next tick instead of closing the connection or refreshing inside the refresh.
TEST_P(DefectDocBackgroundTest, CountdownsDueDuringARefreshWaitForTheNextTick) {
    Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<150) "
            "INSERT INTO defectlist (statusid, priorityid, severityid, subject, componentid, "
            "toid, fromid) SELECT 1, 1, 1, 'defect ' || i, 1, 1001, 1002 FROM n");
    auto document = OpenAs("anna", frame_, form_, header_);
    std::vector<bool> connectedAfterCountdowns;
    QObject::connect(&document->List(), &ListController::listProgress, [&] {
        document->OnCountdown(Countdown::CloseConnection);
        document->OnCountdown(Countdown::RefreshList);
        connectedAfterCountdowns.push_back(document->Keeper().IsConnected());
    });
    EXPECT_TRUE(document->List().Refresh());
    EXPECT_EQ(connectedAfterCountdowns, std::vector<bool>({true}));
    EXPECT_EQ(document->List().Model().rowCount(), 150);
}

TEST_P(DefectDocBackgroundTest, TheRefreshCountdownLeavesAClosedConnectionClosed) {
    AddDefect("one");
    auto document = OpenAs("anna", frame_, form_, header_);
    clock_.seconds += 5 * 60; // the closing countdown ran its length
    document->OnCountdown(Countdown::CloseConnection);
    ASSERT_FALSE(document->Keeper().IsConnected());
    AddDefect("two");
    document->OnCountdown(Countdown::RefreshList);
    EXPECT_EQ(document->List().Model().rowCount(), 2);
    EXPECT_FALSE(document->Keeper().IsConnected());
    EXPECT_EQ(frame_.timers.at(2), 60 * 60 * 1000);
    EXPECT_EQ(frame_.timers.count(1), 0u) << "the refresh does not postpone the closing";
}

TEST_P(DefectDocBackgroundTest, NewUnreadEntriesAreReportedOnceAndOwnSavesNever) {
    auto document = OpenAs("anna", frame_, form_, header_);
    EXPECT_TRUE(frame_.newEntries.empty()) << "the first load never reports";
    const qint32 defect = AddDefect("for Anna");
    document->List().Refresh();
    EXPECT_EQ(frame_.newEntries, std::vector<bool>{true});
    document->List().Refresh();
    EXPECT_EQ(frame_.newEntries.size(), 1u);

    document->GoToDefect(defect);
    form_.Edit([](DefectRecord& r) { r.Subject = "seen"; });
    Execute(QStringLiteral("UPDATE defectlist SET lastread=0 WHERE defect_id=%1").arg(defect));
    document->Current().Reload();
    form_.Edit([](DefectRecord& r) { r.Subject = "my own change"; });
    ASSERT_TRUE(document->Current().Save(true));
    document->List().Refresh();
    EXPECT_EQ(frame_.newEntries.size(), 1u);
}

TEST_F(DefectDocBackgroundFileTest, AVanishedFileShowsTheRetryDialogAndTheOfflineTray) {
    const qint32 defect = AddDefect("one");
    auto document = ClosedWithTheFileAway(defect);
    prompt_.AnswerRetry(answer::Cancel);
    EXPECT_THROW(document->OnCountdown(Countdown::RefreshList), database_unavailable);
    EXPECT_EQ(prompt_.Asks(ScriptedPrompt::Kind::Retry).size(), 1u);
    ASSERT_FALSE(prompt_.ConnectionReports().empty());
    EXPECT_EQ(prompt_.ConnectionReports().back(), ConnectionState::NotConnected);
    EXPECT_EQ(document->Keeper().IsInBackground(), false);
    EXPECT_EQ(frame_.statusText, OfflineNotice::NotConnectedText());
    EXPECT_EQ(frame_.timers.count(2), 1u) << "the next refresh is due all the same";

    // Back again: the next access reconnects and the edits made meanwhile are stored.
    ASSERT_TRUE(QFile::rename(path_ + ".away", path_));
    document->Current().Reload();
    form_.Edit([](DefectRecord& r) { r.Subject = "not lost"; });
    ASSERT_TRUE(document->Current().Save(true));
    ASSERT_EQ(session_.Open(path_), hr::Ok);
    EXPECT_EQ(
        Query(QStringLiteral("SELECT subject FROM defectlist WHERE defect_id=%1").arg(defect)),
        QStringList{"not lost"});
}

// Cancel in the retry dialog after the automatic close fails the reopening only: the form
// stays greyed for the next click, the status bar and the tray say that the program works
// without its database, and the click after the file is back opens it and says so no more.
TEST_F(DefectDocBackgroundFileTest, CancelInTheRetryDialogLeavesTheProgramOfflineUntilTheNextTry) {
    auto document = ClosedWithTheFileAway(AddDefect("one"));

    prompt_.AnswerRetry(answer::Cancel);
    EXPECT_THROW(document->ReopenAfterIdleClose(), database_unavailable);
    EXPECT_TRUE(document->Keeper().IsOffline());
    EXPECT_TRUE(document->IsClosedForIdleness()) << "the next click tries again";
    EXPECT_EQ(frame_.statusText, OfflineNotice::NotConnectedText());
    ASSERT_FALSE(prompt_.ConnectionReports().empty());
    EXPECT_EQ(prompt_.ConnectionReports().back(), ConnectionState::NotConnected);

    ASSERT_TRUE(QFile::rename(path_ + ".away", path_));
    document->ReopenAfterIdleClose();
    QCoreApplication::processEvents();
    EXPECT_FALSE(document->Keeper().IsOffline());
    EXPECT_TRUE(form_.enabled);
    EXPECT_EQ(prompt_.ConnectionReports().back(), ConnectionState::Connected);
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, 1));
    EXPECT_EQ(prompt_.Asks(ScriptedPrompt::Kind::Retry).size(), 1u);
}

// A refresh tick that comes while a dialog waits for an answer is not lost: it runs as soon
// as the dialog has closed, also when the idle close and a reconnect came in between (the
// reconnect suspends the countdowns; one whose time ran out meanwhile runs at once).
TEST_P(DefectDocBackgroundTest, ARefreshTickSkippedUnderADialogRunsOnceTheDialogHasClosed) {
    AddDefect("one");
    auto document = OpenAs("anna", frame_, form_, header_);
    UserSettings settings = document->Settings().User();
    settings.AutoRefreshList = 2;
    settings.AutoCloseDB = 1;
    document->Settings().ApplyUserSettings(settings);
    document->StartCountdown(Countdown::RefreshList, true);
    document->StartCountdown(Countdown::CloseConnection, true);
    AddDefect("two");

    std::optional<ScopedCount> dialog;
    dialog.emplace(document->DialogOpen());
    frame_.PassTime(*document, 2 * 60);
    ASSERT_FALSE(document->Keeper().IsConnected()) << "closed after a minute";
    frame_.PassTime(*document, 5);
    EXPECT_EQ(document->List().Model().rowCount(), 1) << "no refresh under the dialog";
    dialog.reset();
    document->ReopenAfterIdleClose(); // a click in the greyed form
    frame_.PassTime(*document, 1);
    EXPECT_EQ(document->List().Model().rowCount(), 2) << "the skipped tick ran";

    AddDefect("three");
    frame_.PassTime(*document, 2 * 60);
    EXPECT_EQ(document->List().Model().rowCount(), 3) << "and the countdown goes on";
}

// After the automatic close the status bar and the form say why; reopening reads the current
// defect anew (another workstation may have changed it meanwhile) and the count returns.
TEST_P(DefectDocBackgroundTest, TheAutomaticCloseSaysWhyAndTheReopenShowsTheDefectAgain) {
    const qint32 defect = AddDefect("one");
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(defect);
    QSignalSpy said(document.get(), &CDefectDoc::closedForIdleness);
    const std::pair<int, QString> closings[] = {
        {5, "The connection to the database was closed after 5 minutes without use."},
        {1, "The connection to the database was closed after 1 minute without use."}};
    for (const auto& [minutes, text] : closings) {
        UserSettings settings = document->Settings().User();
        settings.AutoCloseDB = qint16(minutes);
        document->Settings().ApplyUserSettings(settings);
        document->StartCountdown(Countdown::CloseConnection, true);
        said.clear();
        frame_.PassTime(*document, minutes * 60 - 1);
        ASSERT_TRUE(document->Keeper().IsConnected()) << "not yet";
        frame_.PassTime(*document, 1);
        ASSERT_FALSE(document->Keeper().IsConnected());
        EXPECT_FALSE(form_.enabled);
        EXPECT_TRUE(document->IsClosedForIdleness());
        EXPECT_EQ(frame_.statusText, text);
        ASSERT_EQ(said.count(), 1);
        EXPECT_EQ(said.at(0).at(0).toInt(), minutes);

        const QString meanwhile = QStringLiteral("changed after %1").arg(minutes);
        Execute(QStringLiteral("UPDATE defectlist SET subject='%1' WHERE defect_id=%2")
                    .arg(meanwhile)
                    .arg(defect));
        document->ReopenAfterIdleClose();
        EXPECT_TRUE(document->Keeper().IsConnected());
        EXPECT_TRUE(document->Current().IsLoaded());
        EXPECT_TRUE(form_.enabled);
        EXPECT_EQ(form_.shown.Subject, meanwhile) << "read anew";
        EXPECT_FALSE(document->IsClosedForIdleness());
        EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, 1)) << "the count again";
        EXPECT_EQ(frame_.timers.at(1), minutes * 60 * 1000) << "the countdown runs again";
    }
}

// The refresh that runs while the connection is closed closes it again and leaves the notice
// standing; the next defect shown ends it; a close with no defect shown has nothing to explain.
TEST_P(DefectDocBackgroundTest, TheNoticeOutlivesTheRefreshAndEndsWithTheNextDefectShown) {
    const qint32 defect = AddDefect("one");
    const qint32 other = AddDefect("two");
    auto document = OpenAs("anna", frame_, form_, header_);
    document->GoToDefect(defect);
    QSignalSpy said(document.get(), &CDefectDoc::closedForIdleness);
    frame_.PassTime(*document, 5 * 60);
    ASSERT_EQ(said.count(), 1);
    document->OnCountdown(Countdown::RefreshList);
    EXPECT_FALSE(document->Keeper().IsConnected());
    EXPECT_FALSE(form_.enabled);
    EXPECT_TRUE(document->IsClosedForIdleness());
    EXPECT_EQ(said.count(), 2) << "said again once the refresh has closed the connection";
    EXPECT_EQ(frame_.statusText, CDefectDoc::IdleCloseText(5));

    document->GoToDefect(other); // a row picked in the list
    EXPECT_TRUE(form_.enabled);
    EXPECT_FALSE(document->IsClosedForIdleness());
    EXPECT_EQ(frame_.statusText, FormatMessage(msg::EntryCount, 2))
        << "the count, not the closed notice";

    document->GoToDefect(-1); // nothing shown
    said.clear();
    frame_.PassTime(*document, 5 * 60);
    ASSERT_FALSE(document->Keeper().IsConnected());
    EXPECT_FALSE(document->IsClosedForIdleness());
    EXPECT_EQ(said.count(), 0);
}

TEST_P(DefectDocBackgroundTest, TheExportWritesTheListAndFailsOnAnInvalidFilter) {
    AddDefect("exported");
    auto document = OpenAs("anna", frame_, form_, header_);
    const QString out = folder_.Path("list.csv");
    document->ExportList(out);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\"defect_id\",")) << bytes.left(80).toStdString();
    EXPECT_TRUE(bytes.contains("\"exported\""));
    file.close();

    Execute(QStringLiteral("INSERT INTO filter (userid, filtername, filtertext) VALUES (%1, "
                           "'broken', '1=1) OR (1=1')")
                .arg(kAnna));
    qint64 id = 0;
    ASSERT_EQ(db::QueryInteger(session_, "SELECT max(id) FROM filter", id), hr::Ok);
    document->List().ChooseFilter(qint32(id));
    document->List().Refresh();
    prompt_.AnswerMessage(answer::Ok); // 112 from the list's own refresh
    document->List().SwitchFilter(true);
    prompt_.AnswerMessage(answer::Ok);
    EXPECT_THROW(document->ExportList(out), CHResult);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes) << "the earlier export is untouched";
}

INSTANTIATE_TEST_SUITE_P(Engines, DefectDocBackgroundTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil::test
