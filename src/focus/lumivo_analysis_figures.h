#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/models/series.h"
#include "focus/focus_insights.h"
#include "focus/focus_score_scatter_painter.h"
#include "focus/focus_timeline_painter.h"
#include "focus/focus_types.h"

namespace korvex {

class DatabaseHelper;

// One figure of the session summary: what its chip says and in which colour.
struct FocusStatItem {
    std::string label;
    std::string value;
    unsigned color = 0;
    bool operator==(const FocusStatItem&) const = default;
};

// What the session focus analysis works out once its samples are in: the summary figures, the
// focus-score points with their correlation and the coaching remarks. The page only formats
// these. Every figure stays at its initial value when no match shot carries a focus level,
// whatever samples were stored.
class LumivoAnalysisFigures {
public:
    using SamplesBySeries = FocusInsightsEngine::SamplesBySeries;

    static LumivoAnalysisFigures compute(const std::vector<Series>& series,
                                         const SamplesBySeries& samplesBySeries);

    double sessionAvgFocus = 0;
    double shotAvgFocus = 0;
    double focusStability = 0;  // e^(-sigma/15) x 100
    int highFocusSeconds = 0;
    int totalBlinks = 0;
    std::string bestFocusShot;  // "#12: 10 @ 85%"
    std::string worstFocusShot;
    // Mean whole score at focus 70 or more / below 40, to one decimal (halves up).
    double highFocusAvgScore = 0;
    double lowFocusAvgScore = 0;
    std::vector<FocusScorePoint> scatterPoints;
    FocusScoreCorrelation correlation{0, 0, 0, QStringLiteral("Insufficient data")};
    std::vector<FocusInsight> insights;

    // The nine chips of "Session Summary", in order.
    std::vector<FocusStatItem> statItems() const;
    bool showsCorrelation() const { return scatterPoints.size() >= 2; }
    // The line under the scatter chart; empty below 15 points.
    std::string correlationCaption() const;
};

// The texts, colours and inputs of the analysis page's parts (the widgets draw these).
namespace lumivo_analysis {

inline constexpr unsigned kGreen = 0xFF4CAF50;
inline constexpr unsigned kAmber = 0xFFFFC107;
inline constexpr unsigned kRed = 0xFFF44336;
inline constexpr unsigned kGrey = 0xFF9E9E9E;
inline constexpr unsigned kLightRed = 0xFFE57373;
inline constexpr unsigned kBackground = 0xFF1A1A2E;
inline constexpr unsigned kCard = 0xFF2A2A2A;
inline constexpr unsigned kAppBar = 0xFF374151;

// Green from 70, amber from 50, else red.
unsigned focusColor(double focus);
// The tile colour of a remark's kind.
unsigned insightColor(InsightType type);
// The mean focus of samples (0 for none).
double meanFocus(const std::vector<FocusSample>& samples);

// A series card's header: "Series 3" and "Avg Focus: 72%" in the mean's colour, or "No focus
// data" in grey (readable on the dark card) without samples.
struct SeriesHeader {
    std::string title;
    std::string focus;
    unsigned focusColor = kGrey;
};
SeriesHeader seriesHeader(const Series& series, const std::vector<FocusSample>& samples);

// The full timeline of a series: its samples, one marker per match shot, the blinks.
FocusTimelinePainter timeline(const Series& series, const std::vector<FocusSample>& samples,
                              double fontSize);

// One card of the trimmed view: the shot and the samples from 10 s before it to 5 s after.
struct TrimmedShot {
    int shotNumber = 0;
    int score = 0;
    bool isInnerTen = false;
    std::optional<double> focusLevel;
    std::vector<FocusSample> samples;
    std::int64_t shotTimestamp = 0;
};
std::vector<TrimmedShot> trimmedShots(const Series& series,
                                      const std::vector<FocusSample>& samples);

// Columns of the trimmed grid for the window's shorter side: 1 below 600, 2 below 1200, else 3.
int trimmedColumns(double shortestSide);
// The charts' label size: 10 from a shorter side of 600, else 9.
double chartFontSize(double shortestSide);
// The way into the focus history is offered for a player with three sessions of samples.
bool offersFocusTrends(bool hasPlayer, int focusHistoryCount);

}  // namespace lumivo_analysis

// The page's load: the session's samples grouped by series, the figures and the number of the
// player's sessions with samples (read only with a player). A sample read that fails, or a row
// of the wrong kind, leaves everything at its initial value.
struct LumivoAnalysisLoad {
    LumivoAnalysisFigures::SamplesBySeries samplesBySeries;
    LumivoAnalysisFigures figures;
    int focusHistoryCount = 0;
    bool failed = false;
};
LumivoAnalysisLoad loadLumivoAnalysis(DatabaseHelper& database, const std::string& sessionId,
                                      const std::vector<Series>& series,
                                      const std::optional<std::string>& playerId);

}  // namespace korvex
