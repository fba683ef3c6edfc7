/*
 * Implements ServerCursor, which reads a query's rows from libpq in single-row mode. Open can
 * first start a read-only transaction with a statement timeout, then sends the query, registers
 * itself as the connection's streaming cursor and keeps the first result as shape_. That result
 * supplies the column descriptions. MoveNext takes rows from buffered_ first, which BufferRest
 * fills when the connection needs the wire, and then from the wire. EndStream drains what is left,
 * ends the read-only transaction and unregisters. shape_ may also be the first buffered or current
 * row, so every PQclear skips it and the destructor frees it once.
 */
#include "ServerCursor.h"

#include "DbErrors.h"
#include "ServerConnection.h"
#include "ServerSupport.h"

#include <charconv>
#include <libpq-fe.h>

namespace quil::db {
namespace {

// Type numbers of the server's built-in types.
constexpr Oid kBool = 16;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

// A truth value reads as the integer 1 or 0.
ValueType TypeOf(Oid type) {
    // Any other type, character or date types among them, is read as text.
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kBool:
        return ValueType::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return ValueType::Real;
    default:
        return ValueType::Text;
    }
}

// The server's text for a number, read without the general conversions of QByteArrayView,
// which took more than half the time of reading a list row. A text std::from_chars does not
// take whole (a sign "+", spaces) goes the general way.
qint64 ParseInteger(const char* text, int length) {
    // "42" is taken by from_chars. "+5" is not, and falls back to toLongLong, which gives 5; a
    // value out of range falls back too and gives 0.
    long long value = 0;
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (error == std::errc() && end == text + length)
        return value;
    return QByteArrayView(text, length).toLongLong();
}

double ParseReal(const char* text, int length) {
    double value = 0;
    // "1e3" gives 1000 on the fast path.
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (error == std::errc() && end == text + length)
        return value;
    return QByteArrayView(text, length).toDouble();
}

} // namespace

ServerCursor::ServerCursor(ServerConnection& connection, int parameterCount)
    : connection_(&connection), parameterCount_(parameterCount) {}

ServerCursor::~ServerCursor() {
    // A user's condition may still be producing rows: stop it. Our own statements end soon.
    if (streaming_)
        EndStream(readOnlyTransaction_);
    // buffered_ can still hold shape_ when it was the first row and no row was read yet.
    for (PGresult* row : buffered_)
        if (row != shape_)
            PQclear(row);
    if (current_ != shape_)
        PQclear(current_);
    PQclear(shape_);
}

HRESULT ServerCursor::Open(const QString& translated, const Params& params, bool readOnly) {
    PGconn* handle = connection_->Handle();
    text_ = translated;
    if (readOnly) {
        // The read-only transaction needs a BEGIN of its own, and its closing ROLLBACK would end
        // the caller's work.
        if (connection_->InTransaction())
            return FailWithText(hr::CommandTextError,
                                QStringLiteral("a condition cannot be run inside a transaction"));
        // SET LOCAL lasts only until this transaction ends; the server reads a unitless count as
        // milliseconds.
        const QByteArray limit = "SET LOCAL statement_timeout = " +
                                 QByteArray::number(qint64(ConditionTimeout().count()));
        HRESULT begun = ExecuteSimple(handle, "BEGIN READ ONLY");
        if (Succeeded(begun))
            begun = ExecuteSimple(handle, limit.constData());
        if (Failed(begun)) {
            // readOnlyTransaction_ is not yet set, so this ROLLBACK is the only thing that ends a
            // half-begun transaction.
            static_cast<void>(ExecuteSimple(handle, "ROLLBACK"));
            return begun;
        }
        readOnlyTransaction_ = true;
    }
    const ServerParams values(params);
    const QByteArray utf8 = translated.toUtf8();
    // Single-row mode must be chosen right after sending, before the first PQgetResult.
    if (!PQsendQueryParams(handle, utf8.constData(), values.Count(), nullptr, values.Values(),
                           nullptr, nullptr, 0) ||
        !PQsetSingleRowMode(handle)) {
        const HRESULT failure = FailWithServer(handle, nullptr, readOnly, translated);
        // streaming_ is still false here, so this only rolls back the read-only transaction, if
        // any.
        EndStream(true);
        return failure;
    }
    streaming_ = true;
    connection_->SetStreaming(this);
    // The first result carries the columns, also when there is no row.
    HRESULT failure = hr::Ok;
    // This is the first row, or the final result when the query returns no rows. It is null after
    // a failure, and ColumnCount is then 0.
    shape_ = NextFromWire(failure);
    if (Failed(failure))
        return failure;
    // A first row is also queued, so MoveNext returns it; the shared pointer is why clears skip
    // shape_.
    if (shape_ && PQresultStatus(shape_) == PGRES_SINGLE_TUPLE)
        buffered_.push_back(shape_);
    return hr::Ok;
}

PGresult* ServerCursor::NextFromWire(HRESULT& failure) {
    PGconn* handle = connection_->Handle();
    PGresult* result = PQgetResult(handle);
    // PQresultStatus of a null result is PGRES_FATAL_ERROR, so a missing result counts as a
    // failure.
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_SINGLE_TUPLE)
        return result;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        EndStream(false);
        return result; // the end of the rows, with their description
    }
    // Kept in streamFailure_ so MoveNext keeps returning it after the stream has ended.
    failure = streamFailure_ = FailWithServer(handle, result, readOnlyTransaction_, text_);
    PQclear(result);
    EndStream(false);
    return nullptr;
}

void ServerCursor::EndStream(bool cancel) {
    PGconn* handle = connection_ ? connection_->Handle() : nullptr;
    if (handle && streaming_) {
        if (cancel) {
            // A fresh cancel object is made and freed here, separate from the connection's.
            if (PGcancel* request = PQgetCancel(handle)) {
                char ignored[256];
                PQcancel(request, ignored, int(sizeof ignored));
                PQfreeCancel(request);
            }
        }
        // libpq needs every result read until null before the connection takes another command.
        while (PGresult* rest = PQgetResult(handle))
            PQclear(rest);
    }
    // Only a cursor that was streaming unregisters itself.
    if (streaming_ && connection_)
        connection_->SetStreaming(nullptr);
    streaming_ = false;
    if (handle && readOnlyTransaction_) {
        // Nothing was written: ending either way is the same.
        static_cast<void>(ExecuteSimple(handle, "ROLLBACK"));
    }
    readOnlyTransaction_ = false;
}

void ServerCursor::BufferRest() {
    HRESULT failure = hr::Ok;
    while (streaming_) {
        // Each call reads one result, and NextFromWire clears streaming_ at the final result or a
        // failure, which ends the loop.
        PGresult* row = NextFromWire(failure);
        if (row && PQresultStatus(row) == PGRES_SINGLE_TUPLE)
            buffered_.push_back(row);
        else if (row != shape_)
            PQclear(row);
    }
}

void ServerCursor::Detach() {
    // Rows still on the wire are lost with the session: reading on says so, not "the end".
    if (streaming_)
        streamFailure_ = FailWithText(hr::Fail, QStringLiteral("the connection to the database "
                                                               "was closed before every row "
                                                               "was read"));
    EndStream(true);
    // With connection_ null, later calls never reach the freed handle; MoveNext serves the
    // buffered rows, then streamFailure_.
    connection_ = nullptr;
}

HRESULT ServerCursor::MoveNext() {
    // Freeing the previous row also invalidates any view Utf8 returned for it.
    if (current_ != shape_)
        PQclear(current_);
    current_ = nullptr;
    if (!buffered_.empty()) {
        current_ = buffered_.front();
        buffered_.pop_front();
        return hr::Ok;
    }
    // With the stream ended and the buffer empty, a recorded failure wins over EndOfRowset.
    if (!streaming_)
        return Failed(streamFailure_) ? streamFailure_ : hr::EndOfRowset;
    HRESULT failure = hr::Ok;
    PGresult* next = NextFromWire(failure);
    if (!next)
        return failure;
    // The final result is freed unless it is shape_.
    if (PQresultStatus(next) != PGRES_SINGLE_TUPLE) {
        if (next != shape_)
            PQclear(next);
        return hr::EndOfRowset;
    }
    current_ = next;
    return hr::Ok;
}

int ServerCursor::ColumnCount() const {
    return shape_ ? PQnfields(shape_) : 0;
}

QString ServerCursor::ColumnName(int column) const {
    return shape_ ? QString::fromUtf8(PQfname(shape_, column)) : QString();
}

QString ServerCursor::ColumnDeclaredType(int column) const {
    // Every other column reports an empty declared type.
    if (!shape_)
        return QString();
    // The server schema stores only dates in double precision, as automation dates.
    return PQftype(shape_, column) == kFloat8 ? QStringLiteral("datetime") : QString();
}

bool ServerCursor::HasValue(int column) const {
    // Row 0 is always used, since each single-row result holds one row; before the first MoveNext
    // there is no row and so no value.
    return current_ && column >= 0 && column < PQnfields(current_) &&
           !PQgetisnull(current_, 0, column);
}

ValueType ServerCursor::Type(int column) const {
    return HasValue(column) ? TypeOf(PQftype(current_, column)) : ValueType::Null;
}

QVariant ServerCursor::Value(int column) const {
    switch (Type(column)) {
    case ValueType::Null:
        return QVariant();
    case ValueType::Integer:
        return QVariant(Integer(column));
    case ValueType::Real:
        return QVariant(Real(column));
    case ValueType::Text:
        break;
    }
    const QByteArrayView text = Utf8(column);
    return QVariant(QString::fromUtf8(text.data(), text.size()));
}

qint64 ServerCursor::Integer(int column) const {
    if (!HasValue(column))
        return 0;
    const char* text = PQgetvalue(current_, 0, column);
    if (PQftype(current_, column) == kBool)
        return text[0] == 't' ? 1 : 0;
    return ParseInteger(text, PQgetlength(current_, 0, column));
}

double ServerCursor::Real(int column) const {
    if (!HasValue(column))
        return 0.0;
    return ParseReal(PQgetvalue(current_, 0, column), PQgetlength(current_, 0, column));
}

QByteArrayView ServerCursor::Utf8(int column) const {
    if (!HasValue(column))
        return QByteArrayView();
    // The view points into libpq's memory and lasts only until the row changes or the cursor is
    // destroyed.
    return QByteArrayView(PQgetvalue(current_, 0, column), PQgetlength(current_, 0, column));
}

} // namespace quil::db
