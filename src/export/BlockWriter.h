#pragma once

#include <QByteArray>

class QIODevice;
class QFileDevice;

namespace quil {

// Collects the bytes of an export and writes them to the device in large blocks, so that a
// long list costs a few writes, not one per line. Remembers whether any write failed.
class BlockWriter {
public:
    explicit BlockWriter(QIODevice& device);

    // Where the bytes are appended.
    QByteArray& Bytes() { return bytes_; }
    // Writes the collected bytes once they fill a block.
    void WriteFullBlock() {
        if (bytes_.size() >= kBlockSize)
            WriteCollected();
    }
    // Writes everything collected and then the device's own buffer.
    void Flush();
    // A buffered file reports a failed write only through its error state.
    bool Failed() const;

private:
    static constexpr qsizetype kBlockSize = 1 << 20;

    void WriteCollected();

    QIODevice& device_;
    QFileDevice* file_;
    QByteArray bytes_;
    bool failed_ = false;
};

} // namespace quil
