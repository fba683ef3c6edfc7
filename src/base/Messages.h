#pragma once

#include "base/CommandIds.h"
#include "base/MessageIds.h"

#include <QByteArray>
#include <QString>

namespace quil {

// Numbered texts of the program (messages, hints, captions). An unknown number yields an
// empty text, which is never shown silently: callers of known numbers only.
QString MessageText(MessageId id);

// The command table holds plain numbers.
struct CommandText {
    int id;
    const char* menuText;
    const char* statusText;
};
const CommandText* FindCommandText(CommandId id);

namespace detail {
template <typename T> const T& PrintfArg(const T& value) {
    return value;
}
inline const char* PrintfArg(const QByteArray& utf8) {
    return utf8.constData();
}
template <typename T> const T& Utf8(const T& value) {
    return value;
}
inline QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}
} // namespace detail

// printf-style formatting of a program text; QString arguments stand for %s, and for the
// wide %ls of the texts that name paths.
template <typename... Args> QString FormatText(const QString& format, const Args&... args) {
    QByteArray utf8Format = format.toUtf8();
    utf8Format.replace("%ls", "%s");
    if constexpr (sizeof...(Args) == 0)
        return format;
    else
        return QString::asprintf(utf8Format.constData(), detail::PrintfArg(detail::Utf8(args))...);
}

template <typename... Args> QString FormatMessage(MessageId id, const Args&... args) {
    return FormatText(MessageText(id), args...);
}

} // namespace quil
