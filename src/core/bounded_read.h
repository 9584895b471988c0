#pragma once

#include <QByteArray>
#include <QIODevice>
#include <optional>

namespace korvex {

// Reads what is left of an open device, at most `limit` bytes; nullopt when more is there (the
// caller's "too large"). It reads in pieces of at most kBoundedReadPiece bytes: one read asking
// for the whole limit would make Qt reserve the limit for every small file. Read errors are left
// on the device (device.errorString()).
inline constexpr qint64 kBoundedReadPiece = 64 * 1024;
std::optional<QByteArray> readAtMost(QIODevice& device, qint64 limit);

}  // namespace korvex
