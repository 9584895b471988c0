/*
 * Builds the status values an update publishes and turns them into text for display. The factory
 * functions each start from a default status and fill in what their phase knows, while copyWith
 * derives the next status from the current one and so carries byte and chunk counts through a
 * transfer. The values are plain data: progress and chunk texts come from the stored counts, and
 * only the elapsed time also reads the clock when asked.
 */
#include "firmware/ota_status.h"

#include <algorithm>
#include <cstdio>

#include "core/clock.h"
#include "core/format.h"
#include "core/scoring/percent.h"

namespace korvex {

std::string label(OtaPhase phase) {
    switch (phase) {
        case OtaPhase::idle:
            return "Ready";
        case OtaPhase::preparing:
            return "Preparing...";
        case OtaPhase::starting:
            return "Starting update...";
        case OtaPhase::transferring:
            return "Transferring firmware...";
        case OtaPhase::finalizing:
            return "Finalizing...";
        case OtaPhase::complete:
            return "Complete";
        case OtaPhase::error:
            return "Error";
    }
    // Reached only by a value outside the named phases, which then reads as idle.
    return "Ready";
}

std::string enumText(OtaPhase phase) {
    switch (phase) {
        case OtaPhase::idle:
            return "OtaPhase.idle";
        case OtaPhase::preparing:
            return "OtaPhase.preparing";
        case OtaPhase::starting:
            return "OtaPhase.starting";
        case OtaPhase::transferring:
            return "OtaPhase.transferring";
        case OtaPhase::finalizing:
            return "OtaPhase.finalizing";
        case OtaPhase::complete:
            return "OtaPhase.complete";
        case OtaPhase::error:
            return "OtaPhase.error";
    }
    return "OtaPhase.idle";
}

OtaStatus OtaStatus::preparing(const std::string& version) {
    OtaStatus s;
    s.phase = OtaPhase::preparing;
    s.startTime = Clock::nowLocal();
    s.firmwareVersion = version;
    return s;
}

OtaStatus OtaStatus::starting(std::optional<DateTime> startTime, const std::string& version,
                              std::int64_t totalBytes, int totalChunks) {
    OtaStatus s;
    s.phase = OtaPhase::starting;
    s.totalBytes = totalBytes;
    s.totalChunks = totalChunks;
    // The caller's start time wins, so time already spent preparing is kept; the clock is read
    // only when none is given.
    s.startTime = startTime ? *startTime : Clock::nowLocal();
    s.firmwareVersion = version;
    return s;
}

// Only the start time and version are carried over; the byte and chunk counts return to their
// defaults.
OtaStatus OtaStatus::complete(std::optional<DateTime> startTime, const std::string& version) {
    OtaStatus s;
    s.phase = OtaPhase::complete;
    s.startTime = startTime;
    s.firmwareVersion = version;
    return s;
}

OtaStatus OtaStatus::error(const std::string& message, std::optional<DateTime> startTime) {
    OtaStatus s;
    s.phase = OtaPhase::error;
    s.errorMessage = message;
    s.startTime = startTime;
    return s;
}

// An argument without a value keeps the current field, so this can change a field but not clear
// one. The start time, version, totals and error text are copied as they are.
OtaStatus OtaStatus::copyWith(std::optional<OtaPhase> newPhase,
                              std::optional<std::int64_t> newTransferred,
                              std::optional<int> newChunk) const {
    OtaStatus s = *this;
    if (newPhase)
        s.phase = *newPhase;
    if (newTransferred)
        s.transferredBytes = *newTransferred;
    if (newChunk)
        s.currentChunk = *newChunk;
    return s;
}

double OtaStatus::progress() const {
    // Guards the division when no size is known yet.
    if (totalBytes < 1)
        return 0.0;
    return std::clamp(double(transferredBytes) / double(totalBytes), 0.0, 1.0);
}

// The inner maximum keeps the upper bound at 0 or above, since std::clamp requires it not to lie
// below the lower one. A transferred count beyond the total is shown as the total.
std::string OtaStatus::progressText() const {
    // From the byte counts, rounded once (progress() times 100 lands beside an exact half).
    const std::int64_t sent =
        std::clamp<std::int64_t>(transferredBytes, 0, std::max<std::int64_t>(totalBytes, 0));
    return format::fixed(percent::share(sent, totalBytes), 1) + "%";
}

std::string OtaStatus::chunkProgressText() const {
    // No text at all until the number of chunks is known; after that it reads like "3 of 12".
    if (totalChunks < 1)
        return {};
    return std::to_string(currentChunk) + " of " + std::to_string(totalChunks);
}

std::string OtaStatus::elapsedText() const {
    if (!startTime)
        return "--:--";
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::nowLocal().difference(*startTime))
            .count();
    // A clock set back during an update would give a negative span; show it from zero.
    const long long total = std::max<long long>(0, seconds);
    char text[32];
    // Minutes are not turned into hours: 95 seconds give "01:35" and 3700 give "61:40". The width
    // of 2 is a minimum, so 100 minutes or more simply take another digit.
    std::snprintf(text, sizeof text, "%02lld:%02lld", total / 60, total % 60);
    return text;
}

// Idle, complete and error count as at rest, so a new update can be started from a failed one
// without a reset.
bool OtaStatus::isInProgress() const {
    return phase == OtaPhase::preparing || phase == OtaPhase::starting ||
           phase == OtaPhase::transferring || phase == OtaPhase::finalizing;
}

std::string OtaStatus::toString() const {
    return "OtaStatus(phase: " + label(phase) + ", progress: " + progressText() +
           ", chunk: " + chunkProgressText() + ")";
}

}  // namespace korvex
