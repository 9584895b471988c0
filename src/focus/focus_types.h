#pragma once

#include <cstdint>
#include <string>

#include "core/date_time.h"
#include "core/models/focus_alert_mode.h"

namespace korvex {

enum class LumivoConnectionState { disconnected, scanning, deviceFound, connecting, connected, error };
// "LumivoConnectionState.connected"
std::string toString(LumivoConnectionState state);

// The mode stored at `index`; anything outside 0 to 2 reads as voice.
FocusAlertMode focusAlertModeFromIndex(int index);

// The recorded session so far, as the floating panel shows it.
struct FocusSessionMetrics {
    double highestFocus = 0;
    double lowestFocus = 100;
    double averageFocus = 0;
    double stability = 0;
    int highFocusSeconds = 0;
    int blinks = 0;
    Duration duration{};

    static const FocusSessionMetrics& initial();
    // "FocusSessionMetrics(avg: 0.0%, high: 0.0%, low: 100.0%, stability: 0.0%, blinks: 0)"
    std::string toString() const;
    bool operator==(const FocusSessionMetrics&) const = default;
};

// One headband found by a scan: the link's handle and the advertised name (what its line shows).
struct LumivoDevice {
    std::string id;
    std::string name;
    bool operator==(const LumivoDevice&) const = default;
};

// One stored headband sample, as the session focus analysis reads it back.
struct FocusSample {
    std::int64_t timestamp = 0;  // ms since the Unix epoch
    double focus = 0;            // per cent
    bool blinkDetected = false;
    bool operator==(const FocusSample&) const = default;
};

// One shot on a series' focus timeline.
struct ShotMarker {
    std::int64_t timestamp = 0;  // ms since the Unix epoch
    int score = 0;
    bool isInnerTen = false;
    bool operator==(const ShotMarker&) const = default;
};

}  // namespace korvex
