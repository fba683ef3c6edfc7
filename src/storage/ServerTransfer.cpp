/*
 * Copies a database file into an empty server database inside one server transaction.
 * TransferFileToServer begins the transaction and hands over to TransferInTransaction. That
 * function creates the server schema, checks each user table against the server's tables, copies
 * its rows in batched INSERTs, moves the identity counters and compares row counts. Any failure
 * aborts the transaction, so nothing stays behind. Names read from the file are quoted as they are
 * for the file, and lowercased and quoted for the server.
 */
#include "ServerTransfer.h"

#include "DbErrors.h"
#include "DbQuery.h"
#include "ServerScripts.h"

#include <QSet>
#include <QStringList>

namespace quil {
namespace {

// Rows sent in one INSERT: fewer round trips, well below the protocol's parameter limit.
constexpr int kRowsPerInsert = 200;

// A name read from the file, quoted so that whatever it holds stays a name on the server.
QString ServerName(const QString& name) {
    // The name is lowercased to match the lowercase names the server schema lists. Doubling each
    // quote keeps the name from closing its quotes: a"b becomes "a""b".
    QString quoted = name.toLower();
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

HRESULT ReadStrings(db::Session& session, const QString& sql, const db::Params& params,
                    QStringList& values) {
    // The list is cleared first, so a failure leaves no values from an earlier call. The loop
    // stops at the first result other than hr::Ok, and reaching the end of the rows counts as
    // success.
    values.clear();
    db::Query query;
    HRESULT result = query.Open(session, sql, params);
    while (Succeeded(result) && (result = query.MoveNext()) == hr::Ok)
        values << query.Value(0).toString();
    return Failed(result) ? result : hr::Ok;
}

HRESULT ServerStrings(db::ServerConnection& server, const QString& sql, QStringList& values) {
    values.clear();
    std::unique_ptr<db::Cursor> cursor;
    HRESULT result = server.OpenCursor(sql, {}, false, cursor);
    while (Succeeded(result) && (result = cursor->MoveNext()) == hr::Ok)
        values << cursor->Value(0).toString();
    return Failed(result) ? result : hr::Ok;
}

// Reads the first column of the first row. A query that yields no row fails, with the statement as
// its text, and value is left untouched on any failure.
HRESULT ServerInteger(db::ServerConnection& server, const QString& sql, const db::Params& params,
                      qint64& value) {
    std::unique_ptr<db::Cursor> cursor;
    HRESULT result = server.OpenCursor(sql, params, false, cursor);
    if (Succeeded(result))
        result = cursor->MoveNext();
    if (result == hr::EndOfRowset)
        return db::FailWithText(hr::Fail, QStringLiteral("no row: ") + sql);
    if (Succeeded(result))
        value = cursor->Integer(0);
    return result;
}

HRESULT FlushRows(db::ServerConnection& server, const QString& insertHead, int columnCount,
                  db::Params& values) {
    if (values.empty())
        return hr::Ok;
    // One tuple of placeholders is built per row: with 3 columns and 600 collected values, 200
    // tuples (?,?,?) go in one statement. values is cleared whatever the outcome, so a later flush
    // never resends rows.
    const int rows = int(values.size()) / columnCount;
    QStringList marks(columnCount, QStringLiteral("?"));
    const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList tuples(rows, row);
    const HRESULT result = server.Execute(insertHead + tuples.join(QLatin1Char(',')), values);
    values.clear();
    return result;
}

HRESULT CopyTable(db::Session& file, db::ServerConnection& server, const QString& table) {
    QStringList columns;
    HRESULT result =
        ReadStrings(file, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"),
                    {table}, columns);
    if (Failed(result))
        return result;
    QStringList fileColumns;
    QStringList serverColumns;
    for (const QString& column : columns) {
        QString quoted = column;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        fileColumns << QLatin1Char('"') + quoted + QLatin1Char('"');
        serverColumns << ServerName(column);
    }
    QString quotedTable = table;
    quotedTable.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    db::Query rows;
    result = rows.Open(file, QStringLiteral("SELECT %1 FROM \"%2\"")
                                 .arg(fileColumns.join(QStringLiteral(", ")), quotedTable));
    // The ids are copied as they are: the counters are identities BY DEFAULT.
    const QString insertHead =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ")
            .arg(ServerName(table), serverColumns.join(QStringLiteral(", ")));
    db::Params values;
    while (Succeeded(result) && (result = rows.MoveNext()) == hr::Ok) {
        for (int i = 0; i < int(columns.size()); ++i)
            values.push_back(rows.Value(i));
        // A flush happens every kRowsPerInsert rows; with 4 columns, that is once 800 values are
        // held. The last, partial batch is sent after the loop.
        if (int(values.size()) >= kRowsPerInsert * int(columns.size()))
            result = FlushRows(server, insertHead, int(columns.size()), values);
    }
    if (Failed(result))
        return result;
    return FlushRows(server, insertHead, int(columns.size()), values);
}

// Moves each counter past the highest id copied and past the file's own counter, so no id the
// file ever handed out is given again.
HRESULT AdvanceCounters(db::Session& file, db::ServerConnection& server) {
    std::unique_ptr<db::Cursor> identities;
    HRESULT result = server.OpenCursor(
        QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                       "WHERE table_schema = current_schema() AND is_identity = 'YES' "
                       "AND identity_generation = 'BY DEFAULT' ORDER BY 1"),
        {}, false, identities);
    // All names are collected and the cursor released, so no server cursor stays open while the
    // per-table queries run.
    std::vector<std::pair<QString, QString>> counters;
    while (Succeeded(result) && (result = identities->MoveNext()) == hr::Ok)
        counters.emplace_back(identities->Value(0).toString(), identities->Value(1).toString());
    identities.reset();
    if (Failed(result))
        return result;
    for (const auto& [table, column] : counters) {
        qint64 fileCounter = 0;
        db::Query sequence;
        // A table missing from the file's counter table leaves fileCounter at 0. The name is
        // compared in lower case because the server lists its names in lower case.
        result = sequence.Open(
            file, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE lower(name) = ?"), {table});
        if (Succeeded(result) && (result = sequence.MoveNext()) == hr::Ok)
            fileCounter = sequence.Integer(0);
        if (Failed(result))
            return result;
        qint64 highest = 0;
        result = ServerInteger(server,
                               QStringLiteral("SELECT COALESCE(max(%1), 0) FROM %2")
                                   .arg(ServerName(column), ServerName(table)),
                               {}, highest);
        if (Failed(result))
            return result;
        // setval with true makes the next id last + 1. With 57 as the highest id and 60 in the
        // file's counter, the next id is 61. For an empty table with no counter, last is 0, and
        // setval(…, 1, false) makes 1 the next id.
        const qint64 last = std::max(highest, fileCounter);
        qint64 ignored = 0;
        result = ServerInteger(server,
                               QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?, ?)"),
                               {table, column, std::max<qint64>(last, 1), last > 0}, ignored);
        if (Failed(result))
            return result;
    }
    return hr::Ok;
}

HRESULT CompareRowCounts(db::Session& file, db::ServerConnection& server, const QStringList& tables,
                         std::vector<TableRows>* copied) {
    for (const QString& table : tables) {
        QString quotedTable = table;
        quotedTable.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        qint64 inFile = 0;
        // Each table's counts must match exactly. A mismatch stops the comparison, naming the
        // table and both counts, and copied gets only the tables checked before it.
        HRESULT result = db::QueryInteger(
            file, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(quotedTable), inFile);
        qint64 onServer = 0;
        if (Succeeded(result))
            result = ServerInteger(server,
                                   QStringLiteral("SELECT count(*) FROM %1").arg(ServerName(table)),
                                   {}, onServer);
        if (Failed(result))
            return result;
        if (inFile != onServer)
            return db::FailWithText(hr::Fail, QStringLiteral("table %1: %2 rows in the file, %3 "
                                                             "on the server")
                                                  .arg(table)
                                                  .arg(inFile)
                                                  .arg(onServer));
        if (copied)
            copied->push_back({table, onServer});
    }
    return hr::Ok;
}

HRESULT TransferInTransaction(db::Session& file, db::ServerConnection& server,
                              std::vector<TableRows>* copied) {
    HRESULT result = db::CreateServerSchema(server);
    if (Failed(result))
        return result;

    QStringList tables;
    // The ESCAPE makes the underscore literal, so only the engine's own sqlite_ tables are
    // skipped, and a user table named like sqliteX is kept.
    result = ReadStrings(file,
                         QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                        "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name"),
                         {}, tables);
    QStringList serverTables;
    if (Succeeded(result))
        result = ServerStrings(server,
                               QStringLiteral("SELECT table_name FROM information_schema.tables "
                                              "WHERE table_schema = current_schema() "
                                              "AND table_type = 'BASE TABLE'"),
                               serverTables);
    if (Failed(result))
        return result;
    // Each table is checked just before it is copied. A missing one fails the whole transfer, and
    // the abort undoes the tables already copied.
    const QSet<QString> known(serverTables.begin(), serverTables.end());
    for (const QString& table : tables) {
        if (!known.contains(table.toLower()))
            return db::FailWithText(hr::Fail, QStringLiteral("the file has a table that the "
                                                             "server schema lacks: ") +
                                                  table);
        // The server schema writes its own version row.
        if (table.compare(QLatin1String("versiontable"), Qt::CaseInsensitive) == 0)
            continue;
        if (Failed(result = CopyTable(file, server, table)))
            return result;
    }
    // The version row is not copied, so its count could differ from the file's; the table is left
    // out of the comparison.
    tables.removeIf([](const QString& table) {
        return table.compare(QLatin1String("versiontable"), Qt::CaseInsensitive) == 0;
    });
    result = AdvanceCounters(file, server);
    if (Succeeded(result))
        result = CompareRowCounts(file, server, tables, copied);
    return result;
}

} // namespace

HRESULT IsEmptyServerDatabase(db::ServerConnection& server, bool& empty) {
    qint64 tables = 0;
    const HRESULT result =
        ServerInteger(server,
                      QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                     "WHERE table_schema = current_schema()"),
                      {}, tables);
    // Views count too, since information_schema.tables lists them. On failure tables stays 0 and
    // empty reads true, so only the returned code tells whether the answer holds.
    empty = tables == 0;
    return result;
}

HRESULT TransferFileToServer(db::Session& file, db::ServerConnection& server,
                             std::vector<TableRows>* copied) {
    HRESULT result = server.BeginTransaction();
    if (Failed(result))
        return result;
    result = TransferInTransaction(file, server, copied);
    // On success, Commit's own result is returned. On failure, Abort undoes everything, the schema
    // included, since the server's DDL is transactional, and the first failure is reported.
    if (Succeeded(result))
        return server.Commit();
    server.Abort();
    return result;
}

} // namespace quil
