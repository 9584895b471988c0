#pragma once

#include <chrono>

#include <QString>

#include "core/enums.h"
#include "core/theme/home_screen_theme_colors.h"

namespace korvex {

// The match clock's text: hours (not limited to 24), minutes and seconds, two digits at least.
QString matchClockText(std::chrono::milliseconds duration);

struct PhaseChip {
    QString label;
    Argb color;
};
// The 25 m range state's chip.
PhaseChip phaseChip(CompetitionPhase25m phase);

// What the timer strip holds for the match state.
struct TimerStripInputs {
    MatchPhase currentPhase = MatchPhase::preparation;
    bool is25mEvent = false;
    MatchMode mode = MatchMode::practice;
    TimerMode timerMode = TimerMode::countUp;
    bool competitionLaneActive = false;
};
struct TimerStripPlan {
    bool empty = false;           // the match is complete
    bool show25mSection = false;  // the match engine's 25 m section instead of the clock
    bool showsRemaining = false;  // the clock shows the remaining time, else the elapsed time
    bool showResetButton = false;
    bool buttonsAct = true;  // play/pause and reset do something
    bool showSkip = false;
    bool skipEnabled = true;
};
TimerStripPlan planTimerStrip(const TimerStripInputs& in);

}  // namespace korvex
