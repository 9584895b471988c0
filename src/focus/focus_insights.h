#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/models/series.h"
#include "focus/focus_types.h"

namespace korvex {

// The kind of a coaching remark, in the order the list shows them.
enum class InsightType { positive, suggestion, warning, neutral };
std::string toString(InsightType type);  // "InsightType.positive"

struct FocusInsight {
    std::string emoji;
    std::string title;
    std::string message;
    InsightType type = InsightType::neutral;
    double confidence = 0;
};

// Turns one finished session's focus into a few coaching remarks: fatigue towards the end, the
// focus range of the best scores, the spread between series and the shot-to-shot steadiness.
class FocusInsightsEngine {
public:
    using SamplesBySeries = std::map<std::string, std::vector<FocusSample>>;

    // Remarks above 0.5 confidence, positive first and neutral last (stable within a kind).
    static std::vector<FocusInsight> analyze(const std::vector<Series>& series,
                                             const SamplesBySeries& samplesBySeries);

    // The four rules, each yielding at most one remark (exposed for their tests).
    static std::vector<FocusInsight> analyzeFatigue(const std::vector<Series>& series,
                                                    const SamplesBySeries& samplesBySeries);
    static std::vector<FocusInsight> analyzeFocusBands(const std::vector<Series>& series);
    static std::vector<FocusInsight> analyzeSeriesComparison(const std::vector<Series>& series,
                                                             const SamplesBySeries& samplesBySeries);
    static std::vector<FocusInsight> analyzeConsistency(const std::vector<Series>& series);
};

}  // namespace korvex
