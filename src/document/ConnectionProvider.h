#pragma once

namespace quil {

namespace db {
class Session;
}

// Hands out the document's open session, connecting first when needed. Dialogs that read or
// write the database receive it. The keep-open count holds off the automatic close; the use
// count marks work that is not the user's own (the background refresh).
class ConnectionProvider {
public:
    virtual ~ConnectionProvider() = default;
    virtual db::Session& GetConnection() = 0;

    int keepOpenCount = 0;
    int useCount = 0;
};

// Raises one of the provider's counters for the life of the guard.
class CounterGuard {
public:
    explicit CounterGuard(int& counter) : counter_(counter) { ++counter_; }
    ~CounterGuard() { --counter_; }
    CounterGuard(const CounterGuard&) = delete;
    CounterGuard& operator=(const CounterGuard&) = delete;

private:
    int& counter_;
};

} // namespace quil
