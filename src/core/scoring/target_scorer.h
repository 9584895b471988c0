#pragma once

#include <memory>

#include "core/enums.h"

namespace korvex {

// The rule of one target face from a shot's distance (millimetres from the centre) to its
// unrounded decimal ring score. Scorers are immutable and cheap; share them or make one per shot.
class TargetScorer {
public:
    virtual ~TargetScorer() = default;
    virtual double getScore(double distance) const = 0;
    // A shot whose distance is at most this radius is an inner ten.
    virtual double getInnerTenRadius() const = 0;
    // The largest distance that still scores.
    virtual double getOuterRadius() const = 0;
};

class AirPistol10mScorer final : public TargetScorer {
public:
    double getScore(double distance) const override;
    double getInnerTenRadius() const override { return 4.75; }
    double getOuterRadius() const override { return 80.0; }
};

class AirRifle10mScorer final : public TargetScorer {
public:
    double getScore(double distance) const override;
    double getInnerTenRadius() const override { return 2.0; }
    double getOuterRadius() const override { return 25.0; }
};

// 25 m precision faces and the 50 m pistol face.
class StandardPistolScorer final : public TargetScorer {
public:
    explicit StandardPistolScorer(double calibre) : calibre_(calibre) {}
    double calibre() const { return calibre_; }
    double getScore(double distance) const override;
    double getInnerTenRadius() const override { return calibre_ / 2 + 12.5; }
    double getOuterRadius() const override { return calibre_ / 2 + 250; }

private:
    double calibre_;
};

// The 25 m rapid-fire face scores only above 5.0.
class RapidFirePistol25mScorer final : public TargetScorer {
public:
    explicit RapidFirePistol25mScorer(double calibre) : calibre_(calibre) {}
    double calibre() const { return calibre_; }
    double getScore(double distance) const override;
    double getInnerTenRadius() const override { return calibre_ / 2 + 25; }
    double getOuterRadius() const override { return calibre_ / 2 + 250; }

private:
    double calibre_;
};

class Rifle50mScorer final : public TargetScorer {
public:
    explicit Rifle50mScorer(double calibre) : calibre_(calibre) {}
    double calibre() const { return calibre_; }
    double getScore(double distance) const override;
    double getInnerTenRadius() const override { return calibre_ / 2 + 2.5; }
    double getOuterRadius() const override { return calibre_ / 2 + 77.2; }

private:
    double calibre_;
};

namespace TargetScorerFactory {
std::shared_ptr<const TargetScorer> createScorer(EventType event);
std::shared_ptr<const TargetScorer> createLegacyScorer(LegacyTargetType type);
}  // namespace TargetScorerFactory

// What every caller derives from a scorer for one distance: the decimal score cut to tenths,
// the whole score and the inner-ten flag.
struct ScoredDistance {
    double decimalScore = 0;  // floor(score * 10) / 10
    int score = 0;            // floor(score), 0 below 1
    bool isInnerTen = false;  // distance <= inner-ten radius
};

// Cutting to tenths tolerates the last bits of binary rounding, so a shot exactly on a ring
// boundary gets the boundary's value (on the air rifle face, 11 - 21.0 / 2.5 is 2.5999999999999996
// in doubles: it reads 2.6, not 2.5).
ScoredDistance scoreDistance(const TargetScorer& scorer, double distance);

// floor(value * 10) / 10 with the same tolerance, for callers holding a raw score.
double cutToTenths(double score);

}  // namespace korvex
