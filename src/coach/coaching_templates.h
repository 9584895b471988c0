#pragma once

#include <optional>
#include <string>
#include <vector>

#include "coach/analysis_context.h"

namespace korvex::coach {

// The session's coaching texts, filled from fixed English templates.
struct CoachingReport {
    std::string headline;
    std::string scoreContext;
    std::optional<std::string> clockAnalysis{};
    std::string primaryFinding;
    std::optional<std::string> fatigueAnalysis{};
    std::optional<std::string> rhythmAnalysis{};
    std::string comparisonInsight;
    std::optional<std::string> crossSessionTrend{};
    std::vector<std::string> actionItems;  // 1 to 3
    std::string oneLiner;                  // may be empty
};

// Deterministic: the same context always gives the same report.
class CoachingTemplates {
public:
    static CoachingReport generateReport(const AnalysisContext& context);

    // 582 for a whole value, else one decimal.
    static std::string formatScore(double value);
    // "world_class" -> "World Class".
    static std::string formatTierName(const std::string& key);
    // Below 75: "55th"; from 75: "top 20%".
    static std::string ordinal(int percentile);
    // The score a percentile or tier is quoted for: "582", or for a session judged on the
    // 60-shot scale "415.6 over 40 shots (623.4 on the 60-shot scale)".
    static std::string judgedScore(const AnalysisContext& c);
    // " on the 60-shot scale" after points or a score level taken on that scale, else "".
    static std::string scaleSuffix(const AnalysisContext& c);

    static std::string buildHeadline(const AnalysisContext& c);
    static std::string buildScoreContext(const AnalysisContext& c);
    static std::optional<std::string> buildClockAnalysis(const AnalysisContext& c);
    static std::string buildPrimaryFinding(const AnalysisContext& c);
    static std::optional<std::string> buildFatigueAnalysis(const AnalysisContext& c);
    static std::optional<std::string> buildRhythmAnalysis(const AnalysisContext& c);
    static std::string buildComparisonInsight(const AnalysisContext& c);
    static std::optional<std::string> buildCrossSessionTrend(const AnalysisContext& c);
    static std::vector<std::string> buildActionItems(const AnalysisContext& c);
    static std::string buildOneLiner(const AnalysisContext& c);
};

}  // namespace korvex::coach
