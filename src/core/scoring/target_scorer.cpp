#include "core/scoring/target_scorer.h"

#include <cmath>

namespace korvex {

namespace {

constexpr double kTopScore = 10.9;
// Absolute slack, in tenths, for cutting scores. A hit exactly on a ring edge can land a few ulps
// below the edge's value: 21.0 mm on the air rifle face gives 25.999999999999996 tenths, and an
// edge reached from coordinates (14.85, 19.8 -> 24.75 mm) lands 2.1e-14 below. Much more slack than
// that lifts genuinely lower hits: 8.0000000625 mm on the air pistol face is 99.99999992 tenths,
// a 9.9.
constexpr double kCutTolerance = 1e-13;

double clampTop(double score) {
    return score > kTopScore ? kTopScore : score;
}
double floorBelowOne(double score) {
    return score < 1.0 ? 0.0 : score;
}

}  // namespace

double AirPistol10mScorer::getScore(double distance) const {
    if (distance > 80)
        return 0;
    return floorBelowOne(clampTop(11 - distance / 8));
}

double AirRifle10mScorer::getScore(double distance) const {
    if (distance > 25)
        return 0;
    return floorBelowOne(clampTop(11 - distance / 2.5));
}

double StandardPistolScorer::getScore(double distance) const {
    const double r = calibre_ / 2;
    if (distance > r + 250)
        return 0;
    return floorBelowOne(clampTop(10 - (distance - (r + 25)) / 25));
}

double RapidFirePistol25mScorer::getScore(double distance) const {
    const double a = calibre_ / 2 + 50;
    const double raw = distance <= a ? 11 - distance / a : 10 - (distance - a) / 40;
    const double score = clampTop(raw);
    return score <= 5.0 ? 0 : score;
}

double Rifle50mScorer::getScore(double distance) const {
    const double r = calibre_ / 2;
    if (distance > r + 77.2)
        return 0;
    return floorBelowOne(clampTop(11 - distance / (r + 5.2)));
}

namespace TargetScorerFactory {

std::shared_ptr<const TargetScorer> createScorer(EventType event) {
    switch (event) {
        case EventType::airPistol10m:
            return std::make_shared<AirPistol10mScorer>();
        case EventType::airRifle10m:
            return std::make_shared<AirRifle10mScorer>();
        case EventType::sportsPistol25m:
        case EventType::standardPistol25m:
        case EventType::freePistol50m:
            return std::make_shared<StandardPistolScorer>(5.6);
        case EventType::centreFire25m:
            return std::make_shared<StandardPistolScorer>(7.62);
        case EventType::rapidFire25m:
            return std::make_shared<RapidFirePistol25mScorer>(5.6);
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
            return std::make_shared<Rifle50mScorer>(5.6);
    }
    return std::make_shared<AirRifle10mScorer>();
}

std::shared_ptr<const TargetScorer> createLegacyScorer(LegacyTargetType type) {
    if (type == LegacyTargetType::airRifle)
        return std::make_shared<AirRifle10mScorer>();
    return std::make_shared<AirPistol10mScorer>();
}

}  // namespace TargetScorerFactory

double cutToTenths(double score) {
    if (!std::isfinite(score))
        return 0;
    return std::floor(score * 10 + kCutTolerance) / 10;
}

ScoredDistance scoreDistance(const TargetScorer& scorer, double distance) {
    ScoredDistance out;
    if (!std::isfinite(distance))
        return out;  // no position, no score
    const double score = scorer.getScore(distance);
    out.decimalScore = cutToTenths(score);
    const double whole = std::floor(score + kCutTolerance / 10);
    out.score = whole < 1 ? 0 : static_cast<int>(whole);
    out.isInnerTen = distance <= scorer.getInnerTenRadius();
    return out;
}

}  // namespace korvex
