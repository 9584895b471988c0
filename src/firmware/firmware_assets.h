#pragma once

#include <QByteArray>
#include <QString>

namespace korvex::firmware_assets {

// The environment variable that points the program at another data folder (the folder that
// holds "firmware/", "competitions/", ...): a packaged layout, or a source tree during
// development.
inline constexpr const char* kAssetsDirVariable = "KORVEX_ASSETS_DIR";

// The program's shipped data folder: $KORVEX_ASSETS_DIR when it is set, else "assets" beside
// the executable (the build copies the files there).
QString assetsRoot();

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
