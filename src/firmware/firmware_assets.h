#pragma once

#include <QByteArray>
#include <QString>

#include "core/assets_dir.h"

namespace korvex::firmware_assets {

// The program's data folder and the variable that moves it (core/assets_dir.h).
using korvex::assetsRoot;
using korvex::kAssetsDirVariable;

// The environment variable that points the firmware update at another folder holding a manifest
// and its image: the stand-in target's synthetic image (tools/target_emulator/firmware) when the
// update is tried or tested against it. Nothing else changes folder with it.
inline constexpr const char* kFirmwareDirVariable = "KORVEX_FIRMWARE_DIR";

// $KORVEX_FIRMWARE_DIR when it is set, else assetsRoot() + "/firmware". The program ships no
// image there: a real image and its manifest are put there by whoever has one, and without them
// the station offers no update.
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
