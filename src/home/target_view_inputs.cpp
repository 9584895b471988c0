/*
 * Turns the scoring screen's state into the inputs of one target view. The match state is copied
 * the same way for both views; the branch at the end settles size, shot column and header.
 */
#include "home/target_view_inputs.h"

namespace korvex {

TargetDisplayInputs targetViewInputs(const TargetViewState& s, TargetView view) {
    TargetDisplayInputs in;
    // Without a series list the view gets the default inputs' series.
    if (s.series != nullptr)
        in.series = *s.series;
    in.currentSeriesIndex = s.currentSeriesIndex;
    in.zoomLevel = s.zoom;
    in.targetType = s.targetType;
    in.eventType = s.event;
    in.showGroupAnalysis = s.showAnalysis;
    in.showSightingShots = s.showSightingShots;
    in.isConnected = s.connected;
    in.focusHeadbandConnected = s.headbandConnected;
    in.matchMode = s.mode;
    in.currentPhase = s.phase;
    in.finalsInSighting = s.finalsInSighting;
    in.stageType25m = s.stage25m;
    in.showRings = s.mode != MatchMode::kxSpread;
    in.opponentShotsBySeries = s.opponentShots;
    if (view == TargetView::fullscreen) {
        in.targetSize = 0.95 * s.windowHeight;
        in.isShotColumnCollapsed = false;
        in.hasShotColumnHandle = false;
        in.hideSeriesHeader = false;
    } else {
        // The shorter side of the window counts: 1280 by 800 gives 0.85 * 800 = 680.
        in.targetSize = 0.85 * (s.windowWidth > s.windowHeight ? s.windowHeight : s.windowWidth);
        in.isShotColumnCollapsed = s.shotColumnCollapsed;
        in.hasShotColumnHandle = true;
        in.hideSeriesHeader = s.barsHidden;
    }
    return in;
}

}  // namespace korvex
