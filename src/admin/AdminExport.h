#pragma once

#include <QString>
#include <QTextStream>

namespace quil {

// What `quillon-admin export` is asked to write.
struct ListExportRequest {
    QString databasePath;
    QString outputPath; // "-": text format to the output stream
    QString login;
    QString filterName; // empty: no filter
    bool myDefects = false;
    QString viewName; // empty: the default view 1
};

// Writes the defect list as the user would see it with that filter switched on and in that
// view's order. Returns false after writing the reason to err (an unknown user, filter or
// view, or a database that is not of the current version); database failures, an invalid
// filter included, are thrown and leave the output untouched.
bool ExportDefectList(const ListExportRequest& request, QTextStream& out, QTextStream& err);

} // namespace quil
