#pragma once

#include <QByteArray>
#include <QString>

#include "core/assets_dir.h"

namespace korvex::firmware_assets {

// The program's data folder and the variable that moves it (core/assets_dir.h).
using korvex::assetsRoot;
using korvex::kAssetsDirVariable;

// assetsRoot() + "/firmware".
QString firmwareFolder();

// Whether a name from the manifest names a file directly inside the firmware folder: not empty,
// not "." or "..", and no folder separator or drive (the manifest is data; it must not be able
// to point the station at any other file).
bool isPlainFileName(const QString& name);

// The checksum the manifest carries for an image: SHA-256, lower-case hex.
QString sha256Hex(const QByteArray& bytes);

// Whether a manifest's checksum text is the SHA-256 of the bytes (hex, either case).
bool checksumMatches(const QString& checksumText, const QByteArray& bytes);

}  // namespace korvex::firmware_assets
