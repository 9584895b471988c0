/*
 * Gives the connection state and session metrics a text form, and maps a stored number to an alert
 * mode.
 */
#include "focus/focus_types.h"

#include "core/format.h"

namespace korvex {

std::string toString(LumivoConnectionState state) {
    // Indexed by the enumerator's value, so the names must keep the enum's order.
    static const char* const names[] = {"disconnected", "scanning", "deviceFound",
                                        "connecting",   "connected", "error"};
    return std::string("LumivoConnectionState.") + names[static_cast<int>(state)];
}

FocusAlertMode focusAlertModeFromIndex(int index) {
    return index >= 0 && index <= 2 ? static_cast<FocusAlertMode>(index) : FocusAlertMode::voice;
}

// Built on the first call and kept until the program ends, so the reference stays valid.
const FocusSessionMetrics& FocusSessionMetrics::initial() {
    static const FocusSessionMetrics metrics{};
    return metrics;
}

std::string FocusSessionMetrics::toString() const {
    return "FocusSessionMetrics(avg: " + format::fixed(averageFocus, 1) +
           "%, high: " + format::fixed(highestFocus, 1) + "%, low: " + format::fixed(lowestFocus, 1) +
           "%, stability: " + format::fixed(stability, 1) + "%, blinks: " + std::to_string(blinks) +
           ")";
}

}  // namespace korvex
