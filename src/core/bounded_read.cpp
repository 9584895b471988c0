#include "core/bounded_read.h"

#include <algorithm>

namespace korvex {

std::optional<QByteArray> readAtMost(QIODevice& device, qint64 limit) {
    // The bytes are read straight into one buffer: a file's size is known up front, so it is one
    // allocation of that size (and a byte to tell a file that grew past the limit); a stream's
    // buffer grows a piece at a time. Reading through QIODevice::read(qint64) instead would
    // allocate a whole piece for every call, however small the file.
    QByteArray bytes;
    if (!device.isSequential())
        bytes.resize(static_cast<qsizetype>(std::clamp<qint64>(device.bytesAvailable(), 0, limit)) +
                     1);
    qsizetype used = 0;
    while (true) {
        if (used == bytes.size()) {
            // One byte over the limit is enough to tell a device that holds too much.
            const qint64 grow = std::min(kBoundedReadPiece, limit + 1 - used);
            if (grow <= 0)
                return std::nullopt;
            bytes.resize(used + static_cast<qsizetype>(grow));
        }
        const qint64 got = device.read(bytes.data() + used, bytes.size() - used);
        if (got <= 0)
            break;
        used += static_cast<qsizetype>(got);
        if (used > limit)
            return std::nullopt;
    }
    bytes.truncate(used);
    return bytes;
}

}  // namespace korvex
