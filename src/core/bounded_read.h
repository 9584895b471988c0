#pragma once

#include <QByteArray>
#include <QIODevice>
#include <optional>

namespace korvex {

// Reads what is left of an open device, at most `limit` bytes; nullopt when more is there (the
// caller's "too large"). A file's bytes go into one buffer of its size; a stream's buffer grows
// by at most kBoundedReadPiece bytes at a time, so nothing near the limit is reserved for a
// small input. Read errors are left on the device (device.errorString()).
inline constexpr qint64 kBoundedReadPiece = 64 * 1024;
std::optional<QByteArray> readAtMost(QIODevice& device, qint64 limit);

}  // namespace korvex
