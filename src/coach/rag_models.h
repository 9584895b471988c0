#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

// The performance memory's records: per player, event and match mode (or "COMMON" across modes)
// what the shooter did lately and over time. Values only; every change builds a new record.
namespace korvex::coach {

// A stored row or JSON object holds a value of another kind than the one written: the whole
// row is refused, nothing of it is used.
class RagFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The memory's own trend (the dashboard and the focus history have others of the same name).
enum class TrendDirection { improving, declining, stable };
std::string_view trendName(TrendDirection trend);
// Exact name comparison; anything else (other text, other letter case, none) is stable.
TrendDirection trendFromValue(const Json* value);

// One finished session as the memory keeps it.
struct RagSessionSummary {
    std::string sessionId;
    std::string date;  // yyyy-MM-dd, local
    double totalScore = 0;
    double decimalScore = 0;
    int innerTens = 0;
    int totalShots = 0;
    std::optional<double> groupSizeMm{};
    std::optional<double> mpiX{};  // mm, right of the centre
    std::optional<double> mpiY{};  // mm, below the centre
    std::optional<double> avgIntervalSec{};
    std::vector<double> seriesScores{};
    double durationMin = 0;
    bool metExpectedTarget = false;
    std::optional<int> expectedWas{};
    int flyerCount = 0;

    Json toJson() const;
    static RagSessionSummary fromJson(const Json& object);
    bool operator==(const RagSessionSummary&) const = default;
};

struct ScoreStats {
    double average = 0;
    double best = 0;
    double worst = 0;
    double stdDev = 0;
    TrendDirection trend = TrendDirection::stable;
    double trendSlope = 0;  // points per session

    Json toJson() const;
    static ScoreStats fromJson(const Json& object);
    bool operator==(const ScoreStats&) const = default;
};

struct UniversalStats {
    int sessionCount = 0;
    int totalShots = 0;
    std::optional<std::string> lastSessionDate{};
    ScoreStats score;
    double groupSizeAvgMm = 0;
    double groupSizeBestMm = 0;
    TrendDirection groupSizeTrend = TrendDirection::stable;
    double mpiAvgOffsetMm = 0;
    std::string mpiTendencyX = "centered";
    std::string mpiTendencyY = "centered";
    double innerTenRatePct = 0;
    TrendDirection innerTenTrend = TrendDirection::stable;
    double rhythmAvgSec = 0;
    double rhythmStdDevSec = 0;
    std::vector<double> fatigueSeriesAvgs{};
    int fatigueWorstSeriesIndex = 0;
    double fatigueDropMagnitude = 0;
    double consistencySeriesStdDev = 0;
    double flyerRatePct = 0;
    double tensPct = 0;
    double ninesPct = 0;
    double belowNinePct = 0;

    Json toJson() const;
    static UniversalStats fromJson(const Json& object);
    bool operator==(const UniversalStats&) const = default;
};

struct LifetimeStats {
    int totalSessions = 0;
    int totalShots = 0;
    std::optional<std::string> firstSessionDate{};
    double scoreAllTimeAvg = 0;
    double scoreAllTimeBest = 0;
    double scoreAllTimeWorst = 0;
    double improvementRatePerMonth = 0;

    Json toJson() const;
    static LifetimeStats fromJson(const Json& object);
    bool operator==(const LifetimeStats&) const = default;
};

struct ExpectedVsActual {
    int expected = 0;
    std::optional<int> actual{};
    std::string result = "pending";  // "hit", "miss" or "pending"
    std::optional<int> gap{};        // actual - expected

    Json toJson() const;
    static ExpectedVsActual fromJson(const Json& object);
    bool operator==(const ExpectedVsActual&) const = default;
};

struct ExpectedTarget {
    int nextScore = 0;  // 0 while none was set
    std::string basis = "trend";
    std::string confidence = "low";
    std::optional<std::string> setAfterSession{};
    std::optional<std::string> setAt{};
    std::optional<Json> subTargets{};         // carried along, never filled
    std::vector<ExpectedVsActual> history{};  // oldest first, at most 20
    double hitRate = 0;
    double avgGap = 0;

    Json toJson() const;
    static ExpectedTarget fromJson(const Json& object);
    bool operator==(const ExpectedTarget&) const = default;
};

struct PersonalBest {
    std::string type;  // "score" or "groupSizeMm"
    double value = 0;
    std::string date;
    std::string sessionId;

    Json toJson() const;
    static PersonalBest fromJson(const Json& object);
    bool operator==(const PersonalBest&) const = default;
};

struct RagMilestones {
    std::vector<PersonalBest> personalBests{};
    int currentTargetHitStreak = 0;
    int bestTargetHitStreak = 0;

    Json toJson() const;
    static RagMilestones fromJson(const Json& object);
    bool operator==(const RagMilestones&) const = default;
};

// The fields copyWith may replace; what is not given is kept.
struct PlayerRagChanges {
    std::optional<UniversalStats> universal{};
    std::optional<Json> modeStats{};
    std::optional<std::vector<RagSessionSummary>> recentSessions{};
    std::optional<LifetimeStats> lifetime{};
    std::optional<ExpectedTarget> expectedTarget{};
    std::optional<RagMilestones> milestones{};
    std::optional<std::string> updatedAt{};
};

struct PlayerRag {
    static constexpr int kMaxRecentSessions = 20;
    static constexpr const char* kCommonMode = "COMMON";

    std::string playerId;
    std::string eventType;  // bare event name
    std::string matchMode;  // bare mode name, or "COMMON"
    UniversalStats universal;
    Json modeStats = Json::object();  // the cross-mode analysis in COMMON, else empty
    std::vector<RagSessionSummary> recentSessions{};  // oldest first, at most 20
    LifetimeStats lifetime;
    ExpectedTarget expectedTarget;
    RagMilestones milestones;
    // 1: folded under the first rules, which took every total as it stood, so a session of
    // another length than 60 shots may have set the score figures on its raw total.
    // kScaledVersion: every score figure on the 60-shot scale (what RagUpdater writes now).
    int version = 1;
    std::string updatedAt;
    static constexpr int kScaledVersion = 2;

    // The empty record of a key, updated now.
    static PlayerRag empty(std::string playerId, std::string eventType, std::string matchMode);
    PlayerRag copyWith(PlayerRagChanges changes) const;

    // The row of player_performance_rag: eleven columns, the JSON ones as text.
    Json toDbMap() const;
    // Reads a row; the JSON columns may hold text or decoded values. Throws RagFormatError on
    // a value of the wrong kind or a column that is not JSON.
    static PlayerRag fromDbMap(const Json& row);

    bool operator==(const PlayerRag&) const = default;
};

// Records of one player and event, keyed by match mode, in the order they were put in.
using RagMap = std::vector<std::pair<std::string, PlayerRag>>;

}  // namespace korvex::coach
