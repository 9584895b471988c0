/*
 * Turns a run of session summaries into worded findings, with a confidence between 0 and 1 for
 * each. Seven detectors read the same list independently; a detector returns nothing when it has
 * too few sessions or the effect is too small. Five of them fit a straight line against session
 * position, the plateau measures the spread of recent scores, and the fatigue detector counts
 * sessions. detect runs them in a fixed order, drops the empty results and sorts the rest by
 * confidence.
 */
#include "coach/pattern_detector.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "coach/error_classifier.h"
#include "core/format.h"
#include "core/scoring/percent.h"

namespace korvex::coach {

namespace {

using format::fixed;
using Summaries = std::vector<SessionSummary>;

// An empty list gives 0 instead of a division by zero. The start value must stay 0.0, because an
// int start would make accumulate cut off the fraction at each addition.
double mean(const std::vector<double>& v) {
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / v.size();
}

// Keeps the list order, because linearSlope uses an element's position in the result as its x
// value.
template <typename F>
std::vector<double> values(const Summaries& s, F f) {
    std::vector<double> out;
    for (const auto& x : s)
        out.push_back(f(x));
    return out;
}

std::optional<SessionPattern> scoreTrend(const Summaries& s) {
    if (s.size() < 5)
        return std::nullopt;
    const auto v = values(s, [](const SessionSummary& x) { return x.decimalScore; });
    // The slope runs over the whole list, while the recent average in the message covers the last
    // five sessions.
    const double slope = PatternDetector::linearSlope(v);
    if (std::abs(slope) < 0.3)
        return std::nullopt;
    const std::size_t n = v.size();
    // The size test above guarantees five values, so the iterator stays inside the list. With
    // eight sessions this takes positions 3 to 7.
    const std::vector<double> last(v.end() - std::min<std::size_t>(n, 5), v.end());
    const std::string tail = " points per session over the last " + format::integer(n) +
                             " sessions. Recent average: " + fixed(mean(last), 1) +
                             " (overall: " + fixed(mean(v), 1) + ").";
    // The sign picks the wording and the size sets the confidence: a slope of -0.5 reads as a drop
    // of 0.5 with confidence 0.25, and from 2 points per session the confidence stays at 1.
    return SessionPattern{slope > 0
                              ? "Your scores have been improving by ~" + fixed(slope, 1) + tail
                              : "Your scores have dropped ~" + fixed(std::abs(slope), 1) + tail,
                          std::min(1.0, std::abs(slope) / 2), slope > 0};
}

std::optional<SessionPattern> groupTrend(const Summaries& s) {
    if (s.size() < 5)
        return std::nullopt;
    const double slope = PatternDetector::linearSlope(
        values(s, [](const SessionSummary& x) { return x.groupSize; }));
    if (std::abs(slope) < 0.5)
        return std::nullopt;
    // Smaller is better here, so the flag is true for a negative slope, the reverse of the score
    // trend. A change of 0.6 mm per session gives confidence 0.2.
    return SessionPattern{
        slope < 0 ? "Your group size is shrinking by ~" + fixed(std::abs(slope), 1) +
                        "mm per session. Your hold stability and shot process are improving."
                  : "Your group size has increased by ~" + fixed(slope, 1) +
                        "mm per session. Check your stance, grip, and hold time.",
        std::min(1.0, std::abs(slope) / 3), slope < 0};
}

std::optional<SessionPattern> plateau(const Summaries& s) {
    if (s.size() < 5)
        return std::nullopt;
    const auto v = values(s, [](const SessionSummary& x) { return x.decimalScore; });
    // Uses at most the ten latest sessions: a list of 7 is used whole, a list of 14 from position
    // 4 on.
    const std::size_t a = std::min<std::size_t>(v.size(), 10);
    const std::vector<double> last(v.end() - a, v.end());
    const double d = ErrorClassifier::stdDev(last);
    if (d > 4)
        return std::nullopt;
    // The band is twice the standard deviation, and the confidence falls as the spread grows: a
    // deviation of 1 gives a 2.0-point band and 0.64, the limit of 4 gives 0.16.
    return SessionPattern{"Your scores have been within a " + fixed(2 * d, 1) +
                              "-point band (avg " + fixed(mean(last), 1) + ") for the last " +
                              format::integer(a) +
                              " sessions. To break through, you may need to change your training "
                              "approach.",
                          std::min(1.0, (1 - d / 5) * 0.8), false};
}

std::optional<SessionPattern> mpiDrift(const Summaries& s) {
    if (s.size() < 4)
        return std::nullopt;
    const double sx =
        PatternDetector::linearSlope(values(s, [](const SessionSummary& x) { return x.mpiX; }));
    const double sy =
        PatternDetector::linearSlope(values(s, [](const SessionSummary& x) { return x.mpiY; }));
    // The two axis slopes combine into one speed whatever the direction: 0.3 and 0.4 mm give 0.5
    // mm per session and confidence 0.25.
    const double rate = std::sqrt(sx * sx + sy * sy);
    if (rate < 0.3)
        return std::nullopt;
    // The faster axis names the direction, and a tie goes to the vertical one. Positive y points
    // down the target.
    const std::string dir =
        std::abs(sx) > std::abs(sy) ? (sx > 0 ? "right" : "left") : (sy > 0 ? "down" : "up");
    return SessionPattern{"Your Mean Point of Impact has been drifting " + dir + " at ~" +
                              fixed(rate, 1) + "mm per session over " + format::integer(s.size()) +
                              " sessions. This suggests a gradual change in your stance, grip, or "
                              "sight alignment.",
                          std::min(1.0, rate / 2), false};
}

std::optional<SessionPattern> rhythmChange(const Summaries& s) {
    // Sessions without an interval are left out and the rest close up, so the slope is per session
    // with a reading, and four such sessions are needed.
    std::vector<double> v;
    for (const auto& x : s)
        if (x.avgIntervalSec)
            v.push_back(*x.avgIntervalSec);
    if (v.size() < 4)
        return std::nullopt;
    const double slope = PatternDetector::linearSlope(v);
    if (std::abs(slope) < 1.0)
        return std::nullopt;
    return SessionPattern{
        slope > 0 ? "Your average shot interval has increased by ~" + fixed(slope, 1) +
                        "s per session. This may indicate overthinking or loss of confidence in "
                        "your hold."
                  : "Your average shot interval has decreased by ~" + fixed(std::abs(slope), 1) +
                        "s per session. Faster rhythm can indicate confidence, but watch for "
                        "rushing.",
        std::min(1.0, std::abs(slope) / 4), false};
}

std::optional<SessionPattern> consistencyTrend(const Summaries& s) {
    if (s.size() < 5)
        return std::nullopt;
    const double slope = PatternDetector::linearSlope(
        values(s, [](const SessionSummary& x) { return x.meanRadius; }));
    if (std::abs(slope) < 0.2)
        return std::nullopt;
    return SessionPattern{slope < 0
                              ? "Your mean shot radius from MPI has decreased by ~" +
                                    fixed(std::abs(slope), 1) +
                                    "mm per session. Your shots are becoming more tightly grouped."
                              : "Your mean shot radius has increased by ~" + fixed(slope, 1) +
                                    "mm per session. Your shots are becoming more scattered.",
                          std::min(1.0, std::abs(slope) / 1.5), slope < 0};
}

std::optional<SessionPattern> recurringFatigue(const Summaries& s) {
    // k counts the sessions with exactly six series, the only ones that can be split into halves
    // of three; counted is the part of them that dropped.
    int k = 0, counted = 0;
    double total = 0;
    for (const auto& x : s) {
        if (x.seriesScores.size() != 6)
            continue;
        ++k;
        const auto& v = x.seriesScores;
        // Average of the first three series minus that of the last three: 95, 95, 95 against 93,
        // 94, 95 is a drop of 1 and counts.
        const double drop = (v[0] + v[1] + v[2]) / 3.0 - (v[3] + v[4] + v[5]) / 3.0;
        if (drop > 0.5) {
            ++counted;
            total += drop;
        }
    }
    if (k < 3)
        return std::nullopt;
    // The share of dropping sessions is both the test and the confidence, so 3 of 4 gives 0.75.
    // The average drop in the message is taken over the dropping sessions alone.
    const double share = static_cast<double>(counted) / k;
    if (share < 0.5)
        return std::nullopt;
    return SessionPattern{"In " + format::integer(percent::wholeShare(counted, k)) +
                              "% of your last " + format::integer(k) +
                              " sessions, your scores dropped an average of " +
                              fixed(total / std::max(counted, 1), 1) +
                              " points in series 4-6 compared to series 1-3. This is a consistent "
                              "stamina issue.",
                          std::min(1.0, share), false};
}

}  // namespace

// Closed-form least squares with positions 0, 1, 2 and so on as x. For 1, 3, 5 the sums are si 3,
// sy 9, siy 13 and sii 5, so the slope is (39 - 27) / (15 - 9) = 2.
double PatternDetector::linearSlope(const std::vector<double>& y) {
    const std::size_t n = y.size();
    if (n < 2)
        return 0;
    double si = 0, sy = 0, siy = 0, sii = 0;
    for (std::size_t i = 0; i < n; ++i) {
        si += i;
        sy += y[i];
        siy += i * y[i];
        sii += static_cast<double>(i) * i;
    }
    const double den = n * sii - si * si;
    return den == 0 ? 0 : (n * siy - si * sy) / den;
}

// Three sessions is the fatigue detector's minimum; the others ask for four or five themselves and
// return nothing on a shorter list.
std::vector<SessionPattern> PatternDetector::detect(const Summaries& sessions) {
    if (sessions.size() < 3)
        return {};
    std::vector<SessionPattern> out;
    // The elements of an initializer list are const, so p is taken by value and the move empties
    // that copy.
    for (auto p :
         {scoreTrend(sessions), groupTrend(sessions), plateau(sessions), mpiDrift(sessions),
          rhythmChange(sessions), consistencyTrend(sessions), recurringFatigue(sessions)})
        if (p)
            out.push_back(std::move(*p));
    // A stable sort keeps findings of equal confidence in the detector order above, so the same
    // input gives the same list.
    std::stable_sort(out.begin(), out.end(), [](const SessionPattern& a, const SessionPattern& b) {
        return a.confidence > b.confidence;
    });
    return out;
}

}  // namespace korvex::coach
