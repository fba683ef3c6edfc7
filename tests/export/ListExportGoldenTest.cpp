#include "export/ListExport.h"
#include "support/CaseName.h"
#include "support/TestDatabase.h"

#include "base/Result.h"
#include "storage/DbSession.h"

#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>
#include <random>
#include <string_view>

namespace quil {
namespace {

// Pieces of stored text that a writer of the formats can get wrong: everything the formats
// escape, what XML cannot hold, text as the engine keeps it whatever its bytes (non-characters,
// a byte order mark, surrogates written one by one, bytes that are no UTF-8 at all), and
// runs of plain text between them. Written as hex so that every byte is what it says.
constexpr std::string_view kPieces[] = {
    "",               // nothing
    "506c61696e",     // Plain
    "2073706163652e", // " space."
    "3b",             // ;
    "2c",             // ,
    "09",             // tab
    "0d",             // CR
    "0a",             // LF
    "0d0a",           // CR LF
    "22",             // "
    "2222",           // ""
    "3c",             // <
    "3e",             // >
    "26",             // &
    "266c743b",       // &lt; already an entity
    "5c",             // backslash
    "5c6e",           // a backslash and n
    "00",             // NUL
    "01",             // start of heading
    "0b",             // vertical tab
    "0c",             // form feed
    "1b5b306d",       // an escape sequence
    "1f",             // unit separator
    "7f",             // DEL
    "c3a4c3b6c39f",   // äöß
    "c285",           // the C1 control U+0085
    "e282ac",         // €
    "efbbbf",         // U+FEFF, a byte order mark
    "efbfbe",         // U+FFFE
    "efbfbf",         // U+FFFF
    "efbfbd",         // U+FFFD itself
    "f09f909e",       // a beetle, four bytes
    "f48fbfbf",       // U+10FFFF
    "eda080",         // half a surrogate pair, high
    "edb080",         // half a surrogate pair, low
    "eda0bdedb89e",   // a pair written as two halves
    "80",             // a continuation byte alone
    "c0af",           // an overlong slash
    "e282",           // a cut three-byte character
    "f0908080",       // an overlong four-byte form
    "f4908080",       // beyond U+10FFFF
    "fe",             // never in UTF-8
    "ff",             // never in UTF-8
    "c3",             // a lead byte at the end
    "3132332e3435",   // 123.45
    "2d30",           // -0
    "2031653320",     // " 1e3 "
    "696e66",         // inf
    "6e616e",         // nan
};

// The first rows hold one piece each, the rest several, chosen by a fixed seed.
constexpr int kRows = 220;

QByteArray Hex(std::string_view hex) {
    return QByteArray::fromHex(QByteArray(hex.data(), qsizetype(hex.size())));
}

// A text value of those bytes as the engine stores it, whatever they are.
QByteArray TextLiteral(const QByteArray& bytes) {
    return "CAST(X'" + bytes.toHex() + "' AS TEXT)";
}

QByteArray RandomText(std::mt19937& random) {
    QByteArray bytes;
    const int count = int(random() % 7);
    for (int i = 0; i < count; ++i)
        bytes += Hex(kPieces[random() % std::size(kPieces)]);
    return bytes;
}

// Numbers as the engine keeps them in columns of every declared type: whole and fractional
// dates, a date of 0 and NULL, days no date can name, large and small integers and reals,
// and texts and blobs where numbers belong.
constexpr std::string_view kNumbers[] = {
    "NULL",
    "0",
    "0.0",
    "45000.5",
    "45001.25",
    "45000",
    "36526.999988425923",
    "-1.75",
    "2958465.9999999",
    "1e300",
    "-1e300",
    "9223372036854775807",
    "-9223372036854775808",
    "9007199254740993",
    "0.1",
    "1e20",
    "1e-7",
    "-0.0",
    "1.0/3",
    "2.5e-300",
    "'45000.5'",
    "' 45002 '",
    "'soon'",
    "'inf'",
    "'0x10'",
    "X'3435303030'",
    "X'ff'",
    "''",
};

QByteArray Number(std::mt19937& random) {
    const std::string_view number = kNumbers[random() % std::size(kNumbers)];
    return QByteArray(number.data(), qsizetype(number.size()));
}

// The fixture's script: lookup rows and sample rows with every kind of value in every column.
QByteArray SampleScript() {
    QByteArray script =
        "BEGIN;"
        "CREATE TABLE status (status_id INTEGER PRIMARY KEY, status varchar(50),"
        "  sys_sortorder int);"
        "CREATE TABLE sample (defect_id INTEGER PRIMARY KEY, statusid int, subject varchar(255),"
        "  description text, foundbuild int, amount real, opened datetime, closed datetime,"
        "  raw blob);"
        "INSERT INTO status VALUES (1, 'new', 3), (2, " +
        TextLiteral(Hex("3c6f6e2022686f6c64223e0d0a")) + ", 1);";
    std::mt19937 random(20261216);
    for (int row = 1; row <= kRows; ++row) {
        const bool single = row <= int(std::size(kPieces));
        const QByteArray subject =
            single ? Hex(kPieces[row - 1]) + "|" + Hex(kPieces[row - 1]) : RandomText(random);
        script += "INSERT INTO sample VALUES (" + QByteArray::number(row) + ", " +
                  QByteArray::number(random() % 4) + ", " + TextLiteral(subject) + ", " +
                  (random() % 5 == 0 ? QByteArray("NULL") : TextLiteral(RandomText(random))) +
                  ", " + Number(random) + ", " + Number(random) + ", " + Number(random) + ", " +
                  Number(random) + ", " + (random() % 3 == 0 ? Number(random) : "NULL") + ");";
    }
    return script + "COMMIT;";
}

const char* const kSampleQuery =
    "SELECT sample.*, Status.*, Status.sys_sortorder AS [Status.sys_sortorder],"
    " sample.defect_id * 2 AS twice, upper(sample.subject) AS shouted"
    " FROM sample LEFT JOIN status AS Status ON Status.status_id = sample.statusid"
    " ORDER BY sample.defect_id";

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll()
                                          : QByteArray("<missing " + path.toUtf8() + ">");
}

// The first byte where two files part, with a little of each from there, for the failure text.
std::string FirstDifference(const QByteArray& written, const QByteArray& expected) {
    qsizetype at = 0;
    while (at < written.size() && at < expected.size() && written[at] == expected[at])
        ++at;
    return "differs at byte " + std::to_string(at) + ": written \"" +
           written.mid(at, 60).toStdString() + "\", expected \"" +
           expected.mid(at, 60).toStdString() + "\"";
}

struct GoldenCase {
    std::string name;
    const char* fileName;
    friend void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.fileName; }
};

// The expected files were written by the writer that went value by value through Qt's strings
// (a value decoded from UTF-8, escaped character by character, encoded again): the export
// keeps its output byte for byte. Dates in a fixed locale, so that the files hold everywhere.
class ListExportGoldenTest : public ::testing::TestWithParam<GoldenCase> {
protected:
    void SetUp() override {
        previousLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ASSERT_EQ(session_.Open(folder_.CreateDatabase("sample.quil", SampleScript())), hr::Ok);
    }
    void TearDown() override { QLocale::setDefault(previousLocale_); }

    QLocale previousLocale_;
    test::TestFolder folder_;
    db::Session session_;
};

TEST_P(ListExportGoldenTest, WritesEveryKindOfValueByteForByteAsBefore) {
    const QString path = folder_.Path(GetParam().fileName);
    WriteListExport(session_, QString::fromUtf8(kSampleQuery), {}, path);
    const QByteArray written = FileBytes(path);
    const QByteArray expected =
        FileBytes(QStringLiteral(QUILLON_EXPORT_GOLDEN "/") + GetParam().fileName);
    EXPECT_TRUE(written == expected) << FirstDifference(written, expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, ListExportGoldenTest,
                         ::testing::Values(GoldenCase{"text", "sample.txt"},
                                           GoldenCase{"csv", "sample.csv"},
                                           GoldenCase{"xml", "sample.xml"}),
                         test::CaseName());

} // namespace
} // namespace quil
