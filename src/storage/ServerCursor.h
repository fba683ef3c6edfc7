#pragma once

#include "EngineConnection.h"

#include <deque>

struct pg_result;

namespace quil::db {

class ServerConnection;

// The rows of one statement as the server streams them, one result per row, so a long list
// is never held twice. When the session is needed for another command before the last row
// was read, the rest is buffered here first.
class ServerCursor : public Cursor {
public:
    ServerCursor(ServerConnection& connection, int parameterCount);
    ~ServerCursor() override;
    ServerCursor(const ServerCursor&) = delete;
    ServerCursor& operator=(const ServerCursor&) = delete;

    // Sends the statement; a user's condition runs read-only, under a timeout.
    HRESULT Open(const QString& translated, const Params& params, bool readOnly);
    // Reads every row still on the wire into the buffer and ends the stream.
    void BufferRest();
    // The session is going away: rows not yet read are dropped.
    void Detach();

    HRESULT MoveNext() override;
    int ParameterCount() const override { return parameterCount_; }
    int ColumnCount() const override;
    QString ColumnName(int column) const override;
    QString ColumnDeclaredType(int column) const override;
    QVariant Value(int column) const override;
    ValueType Type(int column) const override;
    qint64 Integer(int column) const override;
    double Real(int column) const override;
    QByteArrayView Utf8(int column) const override;

private:
    // The next result of the stream: a row, or nullptr at its end (failure set then).
    pg_result* NextFromWire(HRESULT& failure);
    void EndStream(bool cancel);
    bool HasValue(int column) const;

    ServerConnection* connection_;
    int parameterCount_;
    bool streaming_ = false;
    bool readOnlyTransaction_ = false;
    HRESULT streamFailure_ = hr::Ok;
    pg_result* shape_ = nullptr;   // the first result: the columns' names and types
    pg_result* current_ = nullptr; // the current row
    std::deque<pg_result*> buffered_;
    QString text_;
};

} // namespace quil::db
