#pragma once

#include <QString>
#include <QTextStream>

namespace quil::bench {

struct ContentionPlan {
    QString address;
    int processes = 8;
    int saves = 200; // per process
    int defects = 50;
};

// Many workstations saving the same few defects at once: starts the processes (this program
// again, as contention workers), lets them all begin together, then checks the database
// against what they report. No save may be lost (the counts in the subjects grew by exactly
// the saves that went through) and every overwrite of another's change must have been refused
// (no two saves of a defect wrote the same count). The last line reads
// "processes=P saves=N conflicts=C spurious=S failures=F lost=L unreported=U seconds=T
// saves_per_second=R". Returns 0 when nothing was lost or unreported.
int RunContention(const ContentionPlan& plan, QTextStream& out, QTextStream& err);

} // namespace quil::bench
