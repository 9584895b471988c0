/*
 * Turns focus values into short coaching remarks through four independent rules, whose results are
 * merged, filtered by confidence and sorted by kind. Two rules work on the mean of the samples
 * stored under a series id, the other two on the focus level noted on single shots, so a session
 * with just one of these sources can still get remarks. A rule answers with an empty list when it
 * has too little data. Nothing is kept between calls.
 */
#include "focus/focus_insights.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/format.h"
#include "core/scoring/tenths.h"

namespace korvex {

namespace {

std::string dp0(double v) { return format::fixed(v, 0); }
std::string dp1(double v) { return format::fixed(v, 1); }

// The empty result keeps a series without samples apart from one whose mean is 0 and avoids
// dividing by zero; both callers then skip the series.
std::optional<double> sampleMean(const Series& s, const FocusInsightsEngine::SamplesBySeries& samples) {
    const auto it = samples.find(s.id);
    if (it == samples.end() || it->second.empty())
        return std::nullopt;
    double sum = 0;
    for (const FocusSample& sample : it->second)
        sum += sample.focus;
    return sum / static_cast<double>(it->second.size());
}

std::vector<double> shotFocusLevels(const std::vector<Series>& series) {
    std::vector<double> levels;
    for (const Series& s : series)
        for (const Shot& shot : s.shots)
            if (shot.focusLevel)
                levels.push_back(*shot.focusLevel);
    return levels;
}

}  // namespace

// The enumerator's value is the index into the table, so the names must stay in the order of the
// enum.
std::string toString(InsightType type) {
    static const char* const names[] = {"positive", "suggestion", "warning", "neutral"};
    return std::string("InsightType.") + names[static_cast<int>(type)];
}

std::vector<FocusInsight> FocusInsightsEngine::analyze(const std::vector<Series>& series,
                                                       const SamplesBySeries& samplesBySeries) {
    std::vector<FocusInsight> all;
    for (auto&& part : {analyzeFatigue(series, samplesBySeries), analyzeFocusBands(series),
                        analyzeSeriesComparison(series, samplesBySeries), analyzeConsistency(series)})
        for (const FocusInsight& insight : part)
            if (insight.confidence > 0.5)
                all.push_back(insight);
    // Stability leaves remarks of one kind in the order in which the rules are called above.
    std::stable_sort(all.begin(), all.end(), [](const FocusInsight& a, const FocusInsight& b) {
        return static_cast<int>(a.type) < static_cast<int>(b.type);
    });
    return all;
}

std::vector<FocusInsight> FocusInsightsEngine::analyzeFatigue(const std::vector<Series>& series,
                                                              const SamplesBySeries& samplesBySeries) {
    if (series.size() <= 3)
        return {};
    std::vector<std::pair<std::size_t, double>> noted;  // position, mean
    for (std::size_t p = 0; p < series.size(); ++p)
        if (const auto m = sampleMean(series[p], samplesBySeries))
            noted.emplace_back(p, *m);
    if (noted.size() < 4)
        return {};
    double earlySum = 0;
    int earlyCount = 0;
    // Positions count from 0, so 1 to 3 are the second to fourth series, as the message says; the
    // first one is not part of the baseline.
    for (const auto& [p, m] : noted)
        if (p >= 1 && p <= 3) {
            earlySum += m;
            ++earlyCount;
        }
    if (earlyCount < 2)
        return {};
    const double early = earlySum / earlyCount;
    // Takes the last two series that have samples, which need not be the last two shot. With four
    // series in all they also belong to the baseline.
    const double late = (noted[noted.size() - 1].second + noted[noted.size() - 2].second) / 2;
    const double drop = early - late;
    // Confidence grows from 0 at a drop of 12 to 1 at 32. A fall from 80 to 56 is a drop of 24 and
    // gives 0.6, while drops up to 22 give at most 0.5 and do not get past analyze.
    if (drop > 12)
        return {{"😴", "Fatigue Detected",
                 "Focus dropped from " + dp0(early) + "% (series 2-4) to " + dp0(late) +
                     "% in the last 2 series — consider a breathing exercise between series.",
                 InsightType::warning, std::clamp((drop - 12) / 20, 0.0, 1.0)}};
    // A negative drop, meaning focus that rose, counts as steady too. A drop from 5 to 12 yields
    // no remark.
    if (drop < 5 && series.size() >= 5)
        return {{"💪", "Strong Endurance",
                 "Your focus remained steady throughout the match (" + dp0(late) +
                     "% in final series vs " + dp0(early) + "% baseline).",
                 InsightType::positive, 0.7}};
    return {};
}

std::vector<FocusInsight> FocusInsightsEngine::analyzeFocusBands(const std::vector<Series>& series) {
    struct Band {
        const char* label;
        std::vector<double> scores;
    };
    std::vector<Band> bands = {{"<40%", {}}, {"40-55%", {}}, {"55-70%", {}}, {"70-85%", {}}, {">85%", {}}};
    int points = 0;
    for (const Series& s : series)
        for (const Shot& shot : s.shots) {
            if (!shot.focusLevel)
                continue;
            const double f = *shot.focusLevel;
            // Lower bounds are inclusive: 55 goes into 55-70% and 70 into 70-85%. The indices must
            // match the order of the labels above.
            const std::size_t band = f < 40 ? 0 : f < 55 ? 1 : f < 70 ? 2 : f < 85 ? 3 : 4;
            bands[band].scores.push_back(shot.decimalScore);
            ++points;
        }
    if (points < 10)
        return {};
    // Decimal scores summed in whole tenths; the averages shown round half up from the sums.
    const auto quotient = [](const std::vector<double>& v) {
        tenths::Sum sum;
        for (double x : v)
            sum += x;
        return tenths::Quotient{sum.tenths(), static_cast<std::int64_t>(v.size())};
    };
    std::optional<std::size_t> best;
    tenths::Quotient bestMean;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const tenths::Quotient m = quotient(bands[i].scores);
        // A band needs five scores to compete, so one lucky shot cannot win. The strict comparison
        // leaves a tie with the lower band.
        if (bands[i].scores.size() >= 5 && m.value() > bestMean.value()) {
            best = i;
            bestMean = m;
        }
    }
    if (!best)
        return {};
    std::vector<double> outsideScores;
    for (std::size_t i = 0; i < bands.size(); ++i)
        if (i != *best)
            outsideScores.insert(outsideScores.end(), bands[i].scores.begin(),
                                 bands[i].scores.end());
    const tenths::Quotient outside = quotient(outsideScores);
    return {{"🎯", "Optimal Focus Zone",
             std::string("Your best scores come at ") + bands[*best].label +
                 " focus — shots in this range averaged " + dp1(bestMean.rounded(1)) + " vs " +
                 dp1(outside.rounded(1)) +
                 " outside it.",
             InsightType::positive, bands[*best].scores.size() >= 10 ? 0.9 : 0.7}};
}

std::vector<FocusInsight> FocusInsightsEngine::analyzeSeriesComparison(
    const std::vector<Series>& series, const SamplesBySeries& samplesBySeries) {
    if (series.size() < 2)
        return {};
    struct SeriesFocus {
        double avgFocus;
        std::string id;
        int index;
    };
    std::vector<SeriesFocus> records;
    // The index is the place in the full list counted from 1, so series without samples do not
    // shift the numbers in the message.
    for (std::size_t p = 0; p < series.size(); ++p)
        if (const auto m = sampleMean(series[p], samplesBySeries))
            records.push_back({*m, series[p].id, static_cast<int>(p) + 1});
    if (records.size() < 2)
        return {};
    // Puts the highest mean first and the lowest last. Among equal means the earlier series stays
    // in front, so a tie for lowest names the later one.
    std::stable_sort(records.begin(), records.end(),
                     [](const SeriesFocus& a, const SeriesFocus& b) { return a.avgFocus > b.avgFocus; });
    const SeriesFocus& b = records.front();
    const SeriesFocus& w = records.back();
    const double spread = b.avgFocus - w.avgFocus;
    // A spread just over 15 already gives more than 0.5, so analyze keeps it; 24 gives 0.8, and 30
    // or more gives 1.
    if (spread > 15)
        return {{"📊", "Series Focus Variation",
                 "Series " + std::to_string(b.index) + " was your best focus series (" + dp0(b.avgFocus) +
                     "%) and Series " + std::to_string(w.index) + " was your lowest (" +
                     dp0(w.avgFocus) + "%) — what changed between them?",
                 InsightType::suggestion, std::clamp(spread / 30, 0.5, 1.0)}};
    if (spread < 8 && records.size() >= 3)
        return {{"✅", "Consistent Across Series",
                 "Your focus was remarkably consistent across all series (only " + dp0(spread) +
                     "% variation). Great mental discipline.",
                 InsightType::positive, 0.7}};
    return {};
}

std::vector<FocusInsight> FocusInsightsEngine::analyzeConsistency(const std::vector<Series>& series) {
    const std::vector<double> levels = shotFocusLevels(series);
    if (levels.size() < 5)
        return {};
    double sum = 0;
    for (double x : levels)
        sum += x;
    const double m = sum / static_cast<double>(levels.size());
    double squares = 0;
    for (double x : levels)
        squares += (x - m) * (x - m);
    // Population deviation, dividing by the count itself. Levels 60, 80, 60, 80 and 70 have mean
    // 70 and squares summing to 400, so the result is the root of 80, about 8.9, which earns the
    // excellent remark.
    const double sigma = std::sqrt(squares / static_cast<double>(levels.size()));
    if (sigma > 20)
        return {{"💡", "Inconsistent Focus",
                 "Your shot-to-shot focus varied by ±" + dp0(sigma) +
                     "% — a consistent pre-shot routine could reduce this variation.",
                 InsightType::suggestion, 0.8}};
    if (sigma >= 10)
        return {{"ℹ️", "Moderate Focus Variance",
                 "Your focus varied by ±" + dp0(sigma) +
                     "% between shots. This is typical but could be improved with mental training.",
                 InsightType::neutral, 0.6}};
    // What remains is a deviation below 10, so from five levels on this rule does not stay silent.
    return {{"✅", "Excellent Consistency",
             "Your focus consistency is excellent (±" + dp0(sigma) +
                 "% variation) — strong mental discipline throughout the match.",
             InsightType::positive, 0.85}};
}

}  // namespace korvex
