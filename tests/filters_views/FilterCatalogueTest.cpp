/*
 * Tests the catalogue reads behind the filter and view combos, and LoadFilter, on a fresh
 * database. The fixture adds filters and views for users 1005 and 1006 and for user 0, whose rows
 * are shown to everyone with a "::" prefix. Combo entries list the public rows first and then the
 * user's own, each carrying its table id. LoadFilter returns the name and full text of one filter,
 * returns empty strings for an unknown id, and throws CHResult with a context trace when its query
 * cannot run.
 */
#include "filters_views/FilterCatalogue.h"
#include "FreshDatabase.h"
#include "base/ContextTrace.h"
#include "base/Result.h"
#include "storage/DbQuery.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

class FilterCatalogueFixture : public test::FreshDatabase {
protected:
    void SetUp() override {
        FreshDatabase::SetUp();
        if (Stopped())
            return;
        // Inserted out of display order ('zeta' before 'Alpha') so the test shows that the combo
        // sorts. 'Beta' with user 0 joins the public filters the fresh database already holds.
        Execute("INSERT INTO filter (userid, filtername, filtertext) VALUES "
                "(1005, 'zeta', 'a=1'), (1005, 'Alpha', 'b=1'), (1006, 'secret', 'c=1'), "
                "(0, 'Beta', 'd=1')");
        Execute("INSERT INTO views (userid, viewname) VALUES (1005, 'Mine'), (1006, 'Theirs'), "
                "(0, 'wide')");
    }

    // Uses EXPECT instead of ASSERT because gtest's fatal assertions can only be used in functions
    // returning void.
    qint32 IdOf(const QString& table, const QString& nameColumn, const QString& name) {
        qint64 id = -1;
        EXPECT_EQ(
            db::QueryInteger(session_,
                             QStringLiteral("SELECT id FROM %1 WHERE %2=?").arg(table, nameColumn),
                             id, {name}),
            hr::Ok);
        return qint32(id);
    }

    static QStringList Texts(const std::vector<ComboEntry>& entries) {
        QStringList texts;
        for (const ComboEntry& entry : entries)
            texts << entry.text;
        return texts;
    }
};
using FilterCatalogueTest = test::OnEachEngine<FilterCatalogueFixture>;

TEST_P(FilterCatalogueTest, FiltersArePublicOnesWithPrefixAndTheUsersOwnInComboOrder) {
    const std::vector<ComboEntry> entries = ReadFilterEntries(session_, 1005);
    EXPECT_EQ(Texts(entries),
              QStringList({"::Beta", "::default", "::my drafts", "::my templates", "::new defects",
                           "::unfinished defects", "::unread", "Alpha", "zeta"}));
    for (const ComboEntry& entry : entries) {
        // Public entries carry the "::" prefix only in the combo, so it is stripped before the id
        // is looked up by stored name.
        const QString name = entry.text.startsWith("::") ? entry.text.mid(2) : entry.text;
        EXPECT_EQ(entry.id, IdOf("filter", "filtername", name)) << entry.text.toStdString();
    }
    // The built-in default filter is expected at id 1.
    EXPECT_EQ(IdOf("filter", "filtername", "default"), 1);

    // The other user sees his own private filter and none of the first one's.
    const QStringList other = Texts(ReadFilterEntries(session_, 1006));
    EXPECT_TRUE(other.contains("secret"));
    EXPECT_FALSE(other.contains("zeta") || other.contains("Alpha"));
    EXPECT_FALSE(Texts(entries).contains("secret"));
}

TEST_P(FilterCatalogueTest, ViewsFollowTheSameRules) {
    const std::vector<ComboEntry> entries = ReadViewEntries(session_, 1005);
    EXPECT_EQ(Texts(entries), QStringList({"::default", "::wide", "Mine"}));
    ASSERT_EQ(entries.size(), 3u);
    // The default view also holds id 1, and it sorts first among the public views.
    EXPECT_EQ(entries[0].id, 1);
    EXPECT_EQ(entries[1].id, IdOf("views", "viewname", "wide"));
    EXPECT_EQ(entries[2].id, IdOf("views", "viewname", "Mine"));
}

TEST_P(FilterCatalogueTest, LoadsNameAndWholeTextOfOneFilter) {
    // 10 characters of "subject<>'", 244 x's and the closing quote give 255. This checks that the
    // whole text is read back and not cut short.
    const QString longText = QStringLiteral("subject<>'%1'").arg(QString(244, QLatin1Char('x')));
    ASSERT_EQ(longText.size(), 255);
    ASSERT_EQ(session_.Execute("INSERT INTO filter (userid, filtername, filtertext) "
                               "VALUES (0, 'long', ?)",
                               {longText}),
              hr::Ok);

    const LoadedFilter unread = LoadFilter(session_, IdOf("filter", "filtername", "unread"));
    EXPECT_EQ(unread.name, "unread");
    EXPECT_EQ(unread.text, "lastread=0");
    EXPECT_EQ(LoadFilter(session_, IdOf("filter", "filtername", "long")).text, longText);
}

TEST_P(FilterCatalogueTest, NoSuchFilterLoadsEmptyNameAndText) {
    // -1 and 9999 match no row; the load still returns without throwing, with both fields empty.
    for (const qint32 id : {-1, 9999}) {
        const LoadedFilter none = LoadFilter(session_, id);
        EXPECT_TRUE(none.name.isEmpty()) << id;
        EXPECT_TRUE(none.text.isEmpty()) << id;
    }
}

TEST_P(FilterCatalogueTest, AQueryThatCannotRunThrowsWithItsOperation) {
    // Renaming the table makes every later query fail, so both reads must throw instead of
    // returning empty lists.
    Execute("ALTER TABLE filter RENAME TO filter_gone");
    EXPECT_THROW(LoadFilter(session_, 1), CHResult);
    // The thrown result leaves its operation in the context trace, which is taken here so it does
    // not leak into later checks.
    EXPECT_EQ(TakeContextTrace(true).toStdString(), "Loading a filter\n ");
    EXPECT_THROW(ReadFilterEntries(session_, 1005), CHResult);
}

INSTANTIATE_TEST_SUITE_P(Engines, FilterCatalogueTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
