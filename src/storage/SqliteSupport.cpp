/*
 * Wraps the SQLite C calls the storage code shares. Prepare compiles exactly one statement, Bind
 * fills its placeholders, ColumnType and ColumnValue read a stepped row's cells as Qt values, and
 * ExecuteStatement chains them for statements whose rows nobody reads. Every failure passes
 * through FailWith, which keeps the engine's message as the thread's error record and maps the
 * code to a program result. Statement finalizes what it holds when reset or destroyed, so an early
 * return leaves nothing open.
 */
#include "SqliteSupport.h"

#include "base/ErrorRecord.h"

#include <sqlite3.h>

namespace quil::db {

HRESULT FailWith(sqlite3* handle, int code, bool atPrepare, const QString& context) {
    // Without a handle there is no per-connection error, so the code itself and its generic text
    // are used.
    const int extended = handle ? sqlite3_extended_errcode(handle) : code;
    QString description = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                 : QString::fromUtf8(sqlite3_errstr(code));
    if (!context.isEmpty())
        description += QStringLiteral(" [") + context + QStringLiteral("]");
    SetLastErrorRecord(
        {QStringLiteral("SQLite"), description, QString(), extended, QStringLiteral("{SQLite}")});
    // An extended code keeps its primary code in the low byte: 2067, SQLITE_CONSTRAINT_UNIQUE,
    // masks to 19, SQLITE_CONSTRAINT, so any kind of constraint failure becomes an integrity
    // violation.
    const int primary = code & 0xFF;
    if (primary == SQLITE_CONSTRAINT)
        return hr::IntegrityViolation;
    // The same codes from binding or stepping map to a general failure.
    if (atPrepare && (primary == SQLITE_ERROR || primary == SQLITE_AUTH))
        return hr::CommandTextError;
    return hr::Fail;
}

HRESULT Prepare(sqlite3* handle, const QString& sql, sqlite3_stmt** statement) {
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), statement, &tail);
    if (rc != SQLITE_OK)
        return FailWith(handle, rc, true, sql);
    // The engine succeeds without a statement when the text holds only whitespace or comments.
    if (*statement == nullptr)
        return FailWithText(hr::CommandTextError, QStringLiteral("empty command text"));
    // Trailing whitespace and semicolons pass: "SELECT 1; " is accepted, "SELECT 1; SELECT 2"
    // fails, and the first statement is finalized so the caller gets nothing back.
    for (; tail && *tail; ++tail) {
        if (!QChar::isSpace(static_cast<unsigned char>(*tail)) && *tail != ';') {
            sqlite3_finalize(*statement);
            *statement = nullptr;
            return FailWithText(hr::CommandTextError,
                                QStringLiteral("only one statement is allowed: ") + sql);
        }
    }
    return hr::Ok;
}

HRESULT Bind(sqlite3* handle, sqlite3_stmt* statement, const Params& params) {
    for (int i = 0; i < int(params.size()); ++i) {
        const QVariant& value = params[i];
        int rc = SQLITE_OK;
        // Placeholders are numbered from 1, hence i + 1; a list with more values than placeholders
        // fails at the first extra index.
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(statement, i + 1);
        } else {
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(statement, i + 1, value.toDouble());
                break;
            // Any other type is bound as the text its toString gives; SQLITE_TRANSIENT makes the
            // engine copy the bytes, which die with this block.
            default: {
                const QByteArray utf8 = value.toString().toUtf8();
                rc = sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()),
                                       SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            return FailWith(handle, rc, false, QStringLiteral("binding parameters"));
    }
    return hr::Ok;
}

ValueType ColumnType(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return ValueType::Integer;
    case SQLITE_FLOAT:
        return ValueType::Real;
    case SQLITE_NULL:
        return ValueType::Null;
    default:
        return ValueType::Text;
    }
}

QVariant ColumnValue(sqlite3_stmt* statement, int column) {
    switch (ColumnType(statement, column)) {
    case ValueType::Integer:
        return QVariant(qint64(sqlite3_column_int64(statement, column)));
    case ValueType::Real:
        return QVariant(sqlite3_column_double(statement, column));
    case ValueType::Null:
        return QVariant();
    case ValueType::Text:
        break;
    }
    // The text is fetched before the byte count, so the count is that of the UTF-8 form just
    // produced.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
}

HRESULT ExecuteStatement(sqlite3* handle, const QString& sql, const Params& params) {
    Statement statement;
    HRESULT result = Prepare(handle, sql, statement.Out());
    if (Succeeded(result))
        result = Bind(handle, statement.Get(), params);
    if (Failed(result))
        return result;
    int rc = sqlite3_step(statement.Get());
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement.Get());
    return rc == SQLITE_DONE ? hr::Ok : FailWith(handle, rc, false, sql);
}

Statement::~Statement() {
    Reset();
}

// Clearing the pointer keeps a later Reset, the destructor or a reuse through Out from finalizing
// the same statement twice.
void Statement::Reset() {
    if (statement_) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

} // namespace quil::db
