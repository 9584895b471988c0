#pragma once

#include <optional>
#include <vector>

#include "core/enums.h"
#include "core/models/series.h"
#include "home/target_display_model.h"

namespace korvex {

// The two paged target views of the scoring screen: the one in the screen's frame (normal and
// immersive modes) and the one that fills the window in fullscreen.
enum class TargetView { normal, fullscreen };

// What of the scoring screen's state the target views are drawn from.
struct TargetViewState {
    const std::vector<Series>* series = nullptr;
    int currentSeriesIndex = 0;
    double zoom = 1.0;
    TargetType targetType = TargetType::airRifle;
    MatchMode mode = MatchMode::practice;
    // The session's event (MatchSession::event); none draws the face of targetType.
    std::optional<EventType> event{};
    MatchPhase phase = MatchPhase::match;
    // A final's sighting phase (the three-positions final keeps its own phases and passes none).
    bool finalsInSighting = false;
    std::optional<StageType25m> stage25m{};
    bool showAnalysis = false;
    bool showSightingShots = true;
    bool connected = false;
    bool headbandConnected = false;
    bool barsHidden = false;
    bool shotColumnCollapsed = false;
    double windowWidth = 0;
    double windowHeight = 0;
    std::optional<std::vector<std::vector<Shot>>> opponentShots{};
};

// The inputs of a target view for the screen's state. Both views take the same match state;
// fullscreen differs only in being larger (0.95 of the window's height), always showing its
// series row, and keeping the shot column open without a handle. Every event gets the paged
// view here, 25 m rapid fire included (the frame shows its own five-target layout instead).
// What a running game adds (the group circle of ZA Zevore) is the screen's to fill in after.
TargetDisplayInputs targetViewInputs(const TargetViewState& state, TargetView view);

}  // namespace korvex
