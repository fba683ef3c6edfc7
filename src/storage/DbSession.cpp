/*
 * Fronts one connection, chosen anew by each Open: a server connection for a server address, an
 * SQLite file otherwise. Without a connection, the calls that return a result fail with "the
 * database is not open", the counters and checks answer 0 or false, and Abort and Interrupt do
 * nothing.
 */
#include "DbSession.h"

#include "DbErrors.h"
#include "ServerConnection.h"
#include "SqliteConnection.h"

#include "base/DatabaseAddress.h"
#include "base/ErrorRecord.h"

namespace quil::db {

HRESULT Session::Open(const QString& address) {
    Close();
    // Cleared so that the error record left after this call belongs to this open.
    ClearLastErrorRecord();
    HRESULT result = hr::Ok;
    if (IsServerAddress(address)) {
        auto server = std::make_unique<ServerConnection>();
        result = server->Open(address);
        // Only exactly hr::Ok keeps the connection; with any other result it is destroyed here and
        // the session stays closed.
        if (result == hr::Ok)
            connection_ = std::move(server);
    } else {
        auto file = std::make_unique<SqliteConnection>();
        result = file->Open(address);
        if (result == hr::Ok)
            connection_ = std::move(file);
    }
    // On failure, path_ keeps the address of the last session that opened.
    if (connection_)
        path_ = address;
    return result;
}

void Session::Close() {
    connection_.reset();
}

bool Session::IsBroken() const {
    const auto* server = dynamic_cast<const ServerConnection*>(connection_.get());
    return server && server->IsBroken();
}

bool Session::StillAnswers() {
    auto* server = dynamic_cast<ServerConnection*>(connection_.get());
    // A file connection counts as answering for as long as it is open; only a server is asked.
    return connection_ && (!server || server->StillAnswers());
}

HRESULT Session::Execute(const QString& sql, const Params& params) {
    if (!connection_)
        return FailWithText(hr::Fail, QStringLiteral("the database is not open"));
    return connection_->Execute(sql, params);
}

int Session::ChangedRows() const {
    return connection_ ? connection_->ChangedRows() : 0;
}

HRESULT Session::LastInsertId(qint32& id) const {
    if (!connection_)
        return FailWithText(hr::Fail, QStringLiteral("the database is not open"));
    return connection_->LastInsertId(id);
}

HRESULT Session::BeginTransaction() {
    if (!connection_)
        return FailWithText(hr::Fail, QStringLiteral("the database is not open"));
    return connection_->BeginTransaction();
}

HRESULT Session::Commit() {
    if (!connection_)
        return FailWithText(hr::Fail, QStringLiteral("the database is not open"));
    return connection_->Commit();
}

void Session::Abort() {
    if (connection_)
        connection_->Abort();
}

void Session::Interrupt() {
    if (connection_)
        connection_->Interrupt();
}

bool Session::InTransaction() const {
    return connection_ && connection_->InTransaction();
}

} // namespace quil::db
