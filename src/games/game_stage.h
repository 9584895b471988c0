#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/enums.h"

// The four stages the three training games share, and each game's per-stage table. The stage
// screens, the dialogs, the certificate texts and the services all read these tables, so a
// figure is changed in one place.
namespace korvex {

enum class GameStage { beginner, amateur, pro, champion };
// The games name their stages apart; the values and their order are the same.
using KXTrainerStage = GameStage;
using KXSpreadStage = GameStage;
using CatchMeStage = GameStage;

inline constexpr std::array<GameStage, 4> kGameStages{GameStage::beginner, GameStage::amateur,
                                                      GameStage::pro, GameStage::champion};

namespace stages {

std::string_view name(GameStage stage);         // "beginner"
std::string_view displayName(GameStage stage);  // "Beginner"
std::string upperName(GameStage stage);         // "BEGINNER"
// The first stage whose bare name equals the text, else beginner.
GameStage fromName(std::string_view text);
// "KXTrainerStage.beginner" and its like.
std::string qualified(std::string_view setName, GameStage stage);
// Consecutive wins that complete a stage: 1, 3, 5, 10.
int requiredWins(GameStage stage);
std::optional<GameStage> next(GameStage stage);
// Green, orange, blue, purple (ARGB).
std::uint32_t colour(GameStage stage);

}  // namespace stages

// DU Ruzezuredo: a shot passes when its decimal score is at least the stage's threshold.
namespace trainer_rules {

double scoreThreshold(EventType event, GameStage stage);
// A shot passes when its decimal score is at least the threshold; a score that is not a number
// never does. The service judges by it and the scoring screen colours the last shot by it.
bool shotPasses(double decimalScore, double threshold);

// The champion stage's further requirement on the match total.
struct ChampionCriteria {
    double minPerShot = 0;
    double minTotal = 0;
    int requiredShotCount = 60;
    bool decimalScoring = false;

    // One decimal with decimal scoring (632.0), else the whole part (585).
    std::string formatShot(double value) const;
    std::string toString() const;
};
// None below the champion stage.
std::optional<ChampionCriteria> championCriteria(EventType event, GameStage stage);

}  // namespace trainer_rules

// ZA Zevore: the group-size limit in millimetres.
namespace spread_rules {

double spreadThreshold(EventType event, GameStage stage);

}  // namespace spread_rules

// Darir Ed: the target, the opponent's strength and the virtual shot counts.
namespace catch_me_rules {

double baseTargetScore(EventType event, GameStage stage);
double delta(EventType event, GameStage stage);
// The ring spacing used to place virtual shots, mm.
double tenRadius(EventType event);
int minVirtualShots(GameStage stage);
int maxVirtualShots(GameStage stage);
// Fewer virtual shots give a higher target: base + 5 - (n - min) / (max - min) * 10, rounded
// half away from zero.
double proRataTargetScore(EventType event, GameStage stage, int virtualShotCount);
// What the opponent averages: the target's average less the stage's delta.
double virtualShotAvg(EventType event, GameStage stage, std::optional<double> targetScore = {});

}  // namespace catch_me_rules

}  // namespace korvex
