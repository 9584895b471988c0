#pragma once

#include <QString>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/enums.h"
#include "core/json.h"

namespace korvex::coach {

// An entry of the baselines file holds a value of another kind than its format has there. The
// lookup that met it throws; the coach's caller decides what to show.
class BaselineTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PerformanceTier {
    std::string description;
    int minScore = 0;
    std::string tier;
};

struct NextTier {
    std::string nextTier;
    double pointsNeeded = 0;
};

struct ExpectedGroupSize {
    double avgGroupSize = 0;
    double medianGroupSize = 0;
    int sampleCount = 0;
};

struct RhythmBaseline {
    double p25 = 0;
    double p50 = 0;
    double p75 = 0;
};

struct MomentumData {
    std::optional<double> afterHigh;  // after a 10
    std::optional<double> afterLow;   // after a shot below 9
    std::optional<double> afterMid;   // after a 9
    std::string description = "After 10 / After 9 / After <9 (integer scoring)";
};

// The reference figures the coach measures a session against (percentiles, tiers, group size
// per score band, rhythm, fatigue, clock distribution) for the qualification of the 10 m air
// pistol and air rifle, men and women, read once from the shipped baselines file. Every lookup
// answers neutrally when the file is missing or lacks the entry.
class BaselineRepository {
public:
    static constexpr const char* kFileName = "veyra_baselines_v1.2.1.min.json";

    // `filePath` empty: the file in the shipped data folder (coaching/ under assetsRoot()).
    explicit BaselineRepository(QString filePath = {});

    static BaselineRepository& instance();
    static void setInstance(BaselineRepository* repository);  // not owned; nullptr unregisters

    // Loads the file unless loaded; a failure is printed and leaves it unloaded (the next call
    // tries again). Never throws.
    void initialize();
    bool isLoaded() const { return loaded_; }
    // The document's version, or "unknown".
    std::string version() const;
    // True when the loaded file marks itself as sample data ("sample": true at the top).
    bool isSample() const;

    bool hasBaseline(EventType event, bool isMale) const;
    // 3 to 97 by the metric's percentiles; 50 without them.
    int getPercentileRank(EventType event, bool isMale, const std::string& metric,
                          double value) const;
    PerformanceTier getPerformanceTier(EventType event, double score) const;
    std::optional<NextTier> getNextTier(EventType event, double score) const;
    std::optional<ExpectedGroupSize> getExpectedGroupSize(EventType event, bool isMale,
                                                          double score) const;
    std::optional<RhythmBaseline> getRhythmBaseline(EventType event, bool isMale) const;
    std::optional<MomentumData> getMomentumData(EventType event, bool isMale) const;
    std::optional<std::map<int, double>> getGlobalFatigueCurve(EventType event, bool isMale) const;
    std::optional<std::map<int, double>> getClockBaseline(EventType event, bool isMale) const;

    // Which metrics are better when smaller.
    static bool isLowerBetter(const std::string& metric);

private:
    static std::optional<std::string> eventKey(EventType event, bool isMale);
    const Json* getStageData(EventType event, bool isMale) const;
    const Json* tierTable(EventType event) const;

    QString filePath_;
    std::optional<Json> document_;
    bool loaded_ = false;
};

}  // namespace korvex::coach
