#include "admin/AdminExport.h"
#include "defects/ExportQuery.h"
#include "defects/ListQuery.h"
#include "export/ListExport.h"
#include "filters_views/FilterCatalogue.h"
#include "filters_views/ViewSettings.h"

#include "base/ContextTrace.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "storage/DataConnection.h"
#include "storage/DbQuery.h"
#include "storage/SchemaSetup.h"

#include <QBuffer>
#include <optional>
#include <vector>

namespace quil {
namespace {

// Moves to the next row; false at the end, a failed move is thrown.
bool NextRow(db::Query& query) {
    const HRESULT moved = query.MoveNext();
    CHResult result = moved;
    result.Check();
    return moved == hr::Ok;
}

// The stakeholders that login name may mean: the one of exactly that spelling, else all whose
// names match regardless of case. The nobody entry 0 never logs in.
std::vector<qint32> FindUsers(db::Session& session, const QString& login) {
    db::Query query;
    CHResult result = query.Open(session, QStringLiteral("SELECT stakeholder_id, loginname FROM "
                                                         "stakeholder WHERE stakeholder_id<>0 "
                                                         "ORDER BY stakeholder_id"));
    result.Check();
    std::vector<qint32> caseless;
    while (NextRow(query)) {
        const QString name = query.Value(1).toString();
        if (name == login)
            return {query.Value(0).toInt()};
        if (name.compare(login, Qt::CaseInsensitive) == 0)
            caseless.push_back(query.Value(0).toInt());
    }
    return caseless;
}

// The filter or view of that exact name among those the user may see; the user's own one
// wins over a public one of the same name.
std::optional<qint32> FindVisible(db::Session& session, const char* table, const char* nameColumn,
                                  const QString& name, qint32 userId) {
    db::Query query;
    CHResult result =
        query.Open(session,
                   QStringLiteral("SELECT id FROM %1 WHERE %2=? AND (userid=0 OR userid=?) "
                                  "ORDER BY userid=0, id")
                       .arg(QLatin1String(table), QLatin1String(nameColumn)),
                   {name, userId});
    result.Check();
    if (!NextRow(query))
        return std::nullopt;
    return query.Value(0).toInt();
}

bool IsCurrentVersion(db::Session& session, QTextStream& err) {
    int version = 0;
    switch (ClassifyDatabaseVersion(session, version)) {
    case VersionClass::NotQuillon:
        err << MessageText(msg::NotAQuillonDatabase) << '\n';
        return false;
    case VersionClass::Newer:
        err << MessageText(msg::DatabaseTooNew) << '\n';
        return false;
    case VersionClass::TooOld:
        err << "The database has version " << version << "; convert it first.\n";
        return false;
    case VersionClass::Current:
        break;
    }
    return true;
}

// The ORDER BY of the view as the list would use it: a view without columns falls back to
// view 1, and without that one the rows come in the engine's order.
QString ViewOrderBy(db::Session& session, qint32 viewId) {
    ViewSettings view;
    if (!LoadView(session, viewId, view) && viewId != 1 && !LoadView(session, 1, view))
        return QString();
    // The engine sorts long texts.
    return BuildOrderBy(view, true);
}

void WriteToStream(db::Session& session, const QString& queryText,
                   const db::UserCondition& condition, QTextStream& out) {
    out.flush();
    if (QIODevice* device = out.device()) {
        WriteListExport(session, queryText, condition, *device, ExportFormat::Text);
        return;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteListExport(session, queryText, condition, buffer, ExportFormat::Text);
    out << QString::fromUtf8(buffer.data());
}

} // namespace

bool ExportDefectList(const ListExportRequest& request, QTextStream& out, QTextStream& err) {
    ContextGuard context("exporting list to file");
    DataConnection connection(request.databasePath);
    db::Session& session = connection.GetDataConnection(RetryMode::NoRetry);
    if (!IsCurrentVersion(session, err))
        return false;

    const std::vector<qint32> users = FindUsers(session, request.login);
    if (users.size() != 1) {
        err << "Unknown user \"" << request.login << "\""
            << (users.empty() ? "." : ": several login names differ from it only in case.") << '\n';
        return false;
    }
    const qint32 user = users.front();
    ListConditions conditions;
    conditions.loggedInId = user;
    conditions.myDefects = request.myDefects;
    if (!request.filterName.isEmpty()) {
        const std::optional<qint32> filter =
            FindVisible(session, "filter", "filtername", request.filterName, user);
        if (!filter) {
            err << "Unknown filter \"" << request.filterName << "\" for user \"" << request.login
                << "\".\n";
            return false;
        }
        conditions.filterText = LoadFilter(session, *filter).text;
        conditions.filterApplies = !conditions.filterText.isEmpty();
    }
    qint32 viewId = 1;
    if (!request.viewName.isEmpty()) {
        const std::optional<qint32> view =
            FindVisible(session, "views", "viewname", request.viewName, user);
        if (!view) {
            err << "Unknown view \"" << request.viewName << "\" for user \"" << request.login
                << "\".\n";
            return false;
        }
        viewId = *view;
    }
    conditions.orderBy = ViewOrderBy(session, viewId);

    const ListWhere where = BuildListWhere(conditions);
    if (!where.valid) {
        // The list refuses such a filter as the engine refuses a faulty one.
        CHResult refused = db::RefuseCondition(db::UnbalancedReason() + QStringLiteral(": ") +
                                               conditions.filterText);
        refused.Check();
    }
    const QString queryText = ExportQueryText(where);
    if (request.outputPath == QLatin1String("-"))
        WriteToStream(session, queryText, where.condition, out);
    else
        WriteListExport(session, queryText, where.condition, request.outputPath);
    return true;
}

} // namespace quil
