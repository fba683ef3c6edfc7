#pragma once

#include <QString>
#include <QTextStream>
#include <vector>

namespace quil::bench {

// One workstation of the contention benchmark, run as a process of its own.
struct WorkerPlan {
    QString address;
    int index = 0; // also the seed of its choice of defects
    int saves = 0;
    std::vector<qint32> defectIds;
};

// Opens a session, writes "ready" and waits for a line on standard input; then saves
// `saves` times a defect chosen at random among the ids, each save an optimistic one: read
// the subject, count one more save in it, write it back. A save refused because another
// workstation changed the row since it was read is a conflict: the row is read again and the
// save retried. Writes "saved ID COUNT" for every save that went through and last
// "done saves=N conflicts=C spurious=P failures=F seconds=S" (spurious: a refusal although
// the row still held what was read; failures: other errors, each retried). Returns the
// process's exit code.
int RunContentionWorker(const WorkerPlan& plan, QTextStream& out, QTextStream& err);

} // namespace quil::bench
