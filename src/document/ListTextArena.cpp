/*
 * Appends byte runs to the last chunk while they fit, else opens a chunk twice the last capacity,
 * capped at 2 MB, or the run's size when larger: a 3 MB run gets a 3 MB chunk, the next one 2 MB.
 */
#include "ListTextArena.h"

#include <algorithm>

namespace quil {
namespace {

constexpr std::size_t kFirstChunk = std::size_t(64) << 10;
constexpr std::size_t kLargestChunk = std::size_t(2) << 20;

} // namespace

ListTextArena::Place ListTextArena::Store(QByteArrayView bytes) {
    const auto size = std::size_t(bytes.size());
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < size) {
        const std::size_t next =
            chunks_.empty() ? kFirstChunk : std::min(chunks_.back().capacity() * 2, kLargestChunk);
        chunks_.emplace_back().reserve(std::max(next, size));
    }
    Chunk& chunk = chunks_.back();
    // Reserve ensures the insert never reallocates, so earlier places stay valid.
    const Place place{quint32(chunks_.size() - 1), quint32(chunk.size())};
    chunk.insert(chunk.end(), bytes.begin(), bytes.end());
    return place;
}

std::size_t ListTextArena::ByteSize() const {
    std::size_t bytes = chunks_.capacity() * sizeof(Chunk);
    for (const Chunk& chunk : chunks_)
        bytes += chunk.capacity();
    return bytes;
}

} // namespace quil
