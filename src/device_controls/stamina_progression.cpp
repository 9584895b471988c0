/*
 * Works out the hold time of a progressive or pyramid drill and builds the command map that
 * carries it to the target. The state is a plain value: it starts at minHold, advance returns a
 * changed copy, and buildCommand renders that copy. Both command builders share one helper, so
 * only the hold time differs between them.
 */
#include "device_controls/stamina_progression.h"

namespace korvex::device_controls {

namespace {

Json staminaCommand(const StaminaProgressionConfig& c, int hold) {
    Json m = Json::object();
    m["STAMINA_HOLD_TIME"] = hold;
    m["TABATA_WARN_ON"] = c.alertTime;
    m["TABATA_WARN_OFF"] = 0;
    m["TABATA_ON"] = c.fireTime;
    m["TABATA_REST"] = c.restTime;
    m["STAMINA_ENABLE"] = 1;
    return m;
}

}  // namespace

Json StaminaProgressionConfig::buildInitialCommand() const {
    return staminaCommand(*this, minHold);
}

StaminaProgressionState StaminaProgressionState::initial(const StaminaProgressionConfig& config) {
    return {config, config.minHold, true, 0};
}

StaminaProgressionState StaminaProgressionState::advance() const {
    StaminaProgressionState next = *this;
    next.cycleCount = cycleCount + 1;
    // Wide arithmetic: a hold near the integer limit must not wrap around.
    const long long step = config.step;
    // With 10 to 30 and step 7 the holds run 10, 17, 24, 10: 31 is past the limit.
    if (!config.isPyramid) {
        const long long up = currentHoldTime + step;
        next.currentHoldTime = up > config.maxHold ? config.minHold : static_cast<int>(up);
    } else if (isIncreasing) {
        // The same numbers give 10, 17, 24, 30, 23, 16, 10 here, as both ends clamp.
        const long long up = currentHoldTime + step;
        if (up >= config.maxHold) {
            next.currentHoldTime = config.maxHold;
            next.isIncreasing = false;
        } else {
            next.currentHoldTime = static_cast<int>(up);
        }
    } else {
        const long long down = currentHoldTime - step;
        if (down <= config.minHold) {
            next.currentHoldTime = config.minHold;
            next.isIncreasing = true;
        } else {
            next.currentHoldTime = static_cast<int>(down);
        }
    }
    return next;
}

Json StaminaProgressionState::buildCommand() const {
    return staminaCommand(config, currentHoldTime);
}

}  // namespace korvex::device_controls
