#pragma once

#include <memory>

namespace quil {

namespace db {
class Session;
}

// Counts one holder for as long as it lives. A guard may outlive the owner of its count (a
// dialog still on the screen while the window behind it goes): releasing it then changes
// nothing that is gone. A moved-from guard holds nothing.
class ScopedCount {
public:
    ScopedCount() = default;
    explicit ScopedCount(std::shared_ptr<int> count) : count_(std::move(count)) {
        if (count_)
            ++*count_;
    }
    ~ScopedCount() {
        if (count_)
            --*count_;
    }
    ScopedCount(ScopedCount&& other) noexcept = default;
    ScopedCount& operator=(ScopedCount&&) = delete;
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    std::shared_ptr<int> count_;
};

// A count its owner raises only through the guards it hands out.
class HoldCount {
public:
    [[nodiscard]] ScopedCount Hold() const { return ScopedCount(count_); }
    int Count() const { return *count_; }
    bool IsHeld() const { return Count() > 0; }

private:
    std::shared_ptr<int> count_ = std::make_shared<int>(0);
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
