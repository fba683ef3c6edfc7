#pragma once

#include <QByteArray>
#include <QRect>
#include <cstdint>

namespace quil {

// The main window's placement as the settings keep it: a 44-byte record of eleven
// little-endian 32-bit fields (length, flags, show command, minimised x/y, maximised x/y,
// normal rectangle left/top/right/bottom).
struct WindowPlacement {
    static constexpr int kSize = 44;
    enum ShowCommand : std::int32_t { Hide = 0, Normal = 1, Minimized = 2, Maximized = 3 };

    std::int32_t length = 0;
    std::int32_t flags = 0;
    std::int32_t showCommand = 0;
    std::int32_t minX = 0, minY = 0;
    std::int32_t maxX = 0, maxY = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;

    QByteArray ToBytes() const;
    // The bytes must be exactly kSize long.
    static WindowPlacement FromBytes(const QByteArray& bytes);

    QRect NormalRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    void SetNormalRect(const QRect& rect);
    // Takes the window's state and its normal rectangle, as the window is closed; the other
    // fields stay as they were read.
    void Capture(ShowCommand show, const QRect& normalRect);
};

} // namespace quil
