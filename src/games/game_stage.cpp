/*
 * Holds the fixed rules of the games: stage names and order, required wins, and the score, spread
 * and target limits for each event and stage. Most lookups use the numeric value of GameStage as
 * an index into four-entry tables, so the enum's order and the tables must change together. The
 * catch_me_rules functions build on one another: proRataTargetScore shifts baseTargetScore by the
 * length of the head start, and virtualShotAvg turns a target into an average per shot. Nothing
 * here keeps state.
 */
#include "games/game_stage.h"

#include <cmath>

#include "core/format.h"

namespace korvex {

namespace stages {

namespace {
// toMap in the session records writes these names and fromName reads them back, so renaming one
// makes rows already stored with it load as beginner.
constexpr std::array<std::string_view, 4> kNames{"beginner", "amateur", "pro", "champion"};
constexpr std::array<std::string_view, 4> kLabels{"Beginner", "Amateur", "Pro", "Champion"};
constexpr std::array<int, 4> kRequired{1, 3, 5, 10};
constexpr std::array<std::uint32_t, 4> kColours{0xFF4CAF50, 0xFFFF9800, 0xFF2196F3, 0xFF9C27B0};

// There is no range check, so a GameStage outside the four entries would read past the tables.
std::size_t at(GameStage stage) {
    return static_cast<std::size_t>(stage);
}
}  // namespace

std::string_view name(GameStage stage) {
    return kNames[at(stage)];
}
std::string_view displayName(GameStage stage) {
    return kLabels[at(stage)];
}

std::string upperName(GameStage stage) {
    std::string out(displayName(stage));
    // std::toupper is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The match is exact and case-sensitive: "pro" is found, while "Pro" or an empty text falls back
// to beginner.
GameStage fromName(std::string_view text) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == text)
            return static_cast<GameStage>(i);
    return GameStage::beginner;
}

std::string qualified(std::string_view setName, GameStage stage) {
    return std::string(setName) + "." + std::string(name(stage));
}

int requiredWins(GameStage stage) {
    return kRequired[at(stage)];
}

std::optional<GameStage> next(GameStage stage) {
    // Champion is the last stage; adding 1 to it would produce a value with no entry in the
    // tables.
    if (stage == GameStage::champion)
        return std::nullopt;
    return static_cast<GameStage>(at(stage) + 1);
}

std::uint32_t colour(GameStage stage) {
    return kColours[at(stage)];
}

}  // namespace stages

namespace trainer_rules {

namespace {
// Entries run from beginner to champion. Pro and champion share the same limit in each row.
std::array<double, 4> thresholdRow(EventType event) {
    switch (event) {
        case EventType::airPistol10m:
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
            return {7, 8, 9, 9};
        case EventType::airRifle10m:
            return {8, 9, 10, 10};
        case EventType::sportsPistol25m:
        case EventType::standardPistol25m:
        case EventType::centreFire25m:
            return {6, 7, 8, 8};
        case EventType::rapidFire25m:
        case EventType::freePistol50m:
            return {5, 6, 7, 7};
    }
    return {7, 8, 9, 9};
}
}  // namespace

double scoreThreshold(EventType event, GameStage stage) {
    return thresholdRow(event)[static_cast<std::size_t>(stage)];
}

bool shotPasses(double decimalScore, double threshold) {
    // A score equal to the threshold passes: 9.0 against 9 does, 8.9 does not. The isfinite test
    // stops infinity, which would otherwise pass.
    return std::isfinite(decimalScore) && decimalScore >= threshold;
}

std::optional<ChampionCriteria> championCriteria(EventType event, GameStage stage) {
    if (stage != GameStage::champion)
        return std::nullopt;
    // The first number of each entry equals the champion limit for that event in thresholdRow, so
    // the two have to be changed together.
    switch (event) {
        case EventType::airPistol10m:
            return ChampionCriteria{9, 585, 60, false};
        case EventType::airRifle10m:
            return ChampionCriteria{10, 632, 60, true};
        case EventType::sportsPistol25m:
        case EventType::standardPistol25m:
        case EventType::centreFire25m:
            return ChampionCriteria{8, 480, 60, false};
        case EventType::rapidFire25m:
        case EventType::freePistol50m:
            return ChampionCriteria{7, 420, 60, false};
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
            return ChampionCriteria{9, 540, 60, true};
    }
    return std::nullopt;
}

std::string ChampionCriteria::formatShot(double value) const {
    if (decimalScoring)
        return format::fixed(value, 1);
    return format::integer(static_cast<long long>(std::trunc(value)));
}

std::string ChampionCriteria::toString() const {
    // The average is always taken over 60 shots: a minimum total of 585 gives 585 / 60 = 9.75.
    return "ChampionCriteria(minPerShot: " + format::shortest(minPerShot) +
           ", minTotal: " + format::shortest(minTotal) +
           ", requiredAvg: " + format::fixed(minTotal / 60.0, 2) +
           ", scoring: " + (decimalScoring ? "decimal" : "integer") + ")";
}

}  // namespace trainer_rules

namespace spread_rules {

double spreadThreshold(EventType event, GameStage stage) {
    static constexpr std::array<double, 4> kRifle{15, 10, 3.5, 2.2};
    static constexpr std::array<double, 4> kOther{60, 45, 30, 20};
    const auto i = static_cast<std::size_t>(stage);
    // Only 10 m air rifle uses the tighter row; the other events share one.
    return event == EventType::airRifle10m ? kRifle[i] : kOther[i];
}

}  // namespace spread_rules

namespace catch_me_rules {

double baseTargetScore(EventType event, GameStage stage) {
    static constexpr std::array<double, 4> kPistol{470, 500, 560, 580};
    static constexpr std::array<double, 4> kRifle{505, 535, 608, 627};
    const auto i = static_cast<std::size_t>(stage);
    if (event == EventType::airPistol10m)
        return kPistol[i];
    if (event == EventType::airRifle10m)
        return kRifle[i];
    // Events other than the two 10 m ones get 470 at each stage, so for them the stage matters
    // only through the head start limits.
    return 470;
}

double delta(EventType event, GameStage stage) {
    static constexpr std::array<double, 4> kPistol{1.0, 1.0, 0.7, 0.3};
    static constexpr std::array<double, 4> kRifle{0.5, 0.5, 0.3, 0.2};
    const auto i = static_cast<std::size_t>(stage);
    if (event == EventType::airPistol10m)
        return kPistol[i];
    if (event == EventType::airRifle10m)
        return kRifle[i];
    return 1.0;
}

double tenRadius(EventType event) {
    return event == EventType::airRifle10m ? 2.5 : 8.0;
}

int minVirtualShots(GameStage stage) {
    return stage == GameStage::beginner || stage == GameStage::amateur ? 7 : 3;
}

int maxVirtualShots(GameStage stage) {
    return stage == GameStage::beginner || stage == GameStage::amateur ? 12 : 7;
}

double proRataTargetScore(EventType event, GameStage stage, int virtualShotCount) {
    // Kept as doubles so that the division below is not cut to a whole number.
    const double smallest = minVirtualShots(stage);
    const double largest = maxVirtualShots(stage);
    // Moves the base by +5 at the shortest head start down to -5 at the longest. Champion air
    // pistol has a base of 580, so 3 virtual shots give 585, 5 give 580 and 7 give 575. A count
    // outside the limits is not clamped and shifts the target further.
    const double value = baseTargetScore(event, stage) + 5.0 -
                         (virtualShotCount - smallest) / (largest - smallest) * 10.0;
    return std::round(value);  // halves away from zero
}

double virtualShotAvg(EventType event, GameStage stage, std::optional<double> targetScore) {
    // A given target replaces the base one. For champion air pistol without one, 580 / 60 - 0.3 is
    // about 9.37, slightly under the pace the target needs.
    const double target = targetScore.value_or(baseTargetScore(event, stage));
    return target / 60.0 - delta(event, stage);
}

}  // namespace catch_me_rules

}  // namespace korvex
