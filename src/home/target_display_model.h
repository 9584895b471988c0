#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/enums.h"
#include "core/models/series.h"
#include "faces/target_faces.h"
#include "home/target_pages.h"

namespace korvex {

// What the screen hands the target view on every rebuild.
struct TargetDisplayInputs {
    std::vector<Series> series{};
    int currentSeriesIndex = 0;
    double zoomLevel = 1.0;
    TargetType targetType = TargetType::airRifle;
    std::optional<EventType> eventType{};
    bool showGroupAnalysis = false;
    bool showSightingShots = true;
    bool isConnected = false;
    MatchMode matchMode = MatchMode::practice;
    MatchPhase currentPhase = MatchPhase::match;
    bool finalsInSighting = false;  // the 10 m final's sighting phase
    double targetSize = 400;
    std::optional<StageType25m> stageType25m{};
    bool showRings = true;
    std::optional<double> spreadCircleRadius{};
    std::optional<double> spreadThreshold{};
    std::optional<double> previousMecX{};
    std::optional<double> previousMecY{};
    std::optional<std::vector<Shot>> spreadShots{};
    std::optional<std::vector<std::vector<Shot>>> opponentShotsBySeries{};
    bool isShotColumnCollapsed = false;
    bool hasShotColumnHandle = false;
    bool hideSeriesHeader = false;
    bool focusHeadbandConnected = false;
};

// The target view's decisions for one set of inputs.
class TargetDisplayModel {
public:
    explicit TargetDisplayModel(TargetDisplayInputs inputs);

    const TargetDisplayInputs& inputs() const { return in_; }
    const TargetPages& pages() const { return pages_; }
    bool isInSightingPhase() const;
    bool isSightingTarget(int page) const;
    QString title(bool onSightingPage) const;

    // The face of a page at a zoom; none for a page beyond the series (which prints why).
    std::unique_ptr<TargetFacePainter> faceForPage(int page, double zoom, double breathing) const;
    // The shots of a page (for the group marks).
    std::vector<Shot> shotsForPage(int page) const;
    // What the shot column lists, and whether it shows the focus column.
    std::vector<Shot> columnShots(bool onSightingPage) const;
    bool showFocus() const;
    bool isSpreadMode() const { return !in_.showRings; }
    // The view starts the opponent's pulse once opponent shots are given.
    bool wantsBreathing() const { return in_.opponentShotsBySeries.has_value(); }

private:
    const Series* currentSeries() const;
    AirFaceExtras extras() const;

    TargetDisplayInputs in_;
    TargetPages pages_;
};

}  // namespace korvex
