// The mail template of the shared settings expanded for a defect whose values came from the
// database. Input: the template and the comment as libFuzzer's random-length strings (a single
// backslash followed by any byte ends each, "\\" is one backslash), then the defect's numbers.
#include "FuzzInput.h"
#include "defects/DefectRecord.h"
#include "defects/LookupLists.h"
#include "workflow_mail/MailComposition.h"

#include <bit>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

quil::LookupLists Lists() {
    quil::LookupLists lists;
    lists.statuses = {{1, QStringLiteral("open"), 1, QString()}};
    lists.stakeholders = {{QStringLiteral("Jörg Øster"), QStringLiteral("joerg@team"),
                           QStringLiteral("joerg"), 1001}};
    lists.priorities = {{QStringLiteral("high"), 1}};
    return lists;
}

// Any bit pattern, not-a-number and the infinities included: a stored date is any number.
double AnyDate(FuzzedDataProvider& input) {
    return std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quil::LookupLists lists = Lists();
    static const QString homepage = QStringLiteral("https://quillon.example/guide");

    FuzzedDataProvider input(data, size);
    const QString mailTemplate = QString::fromStdString(input.ConsumeRandomLengthString());
    const QString comment = QString::fromStdString(input.ConsumeRandomLengthString());
    quil::DefectRecord record;
    record.Subject = QStringLiteral("crash on save");
    record.Description = QStringLiteral("line one\r\nline two");
    record.Defect_ID = input.ConsumeIntegral<qint32>();
    record.StatusID = input.ConsumeIntegral<qint32>();
    record.ToID = input.ConsumeIntegral<qint32>();
    record.FromID = input.ConsumeIntegral<qint32>();
    record.PriorityID = input.ConsumeIntegral<qint32>();
    record.Opened = AnyDate(input);
    record.Modified = AnyDate(input);
    record.Closed = AnyDate(input);
    record.lastread = AnyDate(input);

    const QString body = quil::ComposeMailBody(comment, mailTemplate, record, lists, homepage);
    quil::fuzz::Require(body.endsWith(homepage), "the body ends with the footer");
    quil::NormalizeLineEnds(body, QStringLiteral("\r\n"));
    return 0;
}
