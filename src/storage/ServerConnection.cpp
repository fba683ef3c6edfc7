/*
 * Implements ServerConnection on libpq. Open connects, asking for a password once if the server
 * wants one, then prepares the session and takes the shared advisory presence lock unless this
 * process maintains that address. Before each command a cursor still streaming rows buffers the
 * rest, since the connection carries one command at a time. Execute translates file-engine SQL and
 * appends RETURNING with the table's one-column key to INSERTs, so LastInsertId can read the new
 * key. Close gives up the advisory locks, frees the cancel object and resets the cached keys and
 * transaction state.
 */
#include "ServerConnection.h"

#include "DbErrors.h"
#include "ServerCondition.h"
#include "ServerCursor.h"
#include "ServerDialect.h"
#include "ServerSupport.h"
#include "base/DatabaseAddress.h"
#include "base/ErrorRecord.h"
#include "base/SystemInfo.h"
#include "base/UserPrompt.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <libpq-fe.h>
#include <utility>

namespace quil::db {
namespace {

// One value is shared by every connection in the process, 5 s unless SetIdleBeforeProbe swaps it.
std::chrono::milliseconds& IdleBeforeProbeValue() {
    static std::chrono::milliseconds idle{5000};
    return idle;
}

// Installed as the notice processor, so server notices and warnings are dropped rather than
// printed by libpq's default handler.
void IgnoreNotice(void*, const char*) {}

// Addresses are matched as exact strings.
QSet<QString>& Maintained() {
    static QSet<QString> addresses;
    return addresses;
}

// The name the server shows for this session, so maintenance can say who is connected.
QByteArray ApplicationName() {
    // Cut to 63 bytes, the longest application_name the server keeps.
    return (QStringLiteral("Quillon ") + CurrentUserName() + QLatin1Char('@') + ComputerName())
        .toUtf8()
        .left(63);
}

// The table an INSERT of ours writes to, so its new row's key can be returned.
QString InsertTarget(const QString& translated) {
    // Captures a plain or double-quoted identifier after INSERT INTO, in any case: 'INSERT INTO
    // "Orders" (a) VALUES ($1)' gives Orders.
    static const QRegularExpression insert(
        QStringLiteral("^\\s*INSERT\\s+INTO\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = insert.match(translated);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

ServerConnection::~ServerConnection() {
    Close();
}

void ServerConnection::SetMaintainedHere(const QString& address, bool maintained) {
    if (maintained)
        Maintained().insert(address);
    else
        Maintained().remove(address);
}

bool ServerConnection::MaintainedHere(const QString& address) {
    return Maintained().contains(address);
}

// It takes no parameters.
HRESULT ServerConnection::ExecuteScript(const QByteArray& script) {
    FinishStreaming();
    return ExecuteSimple(handle_, script.constData());
}

HRESULT ServerConnection::Open(const QString& address, Presence presence) {
    Close();
    // libpq knows the scheme in lower case only.
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    const QByteArray dbname = (address.left(schemeEnd).toLower() + address.mid(schemeEnd)).toUtf8();
    const QByteArray application = ApplicationName();
    // Our defaults come before the address, which may override them; the encoding after it.
    // A password asked for goes to libpq for this connection only and is forgotten here.
    const auto connect = [&](const QByteArray& password) {
        const char* keywords[] = {"connect_timeout", "dbname",   "application_name",
                                  "client_encoding", "password", nullptr};
        // A null password value makes libpq ignore that keyword, so the first attempt uses
        // whatever libpq finds on its own.
        const char* values[] = {"10",
                                dbname.constData(),
                                application.constData(),
                                "UTF8",
                                password.isNull() ? nullptr : password.constData(),
                                nullptr};
        handle_ = PQconnectdbParams(keywords, values, 1);
    };
    connect(QByteArray());
    // The password is asked for at most once. If the prompt is cancelled, the failed handle from
    // the first attempt falls through to the error branch below.
    if (PQstatus(handle_) != CONNECTION_OK && PQconnectionNeedsPassword(handle_)) {
        const QString user = QString::fromUtf8(PQuser(handle_));
        const std::optional<QString> password = Prompt().AskPassword(DisplayAddress(address), user);
        if (password) {
            PQfinish(handle_);
            QByteArray secret = password->toUtf8();
            connect(secret);
            // The byte copy is zeroed once libpq has used it.
            secret.fill('\0');
        }
    }
    if (PQstatus(handle_) != CONNECTION_OK) {
        // The message is read before Close frees the handle that owns it.
        const QString reason = QString::fromUtf8(PQerrorMessage(handle_)).trimmed();
        Close();
        return FailWithText(hr::Fail, QStringLiteral("The database server refused the connection "
                                                     "or cannot be reached: ") +
                                          reason);
    }
    PQsetNoticeProcessor(handle_, IgnoreNotice, nullptr);
    if (const HRESULT prepared = PrepareSession(); Failed(prepared)) {
        Close();
        return prepared;
    }
    // Interrupt relies on this object and does nothing while it is null.
    cancel_ = PQgetCancel(handle_);
    // Maintenance in this process holds the exclusive lock on another session, so a shared request
    // here would be refused. The lock query returns a truth value, which Integer reads as 1 or 0,
    // and 0 gives LockedResult.
    if (presence == Presence::Shared && !MaintainedHere(address)) {
        qint64 held = 0;
        std::unique_ptr<Cursor> lock;
        HRESULT result = OpenCursor(QStringLiteral("SELECT pg_try_advisory_lock_shared(?)"),
                                    {kLockKey}, false, lock);
        if (Succeeded(result))
            result = lock->MoveNext();
        if (result == hr::Ok)
            held = lock->Integer(0);
        // The cursor is released while the handle is still open, so its stream ends on a live
        // connection.
        lock.reset();
        if (Failed(result)) {
            Close();
            return result;
        }
        if (!held) {
            Close();
            return LockedResult;
        }
    }
    return hr::Ok;
}

HRESULT ServerConnection::PrepareSession() {
    // The translation of statement texts reads backslashes in literals as plain characters.
    const char* conforming = PQparameterStatus(handle_, "standard_conforming_strings");
    // When the server did not report the setting, it is set anyway.
    if (!conforming || qstrcmp(conforming, "on") != 0) {
        if (const HRESULT set = ExecuteSimple(handle_, "SET standard_conforming_strings = on");
            Failed(set))
            return set;
    }
    // Dates are local automation dates: "now" on the server must be the workstation's.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        // Sent as a parameter, so the zone name needs no quoting in the statement text.
        std::unique_ptr<Cursor> set;
        if (Failed(OpenCursor(QStringLiteral("SELECT set_config('TimeZone', ?, false)"),
                              {QString::fromUtf8(zone)}, false, set)))
            ClearLastErrorRecord(); // a zone the server does not know: it keeps its own
    }
    return hr::Ok;
}

void ServerConnection::Close() {
    // The streaming cursor is detached first, so it stops using the handle before the handle is
    // freed.
    if (streaming_)
        streaming_->Detach();
    streaming_ = nullptr;
    if (handle_) {
        // The server gives a closed session's locks up only once its process has ended; given
        // up here, maintenance that starts right after this close finds nobody connected.
        if (PQstatus(handle_) == CONNECTION_OK)
            PQclear(PQexec(handle_, "SELECT pg_advisory_unlock_all()"));
        PQfinish(handle_);
        handle_ = nullptr;
    }
    if (cancel_) {
        PQfreeCancel(cancel_);
        cancel_ = nullptr;
    }
    // Cleared so that a later Open, possibly to another database, reads the row keys again.
    rowKeys_.clear();
    inTransaction_ = false;
}

void ServerConnection::Interrupt() {
    // The server ignores a cancel request that finds its session idle.
    char ignored[256];
    if (cancel_)
        static_cast<void>(PQcancel(cancel_, ignored, int(sizeof ignored)));
}

bool ServerConnection::IsBroken() const {
    // A connection never opened, or already closed, also counts as broken.
    return !handle_ || PQstatus(handle_) == CONNECTION_BAD;
}

std::chrono::milliseconds ServerConnection::SetIdleBeforeProbe(std::chrono::milliseconds idle) {
    return std::exchange(IdleBeforeProbeValue(), idle);
}

bool ServerConnection::StillAnswers() {
    if (IsBroken())
        return false;
    // A timer never started counts as idle, so the first check on a fresh session probes.
    if (streaming_ || inTransaction_ ||
        (lastUsed_.isValid() && !lastUsed_.hasExpired(IdleBeforeProbeValue().count())))
        return true;
    // The empty statement is one round trip; a dead connection shows up as CONNECTION_BAD
    // afterwards.
    PGresult* result = PQexec(handle_, "");
    PQclear(result);
    lastUsed_.start();
    return !IsBroken();
}

const EngineTraits& ServerConnection::Traits() const {
    // IS NOT DISTINCT FROM compares two NULLs as equal.
    static const EngineTraits traits{true, QStringLiteral("IS NOT DISTINCT FROM")};
    return traits;
}

void ServerConnection::FinishStreaming() {
    if (streaming_)
        streaming_->BufferRest();
}

HRESULT ServerConnection::Execute(const QString& sql, const Params& params) {
    if (const HRESULT refused = RefuseNulCharacters(sql, params); Failed(refused))
        return refused;
    FinishStreaming();
    QString translated = TranslateForServer(sql);
    const QString target = InsertTarget(translated);
    QString key;
    // An INSERT that already has RETURNING is left as it is.
    if (!target.isEmpty() &&
        !translated.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive)) {
        if (const HRESULT found = RowKey(target, key); Failed(found))
            return found;
        // "INSERT INTO t (a) VALUES ($1);" becomes "INSERT INTO t (a) VALUES ($1) RETURNING id"
        // when the key column is id.
        while (translated.endsWith(QLatin1Char(';')) || translated.endsWith(QLatin1Char(' ')))
            translated.chop(1);
        translated += QStringLiteral(" RETURNING ") + key;
    }
    return ExecuteTranslated(translated, params);
}

HRESULT ServerConnection::ExecuteTranslated(const QString& translated, const Params& params) {
    lastUsed_.start();
    const ServerParams values(params);
    const QByteArray utf8 = translated.toUtf8();
    // No parameter types are given, so the server infers them; values and results travel as text.
    PGresult* result = PQexecParams(handle_, utf8.constData(), values.Count(), nullptr,
                                    values.Values(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    HRESULT outcome = hr::Ok;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        // PQcmdTuples gives an empty string for commands that report no count, which reads as 0.
        changedRows_ = QByteArrayView(PQcmdTuples(result)).toInt();
        // Only a statement that returns rows replaces the last insert id; the first column of the
        // last row is taken.
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0 && PQnfields(result) > 0)
            lastInsertId_ =
                QByteArrayView(PQgetvalue(result, PQntuples(result) - 1, 0)).toLongLong();
    } else {
        outcome = FailWithServer(handle_, result, false, translated);
    }
    PQclear(result);
    return outcome;
}

HRESULT ServerConnection::LastInsertId(qint32& id) const {
    id = static_cast<qint32>(lastInsertId_);
    return hr::Ok;
}

HRESULT ServerConnection::BeginTransaction() {
    FinishStreaming();
    const HRESULT result = ExecuteSimple(handle_, "BEGIN");
    // The flag is set only when BEGIN succeeded.
    inTransaction_ = Succeeded(result);
    return result;
}

HRESULT ServerConnection::Commit() {
    FinishStreaming();
    // The flag is cleared whatever COMMIT returns.
    inTransaction_ = false;
    return ExecuteSimple(handle_, "COMMIT");
}

void ServerConnection::Abort() {
    FinishStreaming();
    // No ROLLBACK is sent without a transaction of ours; its outcome is ignored.
    if (InTransaction())
        static_cast<void>(ExecuteSimple(handle_, "ROLLBACK"));
    inTransaction_ = false;
}

bool ServerConnection::InTransaction() const {
    // A read-only stream runs in a transaction of its own, which is not the caller's.
    return handle_ && inTransaction_;
}

HRESULT ServerConnection::OpenCursor(const QString& sql, const Params& params, bool readOnly,
                                     std::unique_ptr<Cursor>& cursor) {
    if (const HRESULT refused = RefuseNulCharacters(sql, params); Failed(refused))
        return refused;
    FinishStreaming();
    lastUsed_.start();
    auto opened = std::make_unique<ServerCursor>(*this, int(params.size()));
    const HRESULT result = opened->Open(TranslateForServer(sql), params, readOnly);
    // On failure the new cursor is destroyed here and the caller's pointer is left untouched.
    if (Succeeded(result))
        cursor = std::move(opened);
    return result;
}

HRESULT ServerConnection::CheckCondition(const UserCondition& condition) {
    return CheckServerCondition(condition.text);
}

HRESULT ServerConnection::RowKey(const QString& table, QString& column) {
    const QString name = table.toLower();
    // The cache is keyed by the lower-cased name, so "Orders" and "orders" share one lookup.
    if (const auto known = rowKeys_.constFind(name); known != rowKeys_.constEnd()) {
        column = *known;
        return hr::Ok;
    }
    FinishStreaming();
    // Every table of the server schema has a primary key of one column.
    std::unique_ptr<Cursor> key;
    // to_regclass gives NULL for an unknown table, so the query then returns no row and leads to
    // the error below. A key of several columns also returns no row.
    HRESULT result = OpenCursor(
        QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a "
                       "ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
                       "WHERE i.indrelid = to_regclass(?) AND i.indisprimary AND i.indnatts = 1"),
        {name}, false, key);
    if (Succeeded(result))
        result = key->MoveNext();
    if (result == hr::EndOfRowset)
        return FailWithText(hr::Fail,
                            QStringLiteral("the table has no key of one column: ") + table);
    if (Failed(result))
        return result;
    column = key->Value(0).toString();
    rowKeys_.insert(name, column);
    return hr::Ok;
}

} // namespace quil::db
