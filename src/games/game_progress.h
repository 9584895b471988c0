#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/json.h"
#include "games/game_stage.h"

namespace korvex {

using StageCounts = std::array<long long, 4>;
using StageDates = std::array<std::optional<DateTime>, 4>;

// Reading the stored rows of the games: a missing or mistyped scalar throws
// std::invalid_argument naming the key, so that a damaged row never becomes a progress.
namespace game_rows {

std::string requireText(const Json& row, const char* key);
long long requireInteger(const Json& row, const char* key);
DateTime requireDate(const Json& row, const char* key);
double requireNumber(const Json& row, const char* key);
EventType eventNamed(const Json& row, const char* key);
// 1 is true; anything else (2, text, null) is false.
bool flag(const Json& row, const char* key);

// {"beginner":..,"amateur":..,"pro":..,"champion":..} with every stage present, in order.
std::string encodeCounts(const StageCounts& counts);
std::string encodeDates(const StageDates& dates);
// Per-stage JSON columns. An absent, null or empty text gives the default; text that is not a
// JSON object, or one entry of the wrong kind, gives the whole default map. A value that is not
// text at all throws when `strictKind` (the two newer games), else takes the default.
StageCounts decodeCounts(const Json& row, const char* key, bool strictKind);
// The unlock map's beginner defaults to `now` (missing or failed); the best-streak map has no
// default date.
StageDates decodeDates(const Json& row, const char* key, bool strictKind,
                       std::optional<DateTime> beginnerDefault);

}  // namespace game_rows

// The progress record the three games share: one player's standing in one event. Only the id's
// form, the text form and what equality compares differ between the games.
struct GameProgress {
    std::string id;
    std::string playerId;
    EventType eventType = EventType::airPistol10m;
    GameStage currentStage = GameStage::beginner;
    long long currentStreak = 0;
    long long totalSessions = 0;
    long long totalWins = 0;
    long long totalLosses = 0;
    DateTime lastPlayed;
    DateTime createdAt;
    DateTime updatedAt;
    StageCounts stageWins{};
    StageDates stageUnlockedAt{};
    StageCounts bestStreakPerStage{};
    StageDates bestStreakAchievedAt{};

    long long getWinsForStage(GameStage stage) const {
        return stageWins[static_cast<std::size_t>(stage)];
    }
    long long getBestStreakForStage(GameStage stage) const {
        return bestStreakPerStage[static_cast<std::size_t>(stage)];
    }
    std::optional<DateTime> getBestStreakDateForStage(GameStage stage) const {
        return bestStreakAchievedAt[static_cast<std::size_t>(stage)];
    }
    bool isStageUnlocked(GameStage stage) const {
        return stageUnlockedAt[static_cast<std::size_t>(stage)].has_value();
    }

    // The 15-entry row.
    Json toMap() const;

    // The outcome of one finished game session at `stage`: wins, streaks, best streaks, the
    // advance on the streak, and the totals. `now` stamps every date it sets.
    GameProgress afterWin(GameStage stage, const DateTime& now, bool setLastPlayed) const;
    GameProgress afterLoss(const DateTime& now, bool setLastPlayed) const;
    // The differences between this record and a stored row (stage, streak, wins, losses).
    std::vector<std::string> readBackDifferences(const Json& stored) const;

protected:
    static GameProgress newPlayerFields(std::string id, std::string playerId, EventType event,
                                        const DateTime& now);
    static GameProgress readFields(const Json& row, const DateTime& now, bool strictKind);
    std::string winPercentageText() const;
};

// The readback message of a completion whose write did not take.
std::string readBackFailure(const std::vector<std::string>& differences);

struct KXTrainerProgress : GameProgress {
    static KXTrainerProgress newPlayer(const std::string& playerId, EventType event,
                                       const DateTime& now);
    static KXTrainerProgress fromMap(const Json& row, const DateTime& now);
    std::string toString() const;
    bool operator==(const KXTrainerProgress& o) const {
        return id == o.id && playerId == o.playerId && eventType == o.eventType &&
               currentStage == o.currentStage && currentStreak == o.currentStreak;
    }
};

struct KXSpreadProgress : GameProgress {
    static KXSpreadProgress newPlayer(EventType event, const std::string& playerId,
                                      const DateTime& now);
    static KXSpreadProgress fromMap(const Json& row, const DateTime& now);
    std::string toString() const;
    bool operator==(const KXSpreadProgress& o) const {
        return id == o.id && playerId == o.playerId && eventType == o.eventType &&
               currentStage == o.currentStage && currentStreak == o.currentStreak;
    }
};

struct CatchMeProgress : GameProgress {
    static CatchMeProgress newPlayer(EventType event, const std::string& playerId,
                                     const DateTime& now);
    static CatchMeProgress fromMap(const Json& row, const DateTime& now);
    std::string toString() const;
    bool operator==(const CatchMeProgress& o) const {
        return id == o.id && currentStage == o.currentStage && currentStreak == o.currentStreak;
    }
};

}  // namespace korvex
