/*
 * Starts a console Qt application named quillon-admin and returns RunAdminTool's result as the
 * exit status.
 */
#include "admin/AdminTool.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillon-admin"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return quil::RunAdminTool(QCoreApplication::arguments(), out, err);
}
