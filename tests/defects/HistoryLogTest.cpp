/*
 * Tests AddHistoryEntry and FindHistoryUserParts. AddHistoryEntry appends to a record's History
 * one line of date, status, user in parentheses and comment, separated by tabs.
 * FindHistoryUserParts finds those parenthesized user parts again. The fixture switches the
 * default locale to German so the date reads "14.12." and restores it afterwards. The tests cover
 * question marks for unknown lookups, the buffer limit with its error and context trace, a null
 * History becoming present, and the parsing cases.
 */
#include "defects/HistoryLog.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "support/CaseName.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace quil {
namespace {

const QDate kDay(2026, 12, 14);

LookupLists Lists() {
    LookupLists lists;
    lists.statuses = {{1, "new", 1, {}}, {4, "fixed", 4, {}}};
    lists.stakeholders = {{"", "", "none", 0}, {"Tester", "t@example.org", "tester", 3}};
    return lists;
}

// The German locale for the date, restored afterwards.
class HistoryLogTest : public ::testing::Test {
protected:
    // saved_ was built with the fixture, before this change, so it holds the earlier default that
    // TearDown puts back.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(saved_); }
    // The expected date is made the way the log is expected to make it, so the expected text
    // follows the active locale.
    static QString Date() { return QLocale().toString(kDay, QLocale::ShortFormat); }

    QLocale saved_;
    LookupLists lists_ = Lists();
};

TEST_F(HistoryLogTest, AppendsOneLinePerEntryWithLocaleDateStatusAndUser) {
    ASSERT_TRUE(Date().startsWith("14.12.")) << Date().toStdString();
    DefectRecord record;
    // An empty comment leaves the line ending in a tab followed directly by the line feed.
    AddHistoryEntry(record, 1, QString(), lists_, 3, kDay);
    EXPECT_EQ(record.History, Date() + "\tnew (Tester)\t\n");

    // A comment is taken as typed: a "%1" in it is no placeholder.
    AddHistoryEntry(record, 4, "done %1", lists_, 3, kDay);
    EXPECT_EQ(record.History,
              Date() + "\tnew (Tester)\t\n" + Date() + "\tfixed (Tester)\tdone %1\n");
}

TEST_F(HistoryLogTest, WritesQuestionMarksForStatusOrUserMissingFromTheLists) {
    struct Case {
        qint32 status;
        qint32 user;
        QString middle;
    };
    const QString unknown(3, QLatin1Char('?')); // "???", spelt so as not to form a trigraph
    const Case cases[] = {{7, 3, unknown + " (Tester)"},
                          {1, 42, "new (" + unknown + ")"},
                          {7, 42, unknown + " (" + unknown + ")"}};
    for (const Case& c : cases) {
        DefectRecord record;
        AddHistoryEntry(record, c.status, "x", lists_, c.user, kDay);
        EXPECT_EQ(record.History, Date() + "\t" + c.middle + "\tx\n");
    }
}

TEST_F(HistoryLogTest, AcceptsAnEntryOnlyWhileTheBufferKeepsRoomForTheTerminator) {
    const QString entry = Date() + "\tnew (Tester)\t\n";
    // length + entry + 1 must stay below 8000: a history of 7990 takes an 8-character entry,
    // not a 9-character one; the same boundary holds whatever the entry's length.
    struct Case {
        qsizetype before;
        bool accepted;
    };
    // For an entry of length L, a history of 7998 - L gives 7998 + 1 = 7999, below 8000, and is
    // accepted; 7999 - L gives 8000 and is refused.
    const Case cases[] = {{7998 - entry.length(), true}, {7999 - entry.length(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        DefectRecord record;
        // Characters beyond Latin-1 count once each, as the buffer holds characters.
        record.History = QString(c.before, QChar(0x00FC));
        const DefectRecord before = record;
        if (c.accepted) {
            AddHistoryEntry(record, 1, QString(), lists_, 3, kDay);
            EXPECT_EQ(record.History.length(), 7998);
            EXPECT_TRUE(record.History.endsWith(entry));
            continue;
        }
        // Taken once before, so that the trace read afterwards holds only what the refused call
        // left.
        TakeContextTrace(true);
        try {
            AddHistoryEntry(record, 1, QString(), lists_, 3, kDay);
            ADD_FAILURE() << "a full history must refuse the entry";
        } catch (const check::assertion_failed& failure) {
            EXPECT_STREQ(failure.what(), "History buffer too small to store comment "
                                         "information. Create a new database entry instead.");
        }
        EXPECT_EQ(TakeContextTrace(true).toStdString(), "add a history entry to a defect\n ");
        // A whole-record comparison, so neither History nor any field state may have changed.
        EXPECT_EQ(record, before) << "a refused entry leaves the record as it was";
    }
}

TEST_F(HistoryLogTest, AHistoryReadAsNullIsStoredOnceItHasAnEntry) {
    DefectRecord record;
    // The history starts marked Null, as if read from an empty database field.
    record.State(DefectField::History) = FieldState::Null;
    AddHistoryEntry(record, 1, QString(), lists_, 3, kDay);
    EXPECT_EQ(record.State(DefectField::History), FieldState::Present);
}

TEST_F(HistoryLogTest, TheUserPartOfEveryWrittenEntryIsFound) {
    DefectRecord record;
    AddHistoryEntry(record, 1, QString(), lists_, 3, kDay);
    AddHistoryEntry(record, 4, "done", lists_, 3, kDay);
    const auto parts = FindHistoryUserParts(record.History);
    ASSERT_EQ(parts.size(), 2u);
    for (const HistoryUserPart& part : parts)
        EXPECT_EQ(record.History.mid(part.start, part.length), "(Tester)");
    // The parts come back in the order their entries stand in the text.
    EXPECT_LT(parts[0].start, parts[1].start);
}

struct PartsCase {
    std::string name;
    QString history;
    std::vector<std::pair<int, int>> parts; // start, length
};

class UserPartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(UserPartsTest, FindsTheParenthesizedUserBeforeTheCommentTab) {
    std::vector<std::pair<int, int>> found;
    for (const HistoryUserPart& part : FindHistoryUserParts(GetParam().history))
        found.emplace_back(part.start, part.length);
    EXPECT_EQ(found, GetParam().parts);
}

// In "two_entries" the first line "d\tnew (Ann)\t\n" has 13 characters, and "(Ann)" starts at 6
// with length 5; the second line starts at 13, so "(Bo)" starts at 21 with length 4. A blank or a
// missing parenthesis before the tab, or a missing second tab, yields no part.
INSTANTIATE_TEST_SUITE_P(
    Histories, UserPartsTest,
    ::testing::Values(
        PartsCase{"two_entries", "d\tnew (Ann)\t\nd\tfixed (Bo)\tdone\n", {{6, 5}, {21, 4}}},
        PartsCase{"no_closing_parenthesis", "d\tnew Ann\tx\n", {}},
        PartsCase{"blank_before_the_tab", "d\tnew (Ann) \tx\n", {}},
        PartsCase{"no_opening_parenthesis_before_the_tab", "d\tnew Ann)\tx\n", {}},
        PartsCase{"entry_without_a_user_then_one_with", "d\tnew\tx\nd\ts (B)\ty\n", {{12, 3}}},
        PartsCase{"without_second_tab", "d\tnew (Ann)\n", {}},
        PartsCase{"last_entry_without_line_feed", "d\ts (A)\tc", {{4, 3}}},
        PartsCase{"empty", "", {}}),
    test::CaseName());

} // namespace
} // namespace quil
