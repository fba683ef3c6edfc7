#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: the input read as the program reads a text, and a property that
// must hold for every input.
namespace quil::fuzz {

// The bytes as UTF-8, the way texts come from the database and the settings; an invalid
// sequence becomes a replacement character, as it does there.
inline QString Text(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Ends the run like a crash, so that libFuzzer keeps the input that broke the property.
inline void Require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace quil::fuzz
