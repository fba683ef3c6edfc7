/*
 * Turns values and server outcomes into what libpq and the program expect. ServerParams holds each
 * value as UTF-8 text beside an array of C pointers, where a null pointer stands for SQL NULL.
 * RefuseNulCharacters screens a statement and its values before they are sent. FailWithServer
 * turns a failed result or a lost connection into this thread's error record and a result code,
 * and ExecuteSimple runs a fixed text with PQexec and clears its result.
 */
#include "ServerSupport.h"

#include "DbErrors.h"
#include "base/ErrorRecord.h"

#include <libpq-fe.h>

namespace quil::db {
namespace {

bool IsUserConditionFault(const QByteArray& state) {
    // Syntax and names (42), data (22), unsupported (0A), the read-only transaction (25),
    // the statement timeout (57014) and a wrong parameter count (08P01).
    return state.startsWith("42") || state.startsWith("22") || state.startsWith("0A") ||
           state.startsWith("25") || state == "57014" || state == "08P01";
}

} // namespace

ServerParams::ServerParams(const Params& params) {
    texts_.reserve(params.size());
    for (const QVariant& value : params) {
        // An invalid or null value still gets an empty text, so texts and pointers keep the same
        // indexes as the parameters; its pointer stays null, which libpq sends as SQL NULL.
        if (!value.isValid() || value.isNull()) {
            texts_.emplace_back();
            pointers_.push_back(nullptr);
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            texts_.push_back(value.toBool() ? QByteArray("1") : QByteArray("0"));
            break;
        case QMetaType::Double:
            // Seventeen significant digits give back the same double when the server parses the
            // text; for example, 0.1 is sent as 0.10000000000000001.
            texts_.push_back(QByteArray::number(value.toDouble(), 'g', 17));
            break;
        default:
            texts_.push_back(value.toString().toUtf8());
        }
        pointers_.push_back(nullptr);
    }
    // The pointers are taken once every text has its final place.
    for (std::size_t i = 0; i < texts_.size(); ++i)
        if (params[i].isValid() && !params[i].isNull())
            pointers_[i] = texts_[i].constData();
}

HRESULT RefuseNulCharacters(const QString& sql, const Params& params) {
    const QChar nul(0);
    bool found = sql.contains(nul);
    for (const QVariant& value : params)
        found = found || (value.typeId() == QMetaType::QString && value.toString().contains(nul));
    return found ? FailWithText(hr::Fail, QStringLiteral("a text holds a NUL character, which "
                                                         "the database server cannot store"))
                 : hr::Ok;
}

HRESULT FailWithServer(pg_conn* handle, const pg_result* result, bool userCondition,
                       const QString& context) {
    QString description;
    QByteArray state;
    if (result) {
        description = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        state = QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    }
    // The connection's own message is used when there is no result or the result carries no
    // message.
    if (description.isEmpty() && handle)
        description = QString::fromUtf8(PQerrorMessage(handle)).trimmed();
    if (handle && PQstatus(handle) == CONNECTION_BAD)
        description =
            QStringLiteral("The connection to the database server was lost: ") + description;
    if (!context.isEmpty())
        description += QStringLiteral(" [") + context + QStringLiteral("]");
    SetLastErrorRecord({QStringLiteral("PostgreSQL"), description, QString(), 0,
                        QStringLiteral("{PostgreSQL}") + QString::fromLatin1(state)});
    // Class 23 is an integrity violation whoever wrote the statement, and class 42 is a
    // command-text error for any caller. The other classes in IsUserConditionFault count as
    // command-text errors only for a user's condition: a division by zero (22012) gives
    // hr::CommandTextError there and hr::Fail otherwise.
    if (state.startsWith("23"))
        return hr::IntegrityViolation;
    if (userCondition && IsUserConditionFault(state))
        return hr::CommandTextError;
    if (state.startsWith("42"))
        return hr::CommandTextError;
    return hr::Fail;
}

HRESULT ExecuteSimple(pg_conn* handle, const char* sql) {
    PGresult* result = PQexec(handle, sql);
    const ExecStatusType status = PQresultStatus(result);
    const HRESULT outcome = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK
                                ? hr::Ok
                                : FailWithServer(handle, result, false, QString::fromUtf8(sql));
    // The result is cleared on both paths, after FailWithServer has copied its message into the
    // error record.
    PQclear(result);
    return outcome;
}

} // namespace quil::db
