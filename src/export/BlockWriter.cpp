#include "BlockWriter.h"

#include <QFileDevice>

namespace quil {

BlockWriter::BlockWriter(QIODevice& device)
    : device_(device), file_(qobject_cast<QFileDevice*>(&device)) {
    // Room for a full block and the line that fills it, so that appending rarely reallocates.
    bytes_.reserve(2 * kBlockSize);
}

void BlockWriter::WriteCollected() {
    if (device_.write(bytes_) != bytes_.size())
        failed_ = true;
    bytes_.resize(0);
}

void BlockWriter::Flush() {
    WriteCollected();
    if (file_ && !file_->flush())
        failed_ = true;
}

bool BlockWriter::Failed() const {
    return failed_ || (file_ && file_->error() != QFileDevice::NoError);
}

} // namespace quil
