#pragma once

#include "base/HResult.h"
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for the Qt values these tests compare. Byte arrays are whole
// database files at times, so only their size and first bytes are shown.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *out << (i ? ",\n  " : "");
        PrintTo(texts[i], out);
    }
    *out << '}';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << bytes.size() << " bytes \"" << bytes.left(64).toStdString()
         << (bytes.size() > 64 ? "\"..." : "\"");
}

namespace quil {
inline std::ostream& operator<<(std::ostream& out, HRESULT result) {
    return out << "0x" << std::hex << static_cast<std::uint32_t>(result.Code()) << std::dec;
}
} // namespace quil
