/*
 * Turns a session's shots and stored samples into the figures, texts and colours of its focus
 * analysis. loadLumivoAnalysis reads the samples first, gives up if that fails, passes them with
 * the series to compute, and last counts the player's focus history. compute fills one figures
 * object, which statItems and correlationCaption then put into words. The series header, timeline
 * and trimmed shots need no such object: they are built directly from one series and its samples.
 */
#include "focus/lumivo_analysis_figures.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/format.h"
#include "core/scoring/tenths.h"
#include "core/models/record_fields.h"
#include "database/database_helper.h"
#include "focus/focus_session_samples.h"

namespace korvex {

namespace {

// One match shot that carries a focus level, numbered among all match shots of the session.
struct ShotFocus {
    double focus;
    int score;
    int shotNum;
};

std::string shotText(const ShotFocus& s) {
    return "#" + std::to_string(s.shotNum) + ": " + std::to_string(s.score) + " @ " +
           format::fixed(s.focus, 0) + "%";
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values)
        sum += v;
    // No values give 0 instead of a division by zero.
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

}  // namespace

LumivoAnalysisFigures LumivoAnalysisFigures::compute(const std::vector<Series>& series,
                                                     const SamplesBySeries& samplesBySeries) {
    LumivoAnalysisFigures f;
    std::vector<ShotFocus> records;
    int shotNum = 0;
    for (const Series& s : series)
        for (const Shot& shot : s.shots) {
            // Counted before the focus check, so a shot without a level still uses up its number:
            // with levels on shots 1 and 3 only, the texts say #1 and #3.
            ++shotNum;
            if (shot.focusLevel)
                records.push_back({*shot.focusLevel, shot.score, shotNum});
        }
    // Without a shot that carries a level the figures stay at their defaults, even if samples
    // exist. The code below relies on this: it dereferences the best and worst record and divides
    // by the number of values.
    if (records.empty())
        return f;

    std::vector<double> shotFocus;
    for (const ShotFocus& r : records)
        shotFocus.push_back(r.focus);
    f.shotAvgFocus = mean(shotFocus);

    // Every stored sample counts here, those under no series (or an unknown one) included.
    std::vector<double> sampleFocus;
    for (const auto& [id, samples] : samplesBySeries)
        for (const FocusSample& sample : samples) {
            sampleFocus.push_back(sample.focus);
            if (sample.focus >= 70)
                ++f.highFocusSeconds;
            if (sample.blinkDetected)
                ++f.totalBlinks;
        }
    // Until here the field counts samples at 70 or more. Ten of them make one second, and the
    // integer division drops the remainder: 47 samples give 4.
    f.highFocusSeconds /= 10;
    f.sessionAvgFocus = sampleFocus.empty() ? f.shotAvgFocus : mean(sampleFocus);
    // Without samples the shots' own levels stand in, for the mean as well as the spread. Since
    // records isn't empty, neither is this list.
    const std::vector<double>& spread = sampleFocus.empty() ? shotFocus : sampleFocus;
    double squares = 0;
    for (double v : spread)
        squares += (v - f.sessionAvgFocus) * (v - f.sessionAvgFocus);
    const double sigma = std::sqrt(squares / static_cast<double>(spread.size()));
    // Maps the standard deviation to a percentage that falls as the focus varies more: 0 gives
    // 100, 15 gives about 37 and 30 about 14.
    f.focusStability = std::exp(-sigma / 15) * 100;

    // Of shots at the same focus the first in session order is named, as best and as worst.
    const auto best =
        std::max_element(records.begin(), records.end(),
                         [](const ShotFocus& a, const ShotFocus& b) { return a.focus < b.focus; });
    const auto worst =
        std::min_element(records.begin(), records.end(),
                         [](const ShotFocus& a, const ShotFocus& b) { return a.focus < b.focus; });
    f.bestFocusShot = shotText(*best);
    f.worstFocusShot = shotText(*worst);

    std::vector<double> high, low;
    // Shots from 40 up to but not including 70 enter neither mean; one at 55 counts only in the
    // other figures.
    for (const ShotFocus& r : records) {
        if (r.focus >= 70)
            high.push_back(r.score);
        if (r.focus < 40)
            low.push_back(r.score);
    }
    // Shown with one decimal: rounded half up from the exact sum (189 over 20 shots reads 9.5,
    // where 189.0 / 20 as a double lies just below 9.45).
    const auto scoreMean = [](const std::vector<double>& scores) {
        tenths::Sum sum;
        for (double v : scores)
            sum += v;
        return tenths::mean(sum, static_cast<std::int64_t>(scores.size()), 1);
    };
    if (!high.empty())
        f.highFocusAvgScore = scoreMean(high);
    if (!low.empty())
        f.lowFocusAvgScore = scoreMean(low);

    // The scatter uses the decimal score, whereas the high and low means above use the score
    // field.
    for (const Series& s : series)
        for (const Shot& shot : s.shots)
            if (shot.focusLevel)
                f.scatterPoints.push_back({*shot.focusLevel, shot.decimalScore, shot.isInnerTen});
    if (f.scatterPoints.size() >= 2)
        f.correlation = FocusScoreCorrelation::compute(f.scatterPoints);
    f.insights = FocusInsightsEngine::analyze(series, samplesBySeries);
    return f;
}

std::vector<FocusStatItem> LumivoAnalysisFigures::statItems() const {
    using namespace lumivo_analysis;
    const auto orDash = [](const std::string& text) {
        return text.empty() ? std::string(" - ") : text;
    };
    const auto scoreOrDash = [](double v) {
        return v > 0 ? format::fixed(v, 1) : std::string(" - ");
    };
    // The three percentages take their colour from their own value; the other items have a fixed
    // one.
    return {
        {"Session Focus", format::fixed(sessionAvgFocus, 1) + "%", focusColor(sessionAvgFocus)},
        {"Focus at Shot", format::fixed(shotAvgFocus, 1) + "%", focusColor(shotAvgFocus)},
        {"Focus Stability", format::fixed(focusStability, 0) + "%", focusColor(focusStability)},
        {"High Focus Time", std::to_string(highFocusSeconds) + "s", kGreen},
        {"Total Blinks", std::to_string(totalBlinks), kLightRed},
        {"Best Focus Shot", orDash(bestFocusShot), kGreen},
        {"Worst Focus Shot", orDash(worstFocusShot), kLightRed},
        {"High Focus Avg", scoreOrDash(highFocusAvgScore), kGreen},
        {"Low Focus Avg", scoreOrDash(lowFocusAvgScore), kLightRed},
    };
}

std::string LumivoAnalysisFigures::correlationCaption() const {
    // With fewer than 15 points there is no caption, although compute already fills the
    // correlation from two points on.
    if (scatterPoints.size() < 15)
        return {};
    const double r = correlation.r;
    const std::string value = format::fixed(r, 2);
    // The limits are tested on the unrounded r: 0.396 is shown as 0.40 but still gets the moderate
    // wording.
    if (r >= 0.4)
        return "Higher focus correlates with better scores (r = " + value + ")";
    if (r >= 0.2)
        return "Moderate link between focus and scores (r = " + value + ")";
    return "Focus and scores show little correlation (r = " + value + ")";
}

// ---- Parts of the page ------------------------------------------------------------------------

unsigned lumivo_analysis::focusColor(double focus) {
    return focus >= 70 ? kGreen : focus >= 50 ? kAmber : kRed;
}

unsigned lumivo_analysis::insightColor(InsightType type) {
    // Having no default label lets a compiler warn when an insight type is added without a colour;
    // until it gets one, it falls through to grey.
    switch (type) {
        case InsightType::positive:
            return kGreen;
        case InsightType::suggestion:
            return kAmber;
        case InsightType::warning:
            return kRed;
        case InsightType::neutral:
            break;
    }
    return kGrey;
}

double lumivo_analysis::meanFocus(const std::vector<FocusSample>& samples) {
    double sum = 0;
    for (const FocusSample& s : samples)
        sum += s.focus;
    return samples.empty() ? 0 : sum / static_cast<double>(samples.size());
}

lumivo_analysis::SeriesHeader lumivo_analysis::seriesHeader(
    const Series& series, const std::vector<FocusSample>& samples) {
    SeriesHeader h;
    // The index counts from 0, the title from 1.
    h.title = "Series " + std::to_string(series.index + 1);
    // Handled apart because meanFocus returns 0 for no samples, which would read as a real average
    // of 0% in red.
    if (samples.empty()) {
        h.focus = "No focus data";
        h.focusColor = kGrey;
    } else {
        const double m = meanFocus(samples);
        h.focus = "Avg Focus: " + format::fixed(m, 0) + "%";
        h.focusColor = focusColor(m);
    }
    return h;
}

// Needs the samples in time order, since the first and last one set the ends of the axis. All
// shots become markers here; the painter leaves out those beyond the axis.
FocusTimelinePainter lumivo_analysis::timeline(const Series& series,
                                               const std::vector<FocusSample>& samples,
                                               double fontSize) {
    FocusTimelinePainter p;
    p.samples = samples;
    for (const Shot& shot : series.shots)
        p.shotMarkers.push_back(
            {shot.timestamp.millisecondsSinceEpoch(), shot.score, shot.isInnerTen});
    for (const FocusSample& s : samples)
        if (s.blinkDetected)
            p.blinkTimes.push_back(s.timestamp);
    // Without samples both ends keep their initial 0, and the painter draws nothing.
    if (!samples.empty()) {
        p.startTimestamp = samples.front().timestamp;
        p.endTimestamp = samples.back().timestamp;
    }
    p.avgFocus = meanFocus(samples);
    p.fontSize = fontSize;
    return p;
}

std::vector<lumivo_analysis::TrimmedShot> lumivo_analysis::trimmedShots(
    const Series& series, const std::vector<FocusSample>& samples) {
    std::vector<TrimmedShot> out;
    int k = 0;
    for (const Shot& shot : series.shots) {
        const std::int64_t t = shot.timestamp.millisecondsSinceEpoch();
        // Numbers restart at 1 in each series, unlike those in compute: after a first series of
        // ten shots, the third shot of the next is 3 here and 13 there. samplesAroundShot searches
        // by halves, so the samples must be sorted by time.
        out.push_back(
            {++k, shot.score, shot.isInnerTen, shot.focusLevel, samplesAroundShot(samples, t), t});
    }
    return out;
}

int lumivo_analysis::trimmedColumns(double shortestSide) {
    // A side of 599 gives one column, 600 gives two and 1200 three.
    return shortestSide < 600 ? 1 : shortestSide < 1200 ? 2 : 3;
}

double lumivo_analysis::chartFontSize(double shortestSide) {
    return shortestSide >= 600 ? 10 : 9;
}

bool lumivo_analysis::offersFocusTrends(bool hasPlayer, int focusHistoryCount) {
    return hasPlayer && focusHistoryCount >= 3;
}

// ---- Load -------------------------------------------------------------------------------------

LumivoAnalysisLoad loadLumivoAnalysis(DatabaseHelper& database, const std::string& sessionId,
                                      const std::vector<Series>& series,
                                      const std::optional<std::string>& playerId) {
    LumivoAnalysisLoad load;
    std::optional<FocusSessionSamples> samples = loadFocusSessionSamples(database, sessionId);
    // Stops before compute, so a failed read is reported as such and not as a session without
    // focus data.
    if (!samples) {
        load.failed = true;
        return load;
    }
    // Moved out before compute runs, which therefore has to read from load; the map in samples
    // must not be used after this.
    load.samplesBySeries = std::move(samples->bySeries);
    load.figures = LumivoAnalysisFigures::compute(series, load.samplesBySeries);
    // Without a player there is no history to look up, so the query is skipped.
    if (playerId) {
        // The count only decides whether the history is offered; a failed read leaves it at 0.
        try {
            load.focusHistoryCount =
                static_cast<int>(database.getSessionsWithFocusData(*playerId).size());
        } catch (const std::exception&) {
        }
    }
    return load;
}

}  // namespace korvex
