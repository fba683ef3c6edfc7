#include "DocumentFixture.h"
#include "RecordingMail.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "document/MailNotifier.h"
#include "filters_views/DefectColumnTable.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace quil::test {
namespace {

// The shared database is written by every member and may arrive by mail: whatever a row holds,
// the defect opens, shows in the list and the form, is saved and mailed (or the user is told
// why not), and the program goes on.
struct BadRowCase {
    std::string name;
    const char* update; // the SET part of an UPDATE of the defect, "?" standing for the value
    const char* value;  // repeated: a long text written alike on both engines
    int repeat;
    int listColumn; // a list column whose text the case fixes, or -1
    const char* listText;
    bool mailed;
    const char* missingField; // the user the mail misses, or none
    qint32 missingId;
};

void PrintTo(const BadRowCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr qint32 kGone = 4242;

// Every token, so that the mail shows every column of the row.
const char* const kEveryToken =
    "%DefectID% %Status% %Subject% %To% %From% %Priority% %Severity% %Component% %FoundBuild% "
    "%FixedBuild% %Description% %Opened% %Modified% %Closed% %Comments% %lastread% "
    "%foundversion% %fixedversion%";

class BadContentFixture : public DocumentFixture {
protected:
    FakeFrame frame_;
    FakeForm form_;
    FakeListHeader header_;
    std::vector<MailMessage> sent_;
};

class BadContentTest : public OnEachEngineWith<BadContentFixture, BadRowCase> {};

TEST_P(BadContentTest, OpensShowsSavesAndMailsOrSaysWhyNot) {
    const BadRowCase& c = TheCase();
    Execute(QStringLiteral("UPDATE SystemSettings SET email_template = '%1'").arg(kEveryToken));
    const qint32 id = AddDefect("strange row", kTom, kAnna);
    const QString sql = QStringLiteral("UPDATE defectlist SET %1 WHERE defect_id = %2");
    db::Params values;
    for (qsizetype mark = QByteArray(c.update).count('?'); mark > 0; --mark)
        values.push_back(QString::fromUtf8(c.value).repeated(c.repeat));
    ASSERT_EQ(session_.Execute(sql.arg(c.update).arg(id), values), hr::Ok) << c.update;
    if (c.missingField) {
        prompt_.AnswerMessage(answer::Ok); // the save's mail
        prompt_.AnswerMessage(answer::Ok); // the background save's mail
    }

    MailThrough(nullptr, [this](ProcessRunner&) {
        return std::make_unique<RecordingTransport>(sent_, TransportResult{});
    });
    std::unique_ptr<CDefectDoc> document;
    ASSERT_NO_THROW(document = OpenAs("anna", frame_, form_, header_));
    const DefectListModel& model = document->List().Model();
    ASSERT_GE(model.RowOf(id), 0) << "loaded into the list";
    if (c.listColumn >= 0) {
        EXPECT_EQ(model.Text(model.RowOf(id), c.listColumn), QString::fromUtf8(c.listText));
    }
    ASSERT_NO_THROW(document->GoToDefect(id));
    EXPECT_TRUE(document->Current().IsLoaded());
    EXPECT_EQ(form_.shown.Defect_ID, id) << "shown in the form";

    form_.Edit([](DefectRecord& r) { r.Subject = QStringLiteral("saved"); });
    bool saved = false;
    ASSERT_NO_THROW(saved = document->Current().Save(true));
    EXPECT_TRUE(saved);
    EXPECT_EQ(Query(QStringLiteral("SELECT subject FROM defectlist WHERE defect_id = %1").arg(id)),
              QStringList{"saved"});
    EXPECT_EQ(sent_.size(), c.mailed ? 1u : 0u);
    const QStringList told =
        c.missingField
            ? QStringList{FormatMessage(msg::MailUserMissing, id, c.missingField, c.missingId)}
            : QStringList{};
    EXPECT_EQ(prompt_.MessageTexts(), told);

    // The periodic refresh saves in the background and loads the list again.
    form_.Edit([](DefectRecord& r) { r.Subject = QStringLiteral("saved again"); });
    ASSERT_NO_THROW(document->OnCountdown(Countdown::RefreshList));
    EXPECT_FALSE(form_.modified);
    EXPECT_EQ(model.Text(model.RowOf(id), column::Subject), "saved again");
    EXPECT_EQ(sent_.size(), c.mailed ? 2u : 0u);
    EXPECT_EQ(prompt_.MessageTexts().size(), told.size() * 2);
}

// Rows that both engines can hold.
const BadRowCase kBothEngines[] = {
    {"UnknownStatus", "statusid = 555", nullptr, 0, column::Status, "-- 555 --", true, nullptr, 0},
    {"UnknownPriority", "priorityid = 556", nullptr, 0, column::Priority, "-- 556 --", true,
     nullptr, 0},
    {"UnknownSeverity", "severityid = 557", nullptr, 0, column::Severity, "-- 557 --", true,
     nullptr, 0},
    {"UnknownComponent", "componentid = 558", nullptr, 0, column::Component, "-- 558 --", true,
     nullptr, 0},
    {"AddresseeGone", "toid = 4242", nullptr, 0, column::To, "-- 4242 --", false, "To", kGone},
    {"AuthorGone", "fromid = 4242", nullptr, 0, column::From, "-- 4242 --", false, "From", kGone},
    // The nobody entry has no address: nobody to notify.
    {"NullIds",
     "priorityid = NULL, severityid = NULL, componentid = NULL, toid = NULL, fromid = NULL, "
     "foundbuild = NULL, fixedbuild = NULL",
     nullptr, 0, column::To, "- ? -", false, nullptr, 0},
    {"NullTexts",
     "subject = NULL, description = NULL, comments = NULL, history = NULL, foundversion = NULL, "
     "fixedversion = NULL",
     nullptr, 0, column::Description, "", true, nullptr, 0},
    {"EmptyTexts",
     "subject = '', description = '', comments = '', history = '', foundversion = '', "
     "fixedversion = ''",
     nullptr, 0, column::Subject, "", true, nullptr, 0},
    {"NullDates", "opened = NULL, modified = NULL, closed = NULL, lastread = NULL", nullptr, 0,
     column::Closed, "-", true, nullptr, 0},
    // Beyond the years a date can name, either way: shown as no date at all.
    {"DatesOutOfRange", "opened = 1e300, modified = -1e300, closed = 3e6, lastread = -7e5", nullptr,
     0, column::Opened, "", true, nullptr, 0},
    {"HistoryNotOurs", "history = 'no tabs, no line end'", nullptr, 0, column::Subject,
     "strange row", true, nullptr, 0},
    {"HistoryBeyondItsSize", "history = ?", "full\t", 2000, column::Subject, "strange row", true,
     nullptr, 0},
    {"LongTexts", "description = ?, comments = ?", "x", 9000, column::Status, "new", true, nullptr,
     0},
};

// Rows only a file holds, since the server's schema refuses them: texts longer than their
// columns, and values of another kind than the column's.
const BadRowCase kFileOnly[] = {
    {"TooLongTexts", "subject = ?, foundversion = ?", "far too long ", 30, column::Status, "new",
     true, nullptr, 0},
    {"TextInNumberColumns", "priorityid = 'high', foundbuild = 'build 7'", nullptr, 0,
     column::FoundBuild, "0", true, nullptr, 0},
    {"TextInDateColumns", "opened = 'yesterday', closed = 'soon'", nullptr, 0, column::Closed, "-",
     true, nullptr, 0},
    {"NumberBeyond32Bits", "foundbuild = 1099511627776", nullptr, 0, column::FoundBuild, "0", true,
     nullptr, 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, BadContentTest,
                         ::testing::Combine(BothEngines(), ::testing::ValuesIn(kBothEngines)),
                         EngineAndCaseName());
INSTANTIATE_TEST_SUITE_P(FileRows, BadContentTest,
                         ::testing::Combine(::testing::Values(Engine::File),
                                            ::testing::ValuesIn(kFileOnly)),
                         EngineAndCaseName());

} // namespace
} // namespace quil::test
