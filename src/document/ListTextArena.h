#pragma once

#include "HugePageAllocator.h"

#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

namespace quil {

// The texts of the list's rows: bytes stored one after the other in a few large chunks, each
// stored run found again by its chunk and offset, valid until Clear. A chunk is never moved
// or grown, so nothing is copied twice; chunks grow from 64 KB to 2 MB as the list does, and a
// run larger than that gets a chunk of its own.
class ListTextArena {
public:
    struct Place {
        quint32 chunk = 0;
        quint32 offset = 0;
    };
    Place Store(QByteArrayView bytes);
    const char* At(Place place) const { return chunks_[place.chunk].data() + place.offset; }
    void Clear() { chunks_.clear(); }
    std::size_t ByteSize() const;

private:
    using Chunk = std::vector<char, HugePageAllocator<char>>;
    std::vector<Chunk> chunks_;
};

} // namespace quil
