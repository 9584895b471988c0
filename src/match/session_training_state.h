#pragma once

#include "core/enums.h"

namespace korvex {

// The training function that runs beside the match. Follow-through, rhythm and a stamina drill
// exclude each other: switching one on switches the others off.
struct SessionTrainingState {
    bool followThroughOn = false;
    bool rhythmOn = false;
    StaminaMode staminaMode = StaminaMode::off;

    SessionTrainingState withFollowThrough(bool on) const {
        SessionTrainingState s = *this;
        s.followThroughOn = on;
        if (on) {
            s.rhythmOn = false;
            s.staminaMode = StaminaMode::off;
        }
        return s;
    }
    SessionTrainingState withRhythm(bool on) const {
        SessionTrainingState s = *this;
        s.rhythmOn = on;
        if (on) {
            s.followThroughOn = false;
            s.staminaMode = StaminaMode::off;
        }
        return s;
    }
    SessionTrainingState withStamina(StaminaMode mode) const {
        SessionTrainingState s = *this;
        s.staminaMode = mode;
        if (mode != StaminaMode::off) {
            s.followThroughOn = false;
            s.rhythmOn = false;
        }
        return s;
    }
    bool operator==(const SessionTrainingState&) const = default;
};

}  // namespace korvex
