/*
 * Decides what a target view draws for one snapshot of inputs: which shots belong to a page,
 * whether it is marked as sighting, and which painter draws it. Page numbers go through
 * TargetPages, which tells a sighting page from a series page; faceForPage() then builds on
 * isSightingTarget(), shotsForPage() and extras(). The shot column follows the current series
 * instead of a page number. The inputs are set in the constructor and not changed afterwards.
 */
#include "home/target_display_model.h"

#include <QDebug>

namespace korvex {

// in_ is declared before pages_ and so is initialised first; swapping the members would build
// pages_ from an in_ not yet constructed. inputs is moved from, so later code here must read in_.
TargetDisplayModel::TargetDisplayModel(TargetDisplayInputs inputs)
    : in_(std::move(inputs)), pages_(in_.series, in_.showSightingShots) {}

bool TargetDisplayModel::isInSightingPhase() const {
    return TargetPages::isInSightingPhase(in_.matchMode, in_.currentPhase, in_.finalsInSighting);
}

bool TargetDisplayModel::isSightingTarget(int page) const {
    if (pages_.isSightingPage(page))
        return true;
    return TargetPages::shouldShowSightingIndicator(in_.matchMode, in_.currentPhase,
                                                    in_.finalsInSighting);
}

QString TargetDisplayModel::title(bool onSightingPage) const {
    return TargetPages::title(onSightingPage, in_.currentSeriesIndex, isInSightingPhase());
}

AirFaceExtras TargetDisplayModel::extras() const {
    AirFaceExtras e;
    e.showRings = in_.showRings;
    e.spreadCircleRadius = in_.spreadCircleRadius;
    e.spreadThreshold = in_.spreadThreshold;
    e.previousMecX = in_.previousMecX;
    e.previousMecY = in_.previousMecY;
    e.spreadShots = in_.spreadShots;
    return e;
}

std::vector<Shot> TargetDisplayModel::shotsForPage(int page) const {
    if (pages_.isSightingPage(page))
        return pages_.sightingList();
    const std::optional<int> index = pages_.seriesForPage(page);
    if (!index || *index < 0 || *index >= static_cast<int>(in_.series.size()))
        return {};
    return in_.series[static_cast<std::size_t>(*index)].shots;
}

std::unique_ptr<TargetFacePainter> TargetDisplayModel::faceForPage(int page, double zoom,
                                                                   double breathing) const {
    const bool sightingPage = pages_.isSightingPage(page);
    if (!sightingPage) {
        const int index = *pages_.seriesForPage(page);
        const int count = static_cast<int>(in_.series.size());
        if (index < 0 || index >= count) {
            qDebug().noquote() << QStringLiteral(
                                      "TargetDisplay: Series index %1 out of bounds (%2 series)")
                                      .arg(index)
                                      .arg(count);
            return nullptr;
        }
    }
    const bool sightingTarget = isSightingTarget(page);
    std::vector<Shot> shots = shotsForPage(page);
    // Without an event the face comes from targetType, and this path returns before the opponent
    // shots, the breathing value and the 25 m stage are set.
    if (!in_.eventType) {
        return TargetPainterFactory::createLegacyPainterFromMatchEnums(
            in_.isConnected, std::move(shots), in_.targetType, zoom, sightingTarget, extras());
    }
    FaceOptions options;
    options.isConnected = in_.isConnected;
    options.isSightingTarget = sightingTarget;
    options.stageType25m = in_.stageType25m;
    options.extras = extras();
    // Opponent shots are set for series pages outside sighting. Their outer list may be shorter
    // than the series: with 3 entries, series index 3 gets none.
    if (!sightingPage && !sightingTarget && in_.opponentShotsBySeries) {
        const int index = *pages_.seriesForPage(page);
        if (index < static_cast<int>(in_.opponentShotsBySeries->size()))
            options.extras.opponentShots =
                (*in_.opponentShotsBySeries)[static_cast<std::size_t>(index)];
    }
    options.extras.opponentBreathingValue = breathing;
    return TargetPainterFactory::createPainter(*in_.eventType, std::move(shots), zoom, options);
}

// The result points into in_, so it must not outlive this model.
const Series* TargetDisplayModel::currentSeries() const {
    const int i = in_.currentSeriesIndex;
    if (i < 0 || i >= static_cast<int>(in_.series.size()))
        return nullptr;
    return &in_.series[static_cast<std::size_t>(i)];
}

std::vector<Shot> TargetDisplayModel::columnShots(bool onSightingPage) const {
    if (onSightingPage)
        return pages_.sightingList();
    const Series* s = currentSeries();
    return s != nullptr ? s->shots : std::vector<Shot>{};
}

bool TargetDisplayModel::showFocus() const {
    if (in_.focusHeadbandConnected)
        return true;
    const Series* s = currentSeries();
    if (s == nullptr)
        return false;
    // Levels already recorded keep the column visible after the headband disconnects, but just
    // those of the current series count.
    for (const Shot& shot : s->shots)
        if (shot.focusLevel)
            return true;
    return false;
}

}  // namespace korvex
