/*
 * Checks the export format helpers with parameterized suites: which format a path's extension
 * selects, and what a single value becomes when it is appended to a line in each format. Every
 * escaping test goes through Escaped, which appends to a line that already has content and then
 * cuts that content off again, so each expectation is only what the value adds. The three escaping
 * suites cover the characters the formats escape, what XML 1.0 forbids, and stored bytes that are
 * not valid UTF-8. Each case carries a name that labels it.
 */
#include "export/ExportFormat.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <string_view>

namespace quil {
namespace {

using namespace std::string_view_literals;

// A path, and the format FormatForPath must choose for it.
struct PathCase {
    std::string name;
    const char* path;
    ExportFormat format;
};

class FormatForPathTest : public ::testing::TestWithParam<PathCase> {};

// The extension is matched without regard to case, and only the suffix after the file name's last
// dot counts. So "list.csv.bak" and "list.xmlx" give Text, and so does a ".csv" on a folder. Any
// other or missing extension falls back to Text.
TEST_P(FormatForPathTest, FollowsTheExtensionInAnyCase) {
    EXPECT_EQ(FormatForPath(QString::fromUtf8(GetParam().path)), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FormatForPathTest,
    ::testing::Values(PathCase{"lowerXml", "/tmp/list.xml", ExportFormat::Xml},
                      PathCase{"mixedXml", "/tmp/list.xMl", ExportFormat::Xml},
                      PathCase{"upperCsv", "/tmp/list.CSV", ExportFormat::Csv},
                      PathCase{"mixedCsv", "list.CsV", ExportFormat::Csv},
                      PathCase{"txt", "/tmp/list.txt", ExportFormat::Text},
                      PathCase{"noExtension", "/tmp/list", ExportFormat::Text},
                      PathCase{"otherExtension", "/tmp/list.tsv", ExportFormat::Text},
                      PathCase{"onlyTheLastCounts", "/tmp/list.csv.bak", ExportFormat::Text},
                      PathCase{"longerExtension", "/tmp/list.xmlx", ExportFormat::Text},
                      PathCase{"folderExtension", "/tmp/lists.csv/list", ExportFormat::Text}),
    test::CaseName());

// What the value adds to a line already begun, which must stay as it was.
QByteArray Escaped(std::string_view utf8, ExportFormat format) {
    // The prefix holds a tab and a quote, which are characters the formats escape. A writer that
    // rewrote the whole line, instead of appending to it, would change them and fail the check
    // below.
    QByteArray line("begun\t\"");
    // The view takes the string_view's pointer and size, so embedded NUL bytes, as in
    // kForbiddenInXml, reach the writer and don't end the value.
    AppendExportValue(line, QByteArrayView(utf8.data(), qsizetype(utf8.size())), format);
    EXPECT_TRUE(line.startsWith("begun\t\"")) << line.toStdString();
    // 7 is the length of "begun\t\"", so only the appended bytes remain.
    return line.mid(7);
}

// Built with an explicit size so that expectations containing NUL bytes are compared in full.
QByteArray Bytes(std::string_view bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

struct EscapeCase {
    std::string name;
    ExportFormat format;
    const char* expected;
};

class EscapeExportValueTest : public ::testing::TestWithParam<EscapeCase> {};

// Every character of the escape table, a backslash and a non-ASCII letter in one value.
const char* const kValue = "a\nb\rc\td\"e<f>g&h\\i\xC3\xA4";

// Text writes LF, CR and tab as backslash sequences. CSV does the same for LF and CR but keeps the
// tab and doubles the quote. XML keeps the tab, writes LF and CR as backslash sequences, and uses
// entities for the quote, less-than, greater-than and ampersand. In all three, the backslash and
// the two-byte letter come through unchanged.
TEST_P(EscapeExportValueTest, ReplacesExactlyTheFormatsCharacters) {
    EXPECT_EQ(Escaped(kValue, GetParam().format), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EscapeExportValueTest,
    ::testing::Values(EscapeCase{"text", ExportFormat::Text, "a\\nb\\rc\\td\"e<f>g&h\\i\xC3\xA4"},
                      EscapeCase{"csv", ExportFormat::Csv, "a\\nb\\rc\td\"\"e<f>g&h\\i\xC3\xA4"},
                      EscapeCase{"xml", ExportFormat::Xml,
                                 "a\\nb\\rc\td&quot;e&lt;f&gt;g&amp;h\\i\xC3\xA4"}),
    test::CaseName());

// What XML 1.0 forbids (control characters, the non-characters U+FFFE and U+FFFF) between
// what it allows (DEL, a C1 control, a character of four bytes), in UTF-8.
constexpr std::string_view kForbiddenInXml = "a\0b\x08"
                                             "c\x0B"
                                             "d\x0C"
                                             "e\x0E"
                                             "f\x1B"
                                             "g\x1F"
                                             "h\x7F"
                                             "i\xEF\xBF\xBE"
                                             "j\xEF\xBF\xBF"
                                             "k\xC2\x85"
                                             "l\xF0\x9F\x90\x9E"sv;

// PrintTo prints only the name, so gtest's messages label the case instead of dumping bytes that
// contain a NUL.
struct ForbiddenCase {
    std::string name;
    ExportFormat format;
    std::string_view expected;
    friend void PrintTo(const ForbiddenCase& c, std::ostream* out) { *out << c.name; }
};

class ForbiddenInXmlTest : public ::testing::TestWithParam<ForbiddenCase> {};

TEST_P(ForbiddenInXmlTest, AreWrittenVisiblyInXmlAndAsTheyAreElsewhere) {
    EXPECT_EQ(Escaped(kForbiddenInXml, GetParam().format), Bytes(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ForbiddenInXmlTest,
    ::testing::Values(ForbiddenCase{"text", ExportFormat::Text, kForbiddenInXml},
                      ForbiddenCase{"csv", ExportFormat::Csv, kForbiddenInXml},
                      ForbiddenCase{"xml", ExportFormat::Xml,
                                    "a\\x00b\\x08c\\x0Bd\\x0Ce\\x0Ef\\x1Bg\\x1Fh\x7F"
                                    "i\\uFFFEj\\uFFFFk\xC2\x85l\xF0\x9F\x90\x9E"sv}),
    test::CaseName());

// A value as the engine may hold it, whatever its bytes, and what each format writes for it.
struct BytesCase {
    // value holds the stored bytes, and the other three fields hold what Text, CSV and XML must
    // write for them.
    std::string name;
    std::string_view value;
    std::string_view text;
    std::string_view csv;
    std::string_view xml;
};

class StoredBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(StoredBytesTest, AreWrittenAsTheDecodedTextEscaped) {
    const BytesCase& c = GetParam();
    EXPECT_EQ(Escaped(c.value, ExportFormat::Text), Bytes(c.text));
    EXPECT_EQ(Escaped(c.value, ExportFormat::Csv), Bytes(c.csv));
    EXPECT_EQ(Escaped(c.value, ExportFormat::Xml), Bytes(c.xml));
}

// U+FFFD, the replacement character.
#define FFFD "\xEF\xBF\xBD"

INSTANTIATE_TEST_SUITE_P(
    Values, StoredBytesTest,
    ::testing::Values(
        BytesCase{"empty", ""sv, ""sv, ""sv, ""sv},
        BytesCase{"plain", "plain 42; 'x', y"sv, "plain 42; 'x', y"sv, "plain 42; 'x', y"sv,
                  "plain 42; 'x', y"sv},
        BytesCase{"onlyEscapes", "\"\r\n\t<&>"sv, "\"\\r\\n\\t<&>"sv, "\"\"\\r\\n\t<&>"sv,
                  "&quot;\\r\\n\t&lt;&amp;&gt;"sv},
        BytesCase{"lastCharacterFourBytes", "x\xF4\x8F\xBF\xBF"sv, "x\xF4\x8F\xBF\xBF"sv,
                  "x\xF4\x8F\xBF\xBF"sv, "x\xF4\x8F\xBF\xBF"sv},
        BytesCase{"replacementCharacterItself", FFFD "\""sv, FFFD "\""sv, FFFD "\"\""sv,
                  FFFD "&quot;"sv},
        BytesCase{"byteOrderMarkAtTheStartIsDropped", "\xEF\xBB\xBF\"a\""sv, "\"a\""sv,
                  "\"\"a\"\""sv, "&quot;a&quot;"sv},
        BytesCase{"onlyTheFirstByteOrderMarkIsDropped", "\xEF\xBB\xBF\xEF\xBB\xBF<"sv,
                  "\xEF\xBB\xBF<"sv, "\xEF\xBB\xBF<"sv, "\xEF\xBB\xBF&lt;"sv},
        BytesCase{"byteOrderMarkLaterIsKept", "a\xEF\xBB\xBF"sv, "a\xEF\xBB\xBF"sv,
                  "a\xEF\xBB\xBF"sv, "a\xEF\xBB\xBF"sv},
        BytesCase{"strayByteAmongEscapes", "x\"\xFFy\n\xEF\xBF\xBE"sv,
                  "x\"" FFFD "y\\n\xEF\xBF\xBE"sv, "x\"\"" FFFD "y\\n\xEF\xBF\xBE"sv,
                  "x&quot;" FFFD "y\\n\\uFFFE"sv},
        BytesCase{"continuationByteAlone", "\x80<"sv, FFFD "<"sv, FFFD "<"sv, FFFD "&lt;"sv},
        BytesCase{"highHalfOfASurrogatePair", "\xED\xA0\x80&"sv, FFFD FFFD FFFD "&"sv,
                  FFFD FFFD FFFD "&"sv, FFFD FFFD FFFD "&amp;"sv},
        BytesCase{"lowHalfOfASurrogatePair", "\xED\xB0\x80"sv, FFFD FFFD FFFD ""sv,
                  FFFD FFFD FFFD ""sv, FFFD FFFD FFFD ""sv},
        BytesCase{"overlongSlash", "\xC0\xAF"sv, FFFD FFFD ""sv, FFFD FFFD ""sv, FFFD FFFD ""sv},
        BytesCase{"beyondTheLastCharacter", "\xF4\x90\x80\x80"sv, FFFD FFFD FFFD FFFD ""sv,
                  FFFD FFFD FFFD FFFD ""sv, FFFD FFFD FFFD FFFD ""sv},
        BytesCase{"cutAtTheEnd", "\t\xE2\x82"sv, "\\t" FFFD FFFD ""sv, "\t" FFFD FFFD ""sv,
                  "\t" FFFD FFFD ""sv}),
    test::CaseName());

#undef FFFD

} // namespace
} // namespace quil
