#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/json.h"

namespace korvex {

// What a firmware manifest (manifest.json in the firmware folder) says about the image beside
// it. Immutable once read.
struct FirmwareManifest {
    std::int64_t version = 0;   // firmware number, compared with the target's KX_VERSION
    std::string versionString;  // shown, and sent to the target
    std::string filename;       // the image's name inside the firmware folder
    std::int64_t size = 0;      // expected image length in bytes
    std::string checksum;       // SHA-256 of the image in hex; sent to the target unchanged
    std::string releaseNotes;
    DateTime releaseDate;
    std::vector<std::int64_t> compatibleModels;  // MODEL numbers of the identity reply

    // Reads a decoded manifest. Missing or null keys take their defaults; a value of the wrong
    // kind under version, size, versionString, filename, checksum or releaseNotes throws
    // std::invalid_argument (after a debug line). releaseDate falls back to now, and
    // compatibleModels keeps only the integer elements of an array.
    static FirmwareManifest fromJson(const Json& json);

    // The eight keys in order; releaseDate as its date only ("2024-05-01").
    Json toJson() const;

    bool isValid() const;
    bool isCompatibleWithModel(std::optional<long long> model) const;
    std::string formattedVersion() const;  // "v1.1.0"
    std::string formattedSize() const;     // "512 B", "4.0 KB", "1.50 MB"
    std::string toString() const;
};

}  // namespace korvex
