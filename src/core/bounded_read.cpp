#include "core/bounded_read.h"

#include <algorithm>

namespace korvex {

std::optional<QByteArray> readAtMost(QIODevice& device, qint64 limit) {
    QByteArray bytes;
    // A file's size is known up front: one allocation of the right size, not a doubling series.
    if (!device.isSequential())
        bytes.reserve(static_cast<qsizetype>(std::clamp<qint64>(device.bytesAvailable(), 0, limit)));
    while (true) {
        // One byte over the limit is enough to tell a file that is too large.
        const qint64 want = std::min(kBoundedReadPiece, limit + 1 - bytes.size());
        const QByteArray piece = device.read(want);
        if (piece.isEmpty())
            break;
        bytes += piece;
        if (bytes.size() > limit)
            return std::nullopt;
    }
    return bytes;
}

}  // namespace korvex
