#pragma once

#include <optional>
#include <string>

#include "device/device_info.h"
#include "firmware/firmware_manifest.h"
#include "firmware/ota_status.h"

namespace korvex {

// What the firmware update panel shows, decided from the target's identity, the shipped
// manifest, the update's status and whether a link was up when the panel's sheet opened. A plain
// value the panel renders and tests read.
struct OtaUpdateView {
    enum class Kind { idle, progress, complete, error };

    struct Idle {
        std::string currentVersionLine;   // "Current Version: v1.0.9"
        bool legacyNote = false;          // "OTA updates not supported on legacy devices"
        bool updateAvailable = false;     // the offer: note, notes, button
        std::string updateAvailableLine;  // "Update available: v1.1.0"
        std::string releaseNotes;         // empty: not shown
        bool updateButtonEnabled = false;
        bool incompatibleLine = false;   // "Firmware not compatible with this target model"
        bool noManifestLine = false;     // "No firmware manifest available"
        bool upToDateLine = false;       // "Firmware is up to date"
        bool connectPromptLine = false;  // "Connect to a target to check for updates"
    };

    struct Progress {
        std::string phaseLabel;
        double progress = 0.0;
        std::string progressText;
        std::string chunkLine;    // "Chunk 3 of 8"; empty before there are chunks
        std::string elapsedLine;  // "Elapsed: 00:12"; empty without a start time
    };

    struct Complete {
        std::string versionLine;  // "Firmware updated to 1.1.0"
    };

    struct Error {
        std::string message;
        bool retryEnabled = false;
    };

    Kind kind = Kind::idle;
    Idle idle;
    Progress progress;
    Complete complete;
    Error error;

    static OtaUpdateView build(const std::optional<DeviceInfo>& identity,
                               const std::optional<FirmwareManifest>& manifest,
                               const OtaStatus& status, bool connected);

    static constexpr const char* kHeading = "Firmware Update";
    static constexpr const char* kLegacyNote = "OTA updates not supported on legacy devices";
    static constexpr const char* kIncompatible = "Firmware not compatible with this target model";
    static constexpr const char* kNoManifest = "No firmware manifest available";
    static constexpr const char* kUpToDate = "Firmware is up to date";
    static constexpr const char* kConnectPrompt = "Connect to a target to check for updates";
    static constexpr const char* kUpdateButton = "UPDATE FIRMWARE";
    static constexpr const char* kDoNotDisconnect = "Do not disconnect or power off the target";
    static constexpr const char* kCompleteTitle = "Update Complete!";
    static constexpr const char* kRestartNote = "The target will restart automatically.";
    static constexpr const char* kErrorTitle = "Update Failed";
    static constexpr const char* kUpdateRefused = "Firmware update was cancelled or failed";
};

}  // namespace korvex
