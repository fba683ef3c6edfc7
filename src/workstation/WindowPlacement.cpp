/*
 * Converts the window placement to and from its 44-byte record: FieldsOf gives the eleven fields
 * in record order, so writing and reading walk the same layout four bytes apart.
 */
#include "WindowPlacement.h"

#include <QtEndian>
#include <array>

namespace quil {
namespace {

std::array<std::int32_t*, 11> FieldsOf(WindowPlacement& p) {
    return {&p.length, &p.flags, &p.showCommand, &p.minX,  &p.minY,  &p.maxX,
            &p.maxY,   &p.left,  &p.top,         &p.right, &p.bottom};
}

} // namespace

QByteArray WindowPlacement::ToBytes() const {
    QByteArray bytes(kSize, '\0');
    // FieldsOf needs non-const fields, so the bytes are written from a copy of this const object.
    WindowPlacement copy = *this;
    int offset = 0;
    for (std::int32_t* field : FieldsOf(copy)) {
        qToLittleEndian(*field, bytes.data() + offset);
        offset += 4;
    }
    return bytes;
}

WindowPlacement WindowPlacement::FromBytes(const QByteArray& bytes) {
    WindowPlacement placement;
    int offset = 0;
    for (std::int32_t* field : FieldsOf(placement)) {
        *field = qFromLittleEndian<std::int32_t>(bytes.constData() + offset);
        offset += 4;
    }
    return placement;
}

void WindowPlacement::SetNormalRect(const QRect& rect) {
    left = rect.left();
    top = rect.top();
    // The record keeps right and bottom one past the last pixel: QRect(10, 20, 100, 50) has
    // right() 109, which is stored as 110.
    right = rect.right() + 1;
    bottom = rect.bottom() + 1;
}

void WindowPlacement::Capture(ShowCommand show, const QRect& normalRect) {
    length = kSize;
    showCommand = show;
    SetNormalRect(normalRect);
}

} // namespace quil
