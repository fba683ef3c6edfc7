/*
 * Keeps the operation texts recorded during unwinding in one fixed 8192-byte process-wide buffer.
 * Texts grow upward from byte 0 and 32-bit offsets grow downward from the end, and Record drops a
 * text once the two regions would meet. Take reads the offsets from the lowest one up. Clear
 * resets both ends.
 */
#include "base/ContextTrace.h"

#include <cstdint>
#include <cstring>

namespace quil {

ContextTrace& ContextTrace::Instance() {
    static ContextTrace trace;
    return trace;
}

void ContextTrace::Record(const char* text) noexcept {
    const std::size_t length = std::strlen(text) + 1;
    const std::size_t needed = length + sizeof(std::uint32_t);
    // The first test keeps the subtraction from wrapping. For example, on an empty store "abc"
    // needs 4 + 4 = 8 bytes: its offset 0 goes to bytes 8188..8191 and its text, with its NUL, to
    // bytes 0..3.
    if (offsetStart_ < textEnd_ || offsetStart_ - textEnd_ < needed)
        return;
    const auto offset = static_cast<std::uint32_t>(textEnd_);
    offsetStart_ -= sizeof offset;
    std::memcpy(store_ + offsetStart_, &offset, sizeof offset);
    std::memcpy(store_ + textEnd_, text, length);
    textEnd_ += length;
}

QString ContextTrace::Take(bool emptyAfterwards) {
    QString result;
    // The most recent offset lies lowest, and the most recently recorded text belongs to the
    // outermost operation.
    for (std::size_t at = offsetStart_; at + sizeof(std::uint32_t) <= kSize;
         at += sizeof(std::uint32_t)) {
        std::uint32_t offset = 0;
        std::memcpy(&offset, store_ + at, sizeof offset);
        // Each text was stored with its terminating NUL, so reading from its offset stops at its
        // end.
        result += QString::fromUtf8(store_ + offset);
        result += QStringLiteral("\n ");
    }
    if (emptyAfterwards)
        Clear();
    return result;
}

void ContextTrace::Clear() noexcept {
    textEnd_ = 0;
    offsetStart_ = kSize;
}

void RecordContext(const char* text) noexcept {
    ContextTrace::Instance().Record(text);
}

QString TakeContextTrace(bool emptyAfterwards) {
    return ContextTrace::Instance().Take(emptyAfterwards);
}

} // namespace quil
