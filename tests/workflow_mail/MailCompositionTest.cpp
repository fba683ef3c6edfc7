/*
 * Tests the functions that turn a defect record into a notification mail: the body built from a
 * template of %token% fields with a fixed footer, the subject line, the choice of recipients, and
 * how address lists are split, deduplicated and joined. Records and lookup lists come from the
 * MailSamples helpers, in which the sample defect is number 7 with status open. The body cases
 * change the number to 12, so a body showing 12 proves that the token reads the record.
 */
#include "workflow_mail/MailComposition.h"

#include "MailSamples.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

const QString kHomepage = QStringLiteral("https://tracker.example.org/");
// Every body ends with this footer: a blank line, a dash rule and a note naming the program with
// the homepage, since the body tests pass kHomepage.
const QString kFooter = QStringLiteral("\n\n-------------------------------------------\n"
                                       "this message was generated automatically by\n"
                                       "'Quillon' - https://tracker.example.org/");

struct BodyCase {
    std::string name;
    QString comment;
    QString mailTemplate;
    QString expectedBeforeFooter;
};

class ComposeMailBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(ComposeMailBodyTest, ExpandsTheTemplateAndEndsWithTheFooter) {
    const BodyCase& c = GetParam();
    DefectRecord record = test::MailRecord();
    record.Defect_ID = 12;
    EXPECT_EQ(ComposeMailBody(c.comment, c.mailTemplate, record, test::MailLists(), kHomepage),
              c.expectedBeforeFooter + kFooter);
}

// The rule between a given comment and the expanded template is 60 dashes, longer than the
// footer's.
const QString kDashes60(60, QLatin1Char('-'));

// Tokens match without regard to case and %% gives one percent; an unknown token is replaced by an
// error and ends the expansion, dropping the rest of the template; a lone percent at the end is
// reported as the token %%. Lookup tokens show names from the lists, unset dates show a dash, and
// line ends in the template and description pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Templates, ComposeMailBodyTest,
    ::testing::Values(
        BodyCase{"token_case_ignored_and_double_percent", "", "Id=%defectid%, 100%% done",
                 "Id=12, 100% done"},
        BodyCase{"unknown_token_ends_the_walk", "", "%Statuz% more",
                 "[ERROR: token %Statuz% is invalid]"},
        BodyCase{"lone_percent_at_the_end", "", "Total: 5%",
                 "Total: 5[ERROR: token %% is invalid]"},
        BodyCase{"comment_comes_first", "looked at it", "%STATUS%",
                 "looked at it\n\n" + kDashes60 + "\nopen"},
        BodyCase{"lookup_names_and_people", "", "%To% from %From%: %Priority%/%component%",
                 QStringLiteral("Tom from Jörg Øster: high/core")},
        BodyCase{"closed_and_lastread_without_date", "", "%Closed% %lastread%", "- -"},
        BodyCase{"template_line_ends_kept", "", "a\r\n%Description%", "a\r\nline one\r\nline two"},
        BodyCase{"non_ascii_around_tokens", "", QStringLiteral("€ %subject% ✓"),
                 QStringLiteral("€ crash on save ✓")},
        BodyCase{"empty_template", "", "", ""}),
    test::CaseName());

// Without a homepage of the team's the footer names no address at all.
TEST(ComposeMailBody, FooterWithoutHomepageNamesNoAddress) {
    const QString body = ComposeMailBody("", "x", test::MailRecord(), test::MailLists(), "");
    // Without a homepage the footer's last line ends at the quoted program name, with no separator
    // left behind.
    EXPECT_EQ(body, QStringLiteral("x\n\n-------------------------------------------\n"
                                   "this message was generated automatically by\n'Quillon'"));
}

TEST(ComposeMailBody, UnknownLookupIdsShowTheirNumber) {
    DefectRecord record = test::MailRecord();
    // 555 is not in the lookup lists, so the number itself appears between double dashes.
    record.ToID = 555;
    EXPECT_EQ(ComposeMailBody("", "%to%", record, test::MailLists(), kHomepage),
              "-- 555 --" + kFooter);
}

TEST(ComposeMailSubject, NamesIdStatusAndSubject) {
    // Prefix, id, colon, status name and the quoted subject; an unknown status leaves nothing
    // between the colon and the quote.
    EXPECT_EQ(ComposeMailSubject(test::MailRecord(), test::MailLists()),
              "[Quillon] 7:open 'crash on save'");
    DefectRecord unknownStatus = test::MailRecord();
    unknownStatus.StatusID = 77;
    EXPECT_EQ(ComposeMailSubject(unknownStatus, test::MailLists()), "[Quillon] 7: 'crash on save'");
}

TEST(ResolveMailRecipients, ExplicitTextWinsElseTheAddresseesAddress) {
    const LookupLists lists = test::MailLists();
    DefectRecord record = test::MailRecord();
    struct Case {
        qint32 toId;
        QString explicitText;
        QString addresses;
        bool addresseeMissing;
    };
    // Explicit text is taken as it stands, without splitting; only without it does the addressee's
    // address count, and addresseeMissing is set only when the addressee id is unknown and nothing
    // explicit was given.
    const Case cases[] = {
        {1002, "a@x; b@x", "a@x; b@x", false},
        {1002, "", "tom@team", false},
        {1003, "", "", false},       // no address: nobody to notify
        {4242, "", "", true},        // deleted from the users
        {4242, "a@x", "a@x", false}, // chosen by hand: the addressee is not needed
    };
    for (const Case& c : cases) {
        record.ToID = c.toId;
        const MailRecipients recipients = ResolveMailRecipients(record, lists, c.explicitText);
        EXPECT_EQ(recipients.addresses, c.addresses) << c.toId;
        EXPECT_EQ(recipients.addresseeMissing, c.addresseeMissing) << c.toId;
    }
}

TEST(MailAddressSet, EachAddressOnceAndNoEmptyOnes) {
    const struct {
        QString text;
        QStringList set;
    } cases[] = {
        {"a@x; b@x,,c@x", {"a@x", "b@x", "c@x"}},
        {"a@x, b@x", {"a@x", "b@x"}},
        {"tom@team,tom@team", {"tom@team"}},
        {"Tom@Team; tom@team", {"Tom@Team"}},
        {" ;, ", {}},
        {"", {}},
    };
    // Splits at semicolons and commas, trims spaces, drops empty pieces and keeps each address
    // once without regard to case, the first spelling winning: "Tom@Team; tom@team" gives only
    // "Tom@Team".
    for (const auto& c : cases)
        EXPECT_EQ(MailAddressSet(c.text), c.set) << c.text.toStdString();
}

TEST(SplitMailRecipients, ThreeAddressesInOrderWithEmptyPiecesSkipped) {
    // Each piece becomes a recipient whose display name is the bare address and whose address
    // carries the SMTP: prefix, in the order given.
    const std::vector<MailRecipient> split =
        SplitMailRecipients("a@x; b@x,,c@x", RecipientClass::To);
    ASSERT_EQ(split.size(), 3u);
    const QStringList names = {"a@x", "b@x", "c@x"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(split[i].name, names[i]);
        EXPECT_EQ(split[i].address, "SMTP:" + names[i]);
        EXPECT_EQ(split[i].recipientClass, RecipientClass::To);
    }
    EXPECT_TRUE(SplitMailRecipients(" ;, ", RecipientClass::Originator).empty());
}

// A tool given "a,,b" would read an empty address between the commas.
TEST(JoinToolRecipients, OneCommaBetweenNeighboursAndEachAddressOnce) {
    // Splits and deduplicates as MailAddressSet does, then joins with single commas and no spaces.
    EXPECT_EQ(JoinToolRecipients("a@x; b@x,,c@x"), "a@x,b@x,c@x");
    EXPECT_EQ(JoinToolRecipients("a@x, b@x"), "a@x,b@x");
    EXPECT_EQ(JoinToolRecipients("tom@team,tom@team"), "tom@team");
    EXPECT_EQ(JoinToolRecipients("a@x"), "a@x");
}

TEST(NormalizeLineEnds, ConvertsEveryKindOfLineEndOnce) {
    // Every CRLF, LF and lone CR becomes the given line end; a CRLF counts as one line end, not a
    // CR and an LF giving two.
    EXPECT_EQ(NormalizeLineEnds("a\r\nb\nc\rd", "\r\n"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(NormalizeLineEnds("a\r\nb\nc\rd", "\n"), "a\nb\nc\nd");
    // Converting twice changes nothing more: the default template's "\r\n" stays one line end.
    EXPECT_EQ(NormalizeLineEnds(NormalizeLineEnds("x\r\n", "\r\n"), "\r\n"), "x\r\n");
}

} // namespace
} // namespace quil
