#pragma once

#include <cstdint>

namespace quil {

using HRESULT = std::int32_t;

// The result codes the program reacts to, as the database layer reports them.
namespace hr {
constexpr HRESULT Ok = 0;
constexpr HRESULT False = 1;
constexpr HRESULT EndOfRowset = 0x00040EC6; // a success code
constexpr HRESULT Fail = static_cast<HRESULT>(0x80004005);
constexpr HRESULT CommandTextError = static_cast<HRESULT>(0x80040E14);
constexpr HRESULT RowChangedByOtherUser = static_cast<HRESULT>(0x80040E38);
constexpr HRESULT IntegrityViolation = static_cast<HRESULT>(0x80040E2F);
constexpr HRESULT DataSourceExists = static_cast<HRESULT>(0x80040E17);
} // namespace hr

// The private code for a file locked for maintenance; never produced by the engine.
constexpr HRESULT LockedResult = 5;

constexpr bool Failed(HRESULT result) {
    return result < 0;
}
constexpr bool Succeeded(HRESULT result) {
    return result >= 0;
}

} // namespace quil
