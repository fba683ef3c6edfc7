#pragma once

#include "DbSession.h"
#include "SystemSettings.h"
#include "base/Result.h"

#include <QString>

namespace quil {

enum class RetryMode { NoRetry = 0, BackgroundRetry = 1, InteractiveRetry = 2 };

// The one database object of a document: the file name, the open session, and what happens
// when the file cannot be reached (the retry dialog, or database_unavailable).
class DataConnection {
public:
    static constexpr int kMaxPathLength = 245;

    explicit DataConnection(const QString& path = QString());
    ~DataConnection() { CloseConnection(); }
    DataConnection(const DataConnection&) = delete;
    DataConnection& operator=(const DataConnection&) = delete;

    // A null path is allowed; a file path longer than 245 characters is refused. A server
    // address is kept as given, password included, for the connections still to come.
    void SetDatabaseFileName(const QString& path);
    const QString& DatabaseFileName() const { return path_; }

    db::Session& GetDataConnection(RetryMode mode);
    void CloseConnection();
    bool IsConnected() const { return connected_; }
    // Whether the next GetDataConnection must open a session: none is open, or the server
    // ended the one that was (asked of it after a while without use).
    bool NeedsReopen() { return !connected_ || !session_.StillAnswers(); }

    SystemSettings& Settings() { return systemSettings_; }
    const SystemSettings& Settings() const { return systemSettings_; }

private:
    SystemSettings systemSettings_;
    QString path_;
    db::Session session_;
    bool connected_ = false;
    int ownerFlashCount_ = 0;
};

} // namespace quil
