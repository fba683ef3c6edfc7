#include "export/ExportFormat.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <string_view>

namespace quil {
namespace {

struct PathCase {
    std::string name;
    const char* path;
    ExportFormat format;
};

class FormatForPathTest : public ::testing::TestWithParam<PathCase> {};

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

struct EscapeCase {
    std::string name;
    ExportFormat format;
    const char* expected;
};

class EscapeExportValueTest : public ::testing::TestWithParam<EscapeCase> {};

// Every character of the escape table, a backslash and a non-ASCII letter in one value.
const char* const kValue = "a\nb\rc\td\"e<f>g&h\\i\xC3\xA4";

TEST_P(EscapeExportValueTest, ReplacesExactlyTheFormatsCharacters) {
    EXPECT_EQ(EscapeExportValue(QString::fromUtf8(kValue), GetParam().format),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EscapeExportValueTest,
    ::testing::Values(EscapeCase{"text", ExportFormat::Text, "a\\nb\\rc\\td\"e<f>g&h\\i\xC3\xA4"},
                      EscapeCase{"csv", ExportFormat::Csv, "a\\nb\\rc\td\"\"e<f>g&h\\i\xC3\xA4"},
                      EscapeCase{"xml", ExportFormat::Xml,
                                 "a\\nb\\rc\td&quot;e&lt;f&gt;g&amp;h\\i\xC3\xA4"}),
    test::CaseName());

using namespace std::string_view_literals;

// What XML 1.0 forbids (control characters, the non-characters U+FFFE and U+FFFF, surrogates
// without their partner) between what it allows (DEL, a surrogate pair).
constexpr std::u16string_view kForbiddenInXml = u"a\0b\x08"
                                                u"c\x0B"
                                                u"d\x0C"
                                                u"e\x0E"
                                                u"f\x1B"
                                                u"g\x1F"
                                                u"h\x7F"
                                                u"i\xFFFE"
                                                u"j\xFFFF"
                                                u"k\xD800"
                                                u"l\xDC00"
                                                u"m\U0001F41E"sv;

struct ForbiddenCase {
    std::string name;
    ExportFormat format;
    std::u16string_view expected;
    friend void PrintTo(const ForbiddenCase& c, std::ostream* out) { *out << c.name; }
};

class ForbiddenInXmlTest : public ::testing::TestWithParam<ForbiddenCase> {};

// Every code unit as it is: a NUL included, surrogates not mended.
QString Units(std::u16string_view units) {
    return QStringView(units.data(), qsizetype(units.size())).toString();
}

TEST_P(ForbiddenInXmlTest, AreWrittenVisiblyInXmlAndAsTheyAreElsewhere) {
    EXPECT_EQ(EscapeExportValue(Units(kForbiddenInXml), GetParam().format),
              Units(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ForbiddenInXmlTest,
    ::testing::Values(ForbiddenCase{"text", ExportFormat::Text, kForbiddenInXml},
                      ForbiddenCase{"csv", ExportFormat::Csv, kForbiddenInXml},
                      ForbiddenCase{"xml", ExportFormat::Xml,
                                    u"a\\x00b\\x08c\\x0Bd\\x0Ce\\x0Ef\\x1Bg\\x1Fh\x7F"
                                    u"i\\uFFFEj\\uFFFFk\\uD800l\\uDC00m\U0001F41E"}),
    test::CaseName());

TEST(EscapeExportValue, LeavesAPlainOrEmptyValueAlone) {
    for (const ExportFormat format : {ExportFormat::Text, ExportFormat::Csv, ExportFormat::Xml}) {
        EXPECT_EQ(EscapeExportValue(QStringLiteral("plain 42; 'x'"), format),
                  QStringLiteral("plain 42; 'x'"));
        EXPECT_EQ(EscapeExportValue(QString(), format), QString());
    }
}

} // namespace
} // namespace quil
