#pragma once

#include <string>

#include "core/enums.h"
#include "core/json.h"

namespace korvex::device_controls {

// A progressive or pyramid stamina drill: the hold time moves by `step` between `minHold` and
// `maxHold`, one step per cycle of the target. All times in whole seconds. The training panel
// checks the values before it builds one; the records check nothing.
struct StaminaProgressionConfig {
    int minHold = 10;
    int maxHold = 30;
    int step = 1;
    bool isPyramid = false;
    int alertTime = 1;
    int restTime = 15;
    int fireTime = 5;

    // STAMINA_HOLD_TIME (minHold), TABATA_WARN_ON, TABATA_WARN_OFF 0, TABATA_ON, TABATA_REST,
    // STAMINA_ENABLE 1, in this order.
    Json buildInitialCommand() const;
    bool operator==(const StaminaProgressionConfig&) const = default;
};

struct StaminaProgressionState {
    StaminaProgressionConfig config;
    int currentHoldTime = 0;
    bool isIncreasing = true;
    int cycleCount = 0;

    static StaminaProgressionState initial(const StaminaProgressionConfig& config);
    // The next cycle: progressive wraps to minHold past maxHold; a pyramid turns at maxHold and
    // minHold without repeating them.
    StaminaProgressionState advance() const;
    // The initial command's keys with the current hold time.
    Json buildCommand() const;
    bool operator==(const StaminaProgressionState&) const = default;
};

// The drill's mode as the session training state names it.
inline StaminaMode modeOf(const StaminaProgressionConfig& config) {
    return config.isPyramid ? StaminaMode::pyramid : StaminaMode::progressive;
}

}  // namespace korvex::device_controls
