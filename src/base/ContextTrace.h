#pragma once

#include <QString>
#include <cstddef>
#include <exception>

namespace quil {

// The process-wide record of the operations an exception passed through on its way to a
// handler. Texts fill the store from the front, their offsets from the back; what does not
// fit is dropped, so recording never allocates and never fails while an exception is in flight.
class ContextTrace {
public:
    static constexpr std::size_t kSize = 8192;

    static ContextTrace& Instance();

    void Record(const char* text) noexcept;
    // The recorded texts, outermost operation first, each followed by "\n ".
    QString Take(bool emptyAfterwards);
    void Clear() noexcept;

private:
    char store_[kSize] = {};
    std::size_t textEnd_ = 0;         // first free byte for texts
    std::size_t offsetStart_ = kSize; // lowest byte used by offsets
};

void RecordContext(const char* text) noexcept;
QString TakeContextTrace(bool emptyAfterwards);

// Names the operation of the enclosing scope; the name is recorded only when an exception
// leaves the scope.
class ContextGuard {
public:
    explicit ContextGuard(const char* text) noexcept
        : text_(text), exceptionsAtEntry_(std::uncaught_exceptions()) {}
    ~ContextGuard() {
        if (std::uncaught_exceptions() > exceptionsAtEntry_)
            RecordContext(text_);
    }
    ContextGuard(const ContextGuard&) = delete;
    ContextGuard& operator=(const ContextGuard&) = delete;

private:
    const char* text_;
    int exceptionsAtEntry_;
};

} // namespace quil
