/*
 * Runs the contention benchmark as a coordinator. It opens a session, picks the first real defects
 * by id and reads the save counts held in their subjects. It then starts that many copies of this
 * program as contend-worker processes and waits until each one has reported "ready". Only then
 * does it send every worker "go" at once and gather their standard output until all have exited.
 * Finally it adds up the workers' lines into a Reported and checks them against the counts now
 * read back from the database. Each Worker pairs a process with the output buffered from it so
 * far.
 */
#include "Contention.h"

#include "SaveCounter.h"

#include "base/ErrorRecord.h"
#include "storage/DbQuery.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace quil::bench {
namespace {

// The limit applies to each waitForReadyRead call and restarts with every chunk of output, so a
// worker that trickles output may take longer in total.
constexpr int kReadyTimeoutMs = 60000;

// After AwaitReady, `output` holds only what the worker wrote after its "ready" line; AwaitAll
// keeps appending to it.
struct Worker {
    std::unique_ptr<QProcess> process;
    QByteArray output;
};

// What the workers reported, added up.
struct Reported {
    int saves = 0;
    int conflicts = 0;
    int spurious = 0;
    int failures = 0;
    double slowest = 0; // the longest time one worker took for its saves
    bool complete = true;
    // Keyed by defect id; each entry lists, in arrival order, the counts that saves of that defect
    // reported writing.
    std::map<qint32, std::vector<qint64>> written; // the counts each defect's saves wrote
};

QString LastError() {
    const std::optional<ErrorRecord> record = TakeLastErrorRecord();
    return record ? record->description : QStringLiteral("no description");
}

// The first `count` defects (no templates, no drafts), by id.
bool ChooseDefects(db::Session& session, int count, std::vector<qint32>& ids) {
    db::Query query;
    // ORDER BY with LIMIT makes the coordinator pick the same lowest ids each run. The count is
    // spliced into the text with arg.
    HRESULT result = query.Open(session, QStringLiteral("SELECT defect_id FROM defectlist WHERE "
                                                        "statusid<>0 AND statusid<>999 "
                                                        "ORDER BY defect_id LIMIT %1")
                                             .arg(count));
    // The loop stops at the first failure or at the end of the rows. Success needs a clean end of
    // rowset with exactly `count` ids, so a database with fewer real defects than asked for fails.
    while (Succeeded(result) && (result = query.MoveNext()) == hr::Ok)
        ids.push_back(qint32(query.Integer(0)));
    return result == hr::EndOfRowset && int(ids.size()) == count;
}

// The save counts the defects' subjects hold now.
bool ReadCounts(db::Session& session, const std::vector<qint32>& ids,
                std::map<qint32, qint64>& counts) {
    // The ids are joined into the IN list; for example, {3, 7} gives "IN (3,7)".
    QStringList list;
    for (const qint32 id : ids)
        list << QString::number(id);
    db::Query query;
    HRESULT result = query.Open(
        session, QStringLiteral("SELECT defect_id, subject FROM defectlist WHERE defect_id IN (%1)")
                     .arg(list.join(QLatin1Char(','))));
    while (Succeeded(result) && (result = query.MoveNext()) == hr::Ok)
        counts[qint32(query.Integer(0))] = SaveCount(query.Value(1).toString());
    // Every id must have come back, or the comparison later would treat missing counts as zero.
    return result == hr::EndOfRowset && counts.size() == ids.size();
}

std::unique_ptr<QProcess> StartWorker(const ContentionPlan& plan, int index, const QString& ids) {
    auto process = std::make_unique<QProcess>();
    // With ForwardedErrorChannel, the worker's error messages appear directly on this process's
    // standard error, and only standard output is captured for parsing.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The same executable runs again with the contend-worker command, the address, its index, the
    // saves per process and the comma-joined ids.
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("contend-worker"), plan.address, QStringLiteral("--index"),
                    QString::number(index), QStringLiteral("--saves"), QString::number(plan.saves),
                    QStringLiteral("--ids"), ids});
    return process;
}

// Waits until the worker has opened its session and said so.
bool AwaitReady(Worker& worker) {
    // Output is accumulated until the line appears. Any failing wait returns false, which includes
    // a timeout or a worker that exits without saying ready.
    while (!worker.output.contains("ready\n")) {
        if (!worker.process->waitForReadyRead(kReadyTimeoutMs))
            return false;
        worker.output += worker.process->readAllStandardOutput();
    }
    // Removes everything up to and including "ready\n" (6 bytes), so Collect never sees the
    // startup output.
    worker.output.remove(0, worker.output.indexOf("ready\n") + 6);
    return true;
}

// Lets every worker run until it ends, collecting what it writes.
void AwaitAll(std::vector<Worker>& workers) {
    // A local event loop runs until the `running` count of live processes drops to zero. Processes
    // that are already not running are neither counted nor waited for, and with none running the
    // loop is skipped. The lambdas capture locals by reference, which stays valid because exec
    // blocks within this scope.
    QEventLoop loop;
    int running = 0;
    for (Worker& worker : workers) {
        QProcess* process = worker.process.get();
        QObject::connect(process, &QProcess::readyReadStandardOutput, &loop,
                         [&worker, process] { worker.output += process->readAllStandardOutput(); });
        QObject::connect(process, &QProcess::finished, &loop, [&running, &loop] {
            if (--running == 0)
                loop.quit();
        });
        if (process->state() != QProcess::NotRunning)
            ++running;
    }
    if (running > 0)
        loop.exec();
    // A final read picks up any output still buffered after the last readyRead signal.
    for (Worker& worker : workers)
        worker.output += worker.process->readAllStandardOutput();
}

// Adds up one worker's lines; a worker without its last line, or that failed, is incomplete.
void Collect(const Worker& worker, Reported& reported) {
    // "saved ID COUNT" lines feed `written`, and the "done key=value ..." line adds to the totals.
    // `seconds` keeps the largest value across workers rather than a sum.
    bool done = false;
    for (const QByteArray& line : worker.output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "saved" && words.size() == 3) {
            reported.written[words[1].toInt()].push_back(words[2].toLongLong());
        } else if (words.value(0) == "done") {
            done = true;
            for (const QByteArray& word : words.mid(1)) {
                const QList<QByteArray> pair = word.split('=');
                const QByteArray value = pair.value(1);
                if (pair[0] == "saves")
                    reported.saves += value.toInt();
                else if (pair[0] == "conflicts")
                    reported.conflicts += value.toInt();
                else if (pair[0] == "spurious")
                    reported.spurious += value.toInt();
                else if (pair[0] == "failures")
                    reported.failures += value.toInt();
                else if (pair[0] == "seconds")
                    reported.slowest = std::max(reported.slowest, value.toDouble());
            }
        }
    }
    const QProcess& process = *worker.process;
    // A worker counts as incomplete when it printed no done line, crashed or exited with a nonzero
    // code.
    if (!done || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        reported.complete = false;
}

} // namespace

int RunContention(const ContentionPlan& plan, QTextStream& out, QTextStream& err) {
    db::Session session;
    std::vector<qint32> ids;
    std::map<qint32, qint64> before;
    if (session.Open(plan.address) != hr::Ok || !ChooseDefects(session, plan.defects, ids) ||
        !ReadCounts(session, ids, before)) {
        err << "cannot read " << plan.defects << " defects of " << plan.address << ": "
            << LastError() << '\n';
        return 1;
    }
    QStringList idTexts;
    for (const qint32 id : ids)
        idTexts << QString::number(id);

    // The vector is sized once and never grows, so the Worker references captured by AwaitAll's
    // lambdas stay valid.
    std::vector<Worker> workers(std::size_t(plan.processes));
    for (int i = 0; i < plan.processes; ++i)
        workers[std::size_t(i)].process = StartWorker(plan, i, idTexts.join(QLatin1Char(',')));
    // Every worker must be ready before any of them is told to go, so process startup and session
    // opening stay outside the measured time.
    for (Worker& worker : workers) {
        if (!AwaitReady(worker)) {
            err << "a worker did not start\n";
            for (Worker& other : workers)
                other.process->kill();
            return 1;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    for (Worker& worker : workers) {
        // A single "go" line is sent, then the write channel is closed, since the worker reads
        // exactly one line from its input.
        worker.process->write("go\n");
        worker.process->closeWriteChannel();
    }
    AwaitAll(workers);
    // The wall time runs from the first "go" to the last exit, so it includes the workers writing
    // their saved lines.
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;

    Reported reported;
    for (const Worker& worker : workers)
        Collect(worker, reported);
    std::map<qint32, qint64> after;
    if (!ReadCounts(session, ids, after)) {
        err << "cannot read the defects again: " << LastError() << '\n';
        return 1;
    }
    // Lost: saves that went through but whose count the database no longer holds.
    // Unreported: saves that wrote a count another save had written already, so one of the
    // two overwrote the other's change unrefused. Each defect's counts must be exactly the
    // ones after its count before, up to its count now.
    qint64 grown = 0;
    int unreported = 0;
    int wrong = 0;
    for (const qint32 id : ids) {
        grown += after[id] - before[id];
        std::vector<qint64> counts = reported.written[id];
        std::sort(counts.begin(), counts.end());
        // After sorting, std::unique packs the distinct counts in front, and the tail length is
        // the number of duplicates. For example, {4,5,5,6} keeps {4,5,6}, and one save is
        // unreported.
        const auto repeated = std::unique(counts.begin(), counts.end());
        unreported += int(counts.end() - repeated);
        counts.erase(repeated, counts.end());
        // The distinct sorted counts must number exactly the growth and run from before+1 to
        // after, which makes them consecutive. For example, before 10 and after 13 require exactly
        // {11,12,13}.
        const bool exact =
            qint64(counts.size()) == after[id] - before[id] &&
            (counts.empty() || (counts.front() == before[id] + 1 && counts.back() == after[id]));
        wrong += exact ? 0 : 1;
    }
    // For example, 1600 reported saves against a total growth of 1598 across the defects gives
    // lost = 2.
    const qint64 lost = reported.saves - grown;
    out << "workers' own seconds for their saves: at most "
        << QString::number(reported.slowest, 'f', 3)
        << "; defects whose counts do not add up: " << wrong << '\n';
    out << "processes=" << plan.processes << " saves=" << reported.saves
        << " conflicts=" << reported.conflicts << " spurious=" << reported.spurious
        << " failures=" << reported.failures << " lost=" << lost << " unreported=" << unreported
        << " seconds=" << QString::number(wall.count(), 'f', 3) << " saves_per_second="
        << QString::number(wall.count() > 0 ? reported.saves / wall.count() : 0.0, 'f', 0) << '\n';
    // The check also requires saves == processes * saves per process, so a worker that stopped
    // early fails the check even when every count agrees.
    const bool sound = reported.complete && lost == 0 && unreported == 0 && wrong == 0 &&
                       reported.saves == plan.processes * plan.saves;
    if (!sound)
        err << "the contention check failed\n";
    return sound ? 0 : 1;
}

} // namespace quil::bench
