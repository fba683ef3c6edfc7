#include "storage/DbQuery.h"
#include "storage/DbSession.h"
#include "support/TestDatabase.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace quil {
namespace {

class TextSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(session_.Open(folder_.CreateDatabase("team.quil", "CREATE TABLE t (x int)")),
                  hr::Ok);
    }

    // Whether the words (one per line) are all found in the texts, as the list's query asks.
    qint64 Found(const QString& words, const QVariant& first, const QVariant& second = {}) {
        qint64 found = -1;
        db::Query query;
        EXPECT_EQ(query.Open(session_, QStringLiteral("SELECT quil_search(?, ?, ?)"),
                             {words, first, second}, {true}),
                  hr::Ok);
        EXPECT_EQ(query.MoveNext(), hr::Ok);
        found = query.Integer(0);
        return found;
    }

    test::TestFolder folder_;
    db::Session session_;
};

TEST_F(TextSearchTest, EveryWordMustOccurInSomeTextUnderFullCaseFolding) {
    const struct {
        const char* words;
        const char* first;
        const char* second;
        qint64 found;
    } cases[] = {
        {"crash", "App CRASHES on start", "", 1},
        {"CRASH\nstart", "app crashes", "on start", 1},
        {"crash\nsave", "app crashes", "on start", 0},
        {"ärger", "Ärger mit Umlauten", "", 1},
        {"ÄRGER", "viel ärger", "", 1},
        {"GRÖSSE", "Größe der Liste", "", 1}, // "ß" folds to "ss"
        {"größe", "", "GRÖSSE", 1},
        {"strasse", "Straße", "", 1}, // an ASCII word in the folding of other letters
        {"STRAẞE", "strasse", "", 1}, // a word that folds to ASCII in an ASCII text
        {"office", "the ﬃ ligature: oﬃce", "", 1},
        {"ΣΟΦΌΣ", "σοφός", "", 1},   // the final sigma
        {"grösse", "grosse", "", 0}, // folding keeps letters apart that only look alike
        {"sss", "Größe", "", 0},
        {"%", "grew by 100%", "", 1},
        {"%", "grew a lot", "", 0},
        {"_", "a_b", "", 1},
        {"_", "ab", "", 0},
        {"[", "see [To]", "", 1},
        {"[", "see To", "", 0},
        {"x' OR 1=1 --", "nothing like it", "", 0},
        {"x' OR 1=1 --", "typed x' OR 1=1 -- here", "", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(QString::fromUtf8(c.words), QString::fromUtf8(c.first),
                        QString::fromUtf8(c.second)),
                  c.found)
            << c.words << " in " << c.first << " / " << c.second;
}

TEST_F(TextSearchTest, AnEmptyTextOrNoWordsNeverFails) {
    EXPECT_EQ(Found(QStringLiteral("crash"), QVariant(), QVariant()), 0) << "NULL texts";
    EXPECT_EQ(Found(QString(), QStringLiteral("anything")), 1) << "no words: everything";
}

} // namespace
} // namespace quil
