#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/date_time.h"

namespace korvex {

// Where a firmware update stands, in the order it passes through.
enum class OtaPhase { idle, preparing, starting, transferring, finalizing, complete, error };

// The label the panel shows ("Ready", "Preparing...", ...).
std::string label(OtaPhase phase);
// "OtaPhase.transferring".
std::string enumText(OtaPhase phase);

// One published state of a firmware update. An immutable value: every change makes a new one.
struct OtaStatus {
    OtaPhase phase = OtaPhase::idle;
    std::int64_t totalBytes = 0;
    std::int64_t transferredBytes = 0;  // bytes handed to the link so far
    int currentChunk = 0;               // number of the chunk last sent, from 1
    int totalChunks = 0;
    std::optional<std::string> errorMessage;
    std::optional<DateTime> startTime;
    std::optional<std::string> firmwareVersion;

    // The idle status is the default value.
    static OtaStatus idle() { return {}; }
    static OtaStatus preparing(const std::string& version);
    static OtaStatus starting(std::optional<DateTime> startTime, const std::string& version,
                              std::int64_t totalBytes, int totalChunks);
    static OtaStatus complete(std::optional<DateTime> startTime, const std::string& version);
    static OtaStatus error(const std::string& message, std::optional<DateTime> startTime);

    OtaStatus copyWith(std::optional<OtaPhase> phase,
                       std::optional<std::int64_t> transferredBytes = std::nullopt,
                       std::optional<int> currentChunk = std::nullopt) const;

    double progress() const;                // 0..1
    std::string progressText() const;       // "37.5%"
    std::string chunkProgressText() const;  // "3 of 8", "" before there are chunks
    std::string elapsedText() const;        // "02:05" since the start, "--:--" without one
    bool isInProgress() const;
    std::string toString() const;

    bool operator==(const OtaStatus&) const = default;
};

}  // namespace korvex
