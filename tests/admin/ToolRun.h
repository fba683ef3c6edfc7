#pragma once

#include "admin/AdminTool.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace quil::test {

// One run of quillon-admin inside the test process: its exit status and what it wrote.
struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

inline ToolRun RunTool(const QStringList& arguments) {
    ToolRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = RunAdminTool(QStringList{QStringLiteral("quillon-admin")} + arguments, out, err);
    out.flush();
    err.flush();
    return run;
}

} // namespace quil::test
