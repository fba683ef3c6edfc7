#pragma once

namespace quil {

namespace db {
class Session;
}

// Counts one holder for as long as it lives. The count belongs to its owner; others raise it
// only through the guards the owner hands out.
class ScopedCount {
public:
    explicit ScopedCount(int& count) : count_(count) { ++count_; }
    ~ScopedCount() { --count_; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    int& count_;
};

// Hands out the document's open session, connecting first when needed. Dialogs that read or
// write the database receive it; while one is open it holds the connection open, so that the
// automatic close never pulls the database away under a question.
class ConnectionProvider {
public:
    virtual ~ConnectionProvider() = default;
    virtual db::Session& GetConnection() = 0;
    [[nodiscard]] virtual ScopedCount KeepOpen() = 0;
};

} // namespace quil
