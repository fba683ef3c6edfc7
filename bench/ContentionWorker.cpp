#include "ContentionWorker.h"

#include "SaveCounter.h"

#include "base/ErrorRecord.h"
#include "storage/DbTableRowset.h"

#include <QFile>
#include <chrono>
#include <random>

namespace quil::bench {
namespace {

// A worker that keeps failing for another reason than a conflict stops: the figures would
// mean nothing.
constexpr int kMaxFailures = 50;

struct Tally {
    int saves = 0;
    int conflicts = 0;
    int spurious = 0;
    int failures = 0;
};

QString LastError() {
    const std::optional<ErrorRecord> record = TakeLastErrorRecord();
    return record ? record->description : QStringLiteral("no description");
}

// Reads the defect's subject into the rowset and the record; false on a failure (counted).
bool ReadSubject(db::Session& session, qint32 id, db::TableRowset& rowset, db::Record& record,
                 Tally& tally, QTextStream& err) {
    HRESULT result = rowset.Open(session, QStringLiteral("defectlist"), {QStringLiteral("subject")},
                                 QStringLiteral("WHERE defect_id=?"), {qint64(id)});
    if (Succeeded(result))
        result = rowset.MoveFirst();
    if (result == hr::Ok)
        result = rowset.Read(record);
    if (result == hr::Ok)
        return true;
    ++tally.failures;
    err << "reading defect " << id << " failed: " << LastError() << '\n';
    return false;
}

// One save that goes through, however many conflicts it meets; the count it wrote, or -1
// when there were too many other failures.
qint64 SaveOnce(db::Session& session, qint32 id, Tally& tally, QTextStream& err) {
    db::TableRowset rowset;
    db::Record record({{QStringLiteral("subject"), db::FieldKind::Text, 256}});
    qint64 refusedAt = -1; // the count read before the last refusal
    while (tally.failures < kMaxFailures) {
        if (!ReadSubject(session, id, rowset, record, tally, err))
            continue;
        const QString subject = record.Text(0);
        const qint64 count = SaveCount(subject);
        if (refusedAt >= 0 && count == refusedAt)
            ++tally.spurious;
        record.SetText(0, WithSaveCount(subject, count + 1));
        const HRESULT result = rowset.SetData(record);
        if (result == hr::Ok)
            return count + 1;
        if (result == hr::RowChangedByOtherUser) {
            ClearLastErrorRecord();
            ++tally.conflicts;
            refusedAt = count;
            continue;
        }
        ++tally.failures;
        refusedAt = -1;
        err << "saving defect " << id << " failed: " << LastError() << '\n';
    }
    return -1;
}

} // namespace

int RunContentionWorker(const WorkerPlan& plan, QTextStream& out, QTextStream& err) {
    db::Session session;
    if (session.Open(plan.address) != hr::Ok) {
        err << "cannot open " << plan.address << ": " << LastError() << '\n';
        return 1;
    }
    out << "ready\n";
    out.flush();
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly) || in.readLine().trimmed() != "go")
        return 1;

    std::mt19937 random(std::uint32_t(plan.index + 1));
    std::uniform_int_distribution<std::size_t> pick(0, plan.defectIds.size() - 1);
    Tally tally;
    QStringList saved;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < plan.saves; ++i) {
        const qint32 id = plan.defectIds[pick(random)];
        const qint64 count = SaveOnce(session, id, tally, err);
        if (count < 0)
            break;
        ++tally.saves;
        saved << QStringLiteral("saved %1 %2").arg(id).arg(count);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Written after the clock stopped: the parent reads it when the saves are over.
    for (const QString& line : saved)
        out << line << '\n';
    out << "done saves=" << tally.saves << " conflicts=" << tally.conflicts
        << " spurious=" << tally.spurious << " failures=" << tally.failures
        << " seconds=" << QString::number(elapsed.count(), 'f', 3) << '\n';
    return tally.saves == plan.saves ? 0 : 1;
}

} // namespace quil::bench
