#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/json.h"
#include "core/scoring/tenths.h"
#include "games/game_stage.h"

// One game session per match, per game: the rows of kx_trainer_sessions, kx_spread_sessions and
// catch_me_sessions, and the answers the services give for one shot.
namespace korvex {

// --- DU Ruzezuredo ------------------------------------------------------------------------------

struct KXTrainerSession {
    std::string id;
    std::string playerId;
    std::string sessionId;
    EventType eventType = EventType::airPistol10m;
    GameStage stage = GameStage::beginner;
    bool isSuccess = false;
    long long totalShots = 0;
    long long successfulShots = 0;
    long long failedShots = 0;
    std::vector<double> shotScores;
    std::vector<bool> shotResults;
    DateTime startTime;
    DateTime endTime;
    Duration duration{0};
    bool isPracticeMode = false;
    std::optional<std::string> failureReason;
    std::optional<Json> metadata;  // an object

    static KXTrainerSession create(const std::string& playerId, const std::string& sessionId,
                                   EventType event, GameStage stage, const DateTime& now);
    static KXTrainerSession fromMap(const Json& row);
    Json toMap() const;
    double scoreThreshold() const;
    std::string toString() const;
};

struct KXTrainerShotResult {
    bool success = false;
    bool gameOver = false;
    bool showDialog = false;
    std::optional<std::string> message;
    std::optional<double> score;
    std::optional<double> threshold;
};

// --- ZA Zevore ----------------------------------------------------------------------------------

struct KXSpreadSession {
    std::string id;
    std::string playerId;
    std::string sessionId;
    EventType eventType = EventType::airPistol10m;
    GameStage stage = GameStage::beginner;
    bool isSuccess = false;
    long long totalShots = 0;
    long long seriesPassed = 0;
    long long seriesFailed = 0;
    std::vector<double> seriesSpreads;
    std::vector<bool> seriesResults;
    std::vector<double> shotScores;
    double spreadThreshold = 0;
    DateTime startTime;
    std::optional<DateTime> endTime;
    Duration duration{0};
    std::optional<int> failedSeriesIndex;
    std::optional<int> failedAtShot;
    std::optional<std::string> failureReason;

    static KXSpreadSession create(EventType event, const std::string& playerId,
                                  const std::string& sessionId, GameStage stage,
                                  const DateTime& now);
    Json toMap() const;
    std::string toString() const;
};

struct KXSpreadShotResult {
    double spread = 0;
    bool exceeded = false;
    int seriesIndex = 0;
    int shotInSeries = 0;
    bool seriesComplete = false;
    std::optional<bool> seriesPassed;
    double threshold = 0;
    bool gameOver = false;
    // The game ended here but its end did not reach the database.
    bool saveFailed = false;
};

// --- Darir Ed -----------------------------------------------------------------------------------

struct VirtualShotPosition {
    double x = 0;
    double y = 0;
};

struct CatchMeSession {
    std::string id;
    std::string playerId;
    std::string sessionId;
    EventType eventType = EventType::airPistol10m;
    GameStage stage = GameStage::beginner;
    bool isSuccess = false;
    int totalShots = 0;
    int shooterShots = 0;
    int virtualShotCount = 0;
    // The shots of the match the game runs in, the opponent's head start included: 60 in the
    // 60-shot events, fewer where the event's game match is shorter (25 m and 50 m). Every count
    // of shots still to fire is taken from it. Not stored: the row keeps what was fired.
    int matchShots = 60;
    double targetScore = 0;
    std::vector<double> shotScores;
    std::vector<double> virtualShotScores;
    std::vector<VirtualShotPosition> virtualShotCoordinates;
    bool isGameOver = false;
    bool isTargetReached = false;
    DateTime startTime;
    std::optional<DateTime> endTime;
    Duration duration{0};
    std::optional<std::string> failureReason;

    static CatchMeSession create(EventType event, const std::string& playerId,
                                 const std::string& sessionId, GameStage stage,
                                 std::vector<VirtualShotPosition> positions, double targetScore,
                                 std::vector<double> virtualScores, const DateTime& now);
    Json toMap() const;

    int virtualShotsPlayed() const;
    double virtualTotal() const;
    double virtualTotalAll() const;
    double shooterTotal() const;
    double combinedTotal() const { return tenths::add(virtualTotal(), shooterTotal()); }
    double shooterAverage() const;
    // The shots the shooter fires in the match after the head start (0 when none is left).
    int catchUpShots() const;
    // The shots of the match still to come (0 once it has run its course).
    int shotsLeft() const;
    double requiredAverage() const;
    double progressPercentage() const;
    // One decimal for 10 m air rifle, else the whole part (cut toward zero).
    std::string formatScore(double value) const;
    std::string toString() const;
};

struct CatchMeShotResult {
    double score = 0;
    double combinedTotal = 0;
    double targetScore = 0;
    double neededAverage = 0;
    int shotsRemaining = 0;
    bool gameOver = false;
    bool targetReached = false;
    bool matchComplete = false;

    static CatchMeShotResult failure() {
        return CatchMeShotResult{.gameOver = true, .matchComplete = true};
    }
    std::string toString() const;
};

struct CatchMeServiceStatus {
    bool initialized = false;
    std::string message = "Not initialized";
    std::string toString() const;
};

// Whole seconds, the fraction dropped.
long long wholeSeconds(Duration d);
// Scores to one decimal joined by "," ("" for none).
std::string joinOneDecimal(const std::vector<double>& values);

}  // namespace korvex
