#pragma once

#include <cstdint>

namespace quil {

// An engine result code. A type of its own, so that it never mixes with numbers or with the
// boolean results of system calls, and so that a result nobody looks at draws a warning.
class [[nodiscard]] HRESULT {
public:
    constexpr HRESULT() = default;
    constexpr explicit HRESULT(std::int32_t code) : code_(code) {}
    constexpr std::int32_t Code() const { return code_; }
    friend constexpr bool operator==(HRESULT, HRESULT) = default;

private:
    std::int32_t code_ = 0;
};

namespace detail {
constexpr HRESULT Code(std::uint32_t bits) {
    return HRESULT(static_cast<std::int32_t>(bits));
}
} // namespace detail

// The result codes the program reacts to, as the database layer reports them.
namespace hr {
constexpr HRESULT Ok = detail::Code(0);
constexpr HRESULT False = detail::Code(1);
constexpr HRESULT EndOfRowset = detail::Code(0x00040EC6); // a success code
constexpr HRESULT Fail = detail::Code(0x80004005);
constexpr HRESULT CommandTextError = detail::Code(0x80040E14);
constexpr HRESULT RowChangedByOtherUser = detail::Code(0x80040E38);
constexpr HRESULT IntegrityViolation = detail::Code(0x80040E2F);
constexpr HRESULT DataSourceExists = detail::Code(0x80040E17);
} // namespace hr

// The private code for a file locked for maintenance; never produced by the engine.
constexpr HRESULT LockedResult = detail::Code(5);

constexpr bool Failed(HRESULT result) {
    return result.Code() < 0;
}
constexpr bool Succeeded(HRESULT result) {
    return result.Code() >= 0;
}

} // namespace quil
