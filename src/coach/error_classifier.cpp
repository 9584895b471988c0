/*
 * Turns a session's shots, series scores and shot gaps into technique findings, each with wording,
 * a severity, a confidence and the figures behind it. classify drops misses and non-finite shots,
 * stops if fewer than five remain, then runs nine independent detectors and sorts what they return
 * by confidence. A detector returns nullopt when its sample is too small or its measure is under
 * its threshold. Clock analysis, flyer detection and series patterns are separate entry points
 * that share the same helpers. No state is kept between calls, but shots must arrive in firing
 * order, because halves, thirds and gaps are cut by position.
 */
#include "coach/error_classifier.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "coach/baseline_wording.h"
#include "core/analysis/group_analysis.h"
#include "core/format.h"
#include "core/scoring/percent.h"

namespace korvex::coach {

namespace {

using format::fixed;

std::string whole(long long v) {
    return format::integer(v);
}

// A share of counts as the texts show it, rounded once from the exact quotient: in whole
// percent, or with one decimal.
std::string wholePercent(long long count, long long total) {
    // Callers keep total above zero, either by an earlier size check or with std::max(n, 1).
    return format::integer(percent::wholeShare(count, total));
}
// The evidence entries use this finer form, while the descriptions quote whole percents of the
// same counts.
std::string percentOneDecimal(long long count, long long total) {
    return fixed(percent::share(count, total), 1);
}

// An empty vector gives 0 instead of dividing by zero; fatigue relies on this to bail out when its
// first half has no usable average.
double mean(const std::vector<double>& v) {
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / v.size();
}

// Keeps firing order, which directionalFatigue, mpiDrift and holdTrigger depend on. A miss (score
// of 0 or less) is dropped here, so positions in the result no longer match positions in the full
// shot list.
std::vector<Shot> scoredOf(const std::vector<Shot>& shots) {
    std::vector<Shot> out;
    for (const Shot& s : shots)
        if (s.score > 0 && ErrorClassifier::isFinite(s))
            out.push_back(s);
    return out;
}

// An hour absent from the histogram adds nothing. An hour listed twice would be counted twice, so
// zones must hold distinct hours.
int countIn(const std::map<int, int>& histogram, const std::vector<int>& hours) {
    int n = 0;
    for (int h : hours) {
        auto it = histogram.find(h);
        if (it != histogram.end())
            n += it->second;
    }
    return n;
}

bool contains(const std::vector<int>& hours, int h) {
    return std::find(hours.begin(), hours.end(), h) != hours.end();
}

const char* handWord(bool right) {
    return right ? "right" : "left";
}

// Measures the share of scored shots in the three trigger hours for the shooting hand. Shots at
// the centre have no hour but still count in n, so they lower the share.
std::optional<TechniqueError> triggerSnatch(const std::vector<Shot>& scored, bool right) {
    const auto histogram = ErrorClassifier::getClockDistribution(scored);
    const auto zone = HandednessZones::triggerPullZone(right);
    const int count = countIn(histogram, zone);
    const int n = static_cast<int>(scored.size());
    // max(n, 1) keeps the division defined for an empty list, though classify passes at least five
    // shots.
    const double s = static_cast<double>(count) / std::max(n, 1);
    // Three of twelve hours would hold 25% of an even spread, so a finding starts a little above
    // that, at 30%.
    if (s < 0.30)
        return std::nullopt;
    const std::string label = HandednessZones::zoneLabel(zone);
    TechniqueError e;
    e.title = "Trigger Pull Bias";
    e.description = wholePercent(count, std::max(n, 1)) + "% of shots cluster at " + label +
                    " (expected ~25%). As a " + handWord(right) +
                    "-handed shooter, your trigger finger pulls the muzzle into this zone during "
                    "the final squeeze. This is a mechanical pattern, not a mental one  -  it is "
                    "directly correctable.";
    e.recommendation =
        "Straight-back squeeze drill: place a coin on the front sight during dry fire. If it "
        "falls toward " +
        label +
        ", the trigger pull is displacing the muzzle. Practice until the coin stays centred. "
        "Focus on using only the first pad of the trigger finger.";
    e.severity = s > 0.45   ? ErrorSeverity::severe
                 : s > 0.35 ? ErrorSeverity::moderate
                            : ErrorSeverity::mild;
    // Confidence grows from the even-spread 25%: it is 0.2 at the 30% threshold and full at 50%.
    // With 12 of 30 shots in the zone, s is 0.40, which gives moderate severity and confidence
    // 0.6.
    e.confidence = std::min(1.0, (s - 0.25) * 4);
    e.evidence = {{"zone_percentage", percentOneDecimal(count, std::max(n, 1))},
                  {"zone_positions", label},
                  {"shot_count_in_zone", whole(count)},
                  {"total_shots", whole(n)},
                  {"handedness", handWord(right)}};
    return e;
}

// Looks only at the shots clearly below the session's own mean and asks how many of them fall in
// the low zone, so a generally low group of good shots does not count.
std::optional<TechniqueError> anticipation(const std::vector<Shot>& scored) {
    std::vector<double> scores;
    for (const Shot& s : scored)
        scores.push_back(s.decimalScore);
    const double m = mean(scores);
    std::vector<Shot> low;
    // The margin is strict and relative: with a mean of 9.8, only shots under 9.5 are taken as
    // low.
    for (const Shot& s : scored)
        if (s.decimalScore < m - 0.3)
            low.push_back(s);
    // With fewer than five low shots one stray hit would swing the share too far; the check also
    // keeps the division below away from zero.
    if (low.size() < 5)
        return std::nullopt;
    const auto histogram = ErrorClassifier::getClockDistribution(low);
    const int count = countIn(histogram, HandednessZones::anticipationZone());
    const double a = static_cast<double>(count) / low.size();
    if (a < 0.40)
        return std::nullopt;
    TechniqueError e;
    e.title = "Anticipation Pattern";
    const auto lowCount = static_cast<long long>(low.size());
    e.description = wholePercent(count, lowCount) +
                    "% of your below-average shots land at 5-7 o'clock. When you shoot a poor "
                    "shot, it consistently goes low  -  this suggests anticipation or pushing the "
                    "pistol down at the moment of release.";
    e.recommendation =
        "Use the surprise break technique: apply steady increasing pressure without deciding "
        "when the trigger breaks. Ball-and-dummy drills reveal anticipation clearly  -  on an "
        "empty chamber, watch if the muzzle dips.";
    e.severity = a > 0.55   ? ErrorSeverity::severe
                 : a > 0.45 ? ErrorSeverity::moderate
                            : ErrorSeverity::mild;
    // Confidence starts at 0.15 at the 40% threshold. With 5 of 10 low shots in the zone, a is
    // 0.50, giving moderate severity and confidence 0.45.
    e.confidence = std::min(1.0, (a - 0.35) * 3);
    e.evidence = {{"low_shot_zone_pct", percentOneDecimal(count, lowCount)},
                  {"low_shots_in_zone", whole(count)},
                  {"total_low_shots", whole(static_cast<long long>(low.size()))}};
    return e;
}

// Returns the horizontal and vertical standard deviation through sx and sy, so gripPressure and
// breathing compare the same two figures.
void spreads(const std::vector<Shot>& scored, double& sx, double& sy) {
    std::vector<double> xs, ys;
    for (const Shot& s : scored) {
        xs.push_back(s.x);
        ys.push_back(s.y);
    }
    sx = ErrorClassifier::stdDev(xs);
    sy = ErrorClassifier::stdDev(ys);
}

// Mirror image of breathing: this one divides horizontal by vertical spread, that one the reverse.
// Both need a ratio above 1, so a session can get at most one of the two findings.
std::optional<TechniqueError> gripPressure(const std::vector<Shot>& scored) {
    if (scored.size() < 10)
        return std::nullopt;
    double sx = 0, sy = 0;
    spreads(scored, sx, sy);
    // Without vertical spread the ratio is undefined, so no finding is made.
    if (sy == 0)
        return std::nullopt;
    const double r = sx / sy;
    if (r < 1.5)
        return std::nullopt;
    TechniqueError e;
    e.title = "Horizontal Spread  -  Grip Issue";
    e.description = "Horizontal spread (" + fixed(sx, 1) + "mm) is " + fixed(r, 1) +
                    "x your vertical spread (" + fixed(sy, 1) +
                    "mm). This indicates inconsistent grip pressure or wrist lateral movement.";
    e.recommendation =
        "Focus on consistent grip pressure. Your grip should be firm but not tight. Check wrist "
        "is locked and pistol recoils straight back, not sideways.";
    e.severity = r > 2.5   ? ErrorSeverity::severe
                 : r > 1.8 ? ErrorSeverity::moderate
                           : ErrorSeverity::mild;
    // Exactly at the threshold of 1.5 the finding is reported with confidence 0. Spreads of 12 mm
    // by 6 mm give a ratio of 2.0, moderate severity and confidence 0.4; it is full from 2.75.
    e.confidence = std::min(1.0, (r - 1.5) * 0.8);
    e.evidence = {{"h_spread", fixed(sx, 1)}, {"v_spread", fixed(sy, 1)}, {"ratio", fixed(r, 2)}};
    return e;
}

std::optional<TechniqueError> breathing(const std::vector<Shot>& scored, EventType event) {
    if (scored.size() < 10)
        return std::nullopt;
    double sx = 0, sy = 0;
    spreads(scored, sx, sy);
    if (sx == 0)
        return std::nullopt;
    const double r = sy / sx;
    // Air rifle gets a lower threshold, so a smaller vertical stretch is already reported there.
    // The same t is the zero point of the confidence below.
    const double t = event == EventType::airRifle10m ? 1.3 : 1.5;
    if (r < t)
        return std::nullopt;
    TechniqueError e;
    e.title = "Vertical Spread  -  Breathing or Grip";
    e.description = "Vertical spread (" + fixed(sy, 1) + "mm) is " + fixed(r, 1) +
                    "x your horizontal spread (" + fixed(sx, 1) +
                    "mm). Shots scatter more vertically, suggesting release at different points "
                    "in your breathing cycle or vertical grip pressure changes.";
    e.recommendation =
        "Establish a consistent respiratory pause. Exhale naturally, pause at the bottom, and "
        "release within 5-8 seconds. If the hold extends beyond 8 seconds, put the gun down and "
        "restart. Also check grip pressure consistency  -  does your wrist droop during longer "
        "holds?";
    e.severity = r > 2.2   ? ErrorSeverity::severe
                 : r > 1.7 ? ErrorSeverity::moderate
                           : ErrorSeverity::mild;
    // A ratio of 1.8 gives confidence 0.4 for air rifle but 0.24 for other events, while the
    // severity limits are the same for both.
    e.confidence = std::min(1.0, (r - t) * 0.8);
    e.evidence = {{"v_spread", fixed(sy, 1)}, {"h_spread", fixed(sx, 1)}, {"ratio", fixed(r, 2)}};
    return e;
}

// Works on series totals and not on single shots, comparing the average of the first half of the
// series with that of the second. The caller passes at least four series, so both halves hold
// values.
std::optional<TechniqueError> fatigue(const std::vector<double>& series, bool sampleBaselines) {
    const std::size_t k = series.size();
    // With an odd count the middle series goes to the first half: five series split into 3 and 2,
    // six into 3 and 3.
    const std::size_t h = (k + 1) / 2;
    const std::vector<double> a(series.begin(), series.begin() + h);
    const std::vector<double> b(series.begin() + h, series.end());
    const double first = mean(a);
    const double second = mean(b);
    // A zero first half means there was no score to drop from.
    if (first == 0)
        return std::nullopt;
    const double drop = first - second;
    // A rise gives a negative drop, so it ends here too.
    if (drop < 1.0)
        return std::nullopt;
    // The strict comparison keeps the earliest series on a tie. w is a zero-based index, hence the
    // w + 1 in the texts.
    std::size_t w = 0;
    for (std::size_t i = 1; i < k; ++i)
        if (series[i] < series[w])
            w = i;
    TechniqueError e;
    e.title = "Fatigue Pattern";
    e.description = "Scores dropped " + fixed(drop, 1) + " points from first half (avg " +
                    fixed(first, 1) + ") to second half (avg " + fixed(second, 1) + "). Series " +
                    whole(static_cast<long long>(w + 1)) + " was your weakest at " +
                    fixed(series[w], 0) + ". " + baselineWording(sampleBaselines).averageDrop +
                    " is only ~0.2 points.";
    e.recommendation =
        "Add stamina training: progressive hold-time drills starting at 10s, building to 20s. "
        "Take a mini-reset before your weakest series  -  put the pistol down, close eyes for 15 "
        "seconds, 3 deep breaths. Treat it as a fresh 10-shot match.";
    e.severity = drop > 3   ? ErrorSeverity::severe
                 : drop > 2 ? ErrorSeverity::moderate
                            : ErrorSeverity::mild;
    // Series of 95, 94, 93, 92, 91 and 90 average 94 and then 91: the drop of 3.0 is moderate, as
    // severe needs more than 3, the confidence is 0.75, and the weakest series is 6.
    e.confidence = std::min(1.0, drop / 4);
    e.evidence = {{"first_half_avg", fixed(first, 1)},
                  {"second_half_avg", fixed(second, 1)},
                  {"drop_points", fixed(drop, 1)},
                  {"worst_series", "S" + whole(static_cast<long long>(w + 1))},
                  {"worst_score", fixed(series[w], 0)}};
    return e;
}

// Each gap is judged by the shot that ended it; a gap ended by a miss is not counted.
std::optional<TechniqueError> rushing(const std::vector<ShotGap>& intervals,
                                      const std::vector<Shot>& shots, std::size_t scoredCount,
                                      double averageShotScore) {
    // The minimum is on scored shots, not on gaps; too few gaps are caught later by the need for
    // three fast ones.
    if (scoredCount < 10)
        return std::nullopt;
    std::vector<double> secs;
    for (const ShotGap& g : intervals)
        secs.push_back(g.seconds);
    // The mean covers every gap passed in, including gaps whose ending shot is skipped below.
    const double m = mean(secs);
    // With a mean gap of 40 s, a gap counts as fast under 24 s, and the advice quotes 0.8 of the
    // mean, 32 s, as the minimum hold.
    const double limit = 0.6 * m;
    int fast = 0, fastLow = 0;
    for (const ShotGap& g : intervals) {
        // shotIndex points into the full shot list, misses included, so this must never be indexed
        // into the scored list. An index outside the list is skipped.
        if (g.shotIndex < 0 || g.shotIndex >= static_cast<int>(shots.size()))
            continue;
        const Shot& ended = shots[g.shotIndex];
        if (ended.score <= 0 || !ErrorClassifier::isFinite(ended))
            continue;
        if (g.seconds < limit) {
            ++fast;
            if (ended.decimalScore < averageShotScore)
                ++fastLow;
        }
    }
    if (fast < 3)
        return std::nullopt;
    // The check above leaves at least three fast shots, so the divisor cannot be zero.
    const double share = static_cast<double>(fastLow) / fast;
    if (share < 0.5)
        return std::nullopt;
    TechniqueError e;
    e.title = "Rushing Pattern";
    e.description = whole(fast) + " shots fired significantly faster than average (under " +
                    fixed(limit, 0) + "s vs " + fixed(m, 0) + "s avg). " +
                    wholePercent(fastLow, fast) +
                    "% of fast shots scored below your session average.";
    e.recommendation = "Use rhythm training with a minimum hold time of " + fixed(0.8 * m, 0) +
                       "s. Every shot deserves the same process regardless of remaining time.";
    e.severity = share > 0.7 ? ErrorSeverity::moderate : ErrorSeverity::mild;
    // Confidence runs from 0.4 at half the fast shots to 0.8 when all of them are low. With 3 low
    // out of 4 fast, the share is 0.75, giving moderate severity and confidence 0.6.
    e.confidence = std::min(1.0, share * 0.8);
    e.evidence = {{"fast_shots", whole(fast)},
                  {"fast_and_low", whole(fastLow)},
                  {"avg_interval", fixed(m, 1)}};
    return e;
}

// Each kept gap is paired with the scored shot that ended it.
std::optional<TechniqueError> holdTrigger(const std::vector<Shot>& scored, bool right) {
    const std::size_t n = scored.size();
    if (n < 15)
        return std::nullopt;
    // The pointers refer into scored, which outlives the kept list and is not changed while they
    // are used.
    struct Kept {
        double gap;
        const Shot* ended;
    };
    std::vector<Kept> kept;
    for (std::size_t i = 1; i < n; ++i) {
        // The gap runs between neighbouring scored shots, so a miss in between makes it span both
        // waits.
        const double g = ErrorClassifier::wholeSecondGap(scored[i - 1], scored[i]);
        // Gaps are whole seconds, so 6 to 179 pass. Very short gaps and long pauses would distort
        // the median, as neither reflects a normal hold.
        if (g > 5 && g < 180)
            kept.push_back({g, &scored[i]});
    }
    if (kept.size() < 10)
        return std::nullopt;
    std::vector<double> sorted;
    for (const Kept& k : kept)
        sorted.push_back(k.gap);
    std::sort(sorted.begin(), sorted.end());
    // For an even count this is the upper of the two middle values: with 18 gaps it is the tenth
    // smallest.
    const double median = sorted[sorted.size() / 2];
    // The low hours are merged into the trigger hours without repeats, so the label names each
    // hour once.
    std::vector<int> zone = HandednessZones::triggerPullZone(right);
    for (int h : HandednessZones::anticipationZone())
        if (!contains(zone, h))
            zone.push_back(h);
    int quickN = 0, quickZ = 0, longN = 0, longZ = 0;
    for (const Kept& k : kept) {
        const bool inZone = contains(zone, ErrorClassifier::clockHour(k.ended->x, k.ended->y));
        // A gap equal to the median counts as quick, so many equal gaps can leave the long side
        // small.
        if (k.gap > median) {
            ++longN;
            longZ += inZone;
        } else {
            ++quickN;
            quickZ += inZone;
        }
    }
    // Each side needs five shots before its share is compared; this also rules out a zero divisor.
    if (quickN < 5 || longN < 5)
        return std::nullopt;
    const double quick = static_cast<double>(quickZ) / quickN;
    const double lng = static_cast<double>(longZ) / longN;
    // The floor of 0.01 keeps the ratio finite when no quick shot landed in the zone: a long share
    // of 0.40 then gives a ratio of 40.
    const double ratio = lng / std::max(quick, 0.01);
    // Both limits must be met, because a high ratio between two tiny shares would say little.
    if (ratio < 1.4 || lng < 0.3)
        return std::nullopt;
    const std::string label = HandednessZones::zoneLabel(zone);
    TechniqueError e;
    e.title = "Long Hold -> Trigger Pull";
    e.description = "When you hold longer than " + fixed(median, 0) + "s, " +
                    wholePercent(longZ, longN) + "% of shots land at " + label + "  -  versus " +
                    wholePercent(quickZ, quickN) + "% for quicker shots. That's " +
                    fixed(ratio, 1) +
                    "x more likely. Long holds are degrading your trigger release as a " +
                    handWord(right) + "-handed shooter.";
    e.recommendation = "Set a maximum hold time of " + fixed(median, 0) +
                       " seconds. If you haven't released within that window, put the gun down "
                       "and restart the shot process. No shot is better than a pulled shot.";
    e.severity = ratio > 2.0   ? ErrorSeverity::severe
                 : ratio > 1.6 ? ErrorSeverity::moderate
                               : ErrorSeverity::mild;
    // If 2 of 10 quick and 3 of 8 long shots land in the zone, the shares are 0.20 and 0.375. The
    // ratio of 1.875 gives moderate severity and confidence 0.69.
    e.confidence = std::min(1.0, (ratio - 1.3) * 1.2);
    e.evidence = {{"median_interval", fixed(median, 1)},
                  {"fast_zone_pct", percentOneDecimal(quickZ, quickN)},
                  {"slow_zone_pct", percentOneDecimal(longZ, longN)},
                  {"ratio", fixed(ratio, 2)},
                  {"fast_total", whole(quickN)},
                  {"slow_total", whole(longN)},
                  {"zone", label}};
    return e;
}

// Compares the share of shots in the low and trigger hours between the two halves of the session
// and reports whichever zone grew more.
std::optional<TechniqueError> directionalFatigue(const std::vector<Shot>& scored, bool right) {
    const std::size_t n = scored.size();
    if (n < 20)
        return std::nullopt;
    // An odd shot goes to the second half, so 21 shots split into 10 and 11. Shares are used
    // instead of counts for that reason.
    const std::vector<Shot> first(scored.begin(), scored.begin() + n / 2);
    const std::vector<Shot> second(scored.begin() + n / 2, scored.end());
    const auto h1 = ErrorClassifier::getClockDistribution(first);
    const auto h2 = ErrorClassifier::getClockDistribution(second);
    // Both halves hold at least ten shots.
    const auto len1 = static_cast<long long>(first.size());
    const auto len2 = static_cast<long long>(second.size());
    auto share = [](int count, long long len) { return static_cast<double>(count) / len; };
    const auto low = HandednessZones::anticipationZone();
    const auto trig = HandednessZones::triggerPullZone(right);
    const int lowN1 = countIn(h1, low), lowN2 = countIn(h2, low);
    const int trigN1 = countIn(h1, trig), trigN2 = countIn(h2, trig);
    const double low1 = share(lowN1, len1), low2 = share(lowN2, len2);
    const double trig1 = share(trigN1, len1), trig2 = share(trigN2, len2);
    // On equal growth the trigger zone is reported. From here on, all counts, label and texts
    // follow this one choice.
    const bool droop = (low2 - low1) > (trig2 - trig1);
    const int c1 = droop ? lowN1 : trigN1;
    const int c2 = droop ? lowN2 : trigN2;
    const double s1 = share(c1, len1);
    const double s2 = share(c2, len2);
    const double increase = s2 - s1;
    // Growth is measured in share points, so a zone that shrank or held steady ends here.
    if (increase < 0.10)
        return std::nullopt;
    const std::string label = HandednessZones::zoneLabel(droop ? low : trig);
    TechniqueError e;
    e.title = "Directional Drift in Second Half";
    e.description =
        "Shots at " + label + " increased from " + wholePercent(c1, len1) + "% (first half) to " +
        wholePercent(c2, len2) + "% (second half). " +
        (droop ? "Your shots drift lower as the match progresses  -  likely wrist fatigue causing "
                 "the muzzle to droop, or grip pressure changing over time."
               : "Your trigger pull worsens in the second half of the match  -  muscle fatigue in "
                 "the trigger finger or grip hand causes the pull direction to become more "
                 "pronounced.");
    e.recommendation =
        "Consciously reset your grip and stance after series 3. Check shoulder position, wrist "
        "angle, and spine alignment. Add grip endurance training: squeeze a grip strengthener "
        "for 60 seconds between dry fire sets.";
    e.severity = increase > 0.18 ? ErrorSeverity::moderate : ErrorSeverity::mild;
    // Confidence is 0.5 at the threshold and full from 0.20. Going from 3 of 15 to 6 of 15 shots
    // is 20% to 40%: an increase of 0.20, moderate severity and confidence 1.0.
    e.confidence = std::min(1.0, 5 * increase);
    e.evidence = {{"zone", label},
                  {"first_half_pct", percentOneDecimal(c1, len1)},
                  {"second_half_pct", percentOneDecimal(c2, len2)},
                  // c2 / len2 - c1 / len1 over one denominator; above 0.10 here.
                  {"increase_pct", percentOneDecimal(c2 * len1 - c1 * len2, len1 * len2)},
                  {"type", droop ? "vertical_droop" : "trigger_degradation"}};
    return e;
}

// Compares the average hit position of the first third with that of the last. The middle third
// takes no part in the decision and appears only in the evidence.
std::optional<TechniqueError> mpiDrift(const std::vector<Shot>& scored) {
    const std::size_t n = scored.size();
    if (n < 30)
        return std::nullopt;
    // The remainder of the division falls to the last window: 31 shots give windows of 10, 10 and
    // 11.
    const std::size_t w = n / 3;
    // Averages the half-open range from..to; an empty range gives the centre instead of dividing
    // by zero.
    auto mpi = [&](std::size_t from, std::size_t to) {
        double sx = 0, sy = 0;
        for (std::size_t i = from; i < to; ++i) {
            sx += scored[i].x;
            sy += scored[i].y;
        }
        const double c = static_cast<double>(to - from);
        return to > from ? std::pair{sx / c, sy / c} : std::pair{0.0, 0.0};
    };
    const auto w1 = mpi(0, w), w2 = mpi(w, 2 * w), w3 = mpi(2 * w, n);
    const double dx = w3.first - w1.first;
    const double dy = w3.second - w1.second;
    const double drift = std::sqrt(dx * dx + dy * dy);
    if (drift < 1.5)
        return std::nullopt;
    // Positive y is read as down and positive x as right. The axis with the larger shift names the
    // direction, and a tie goes to the horizontal one.
    const std::string direction = std::abs(dy) > std::abs(dx) ? (dy > 0 ? "downward" : "upward")
                                                              : (dx > 0 ? "rightward" : "leftward");
    std::string advice;
    // Vertical shift is tested first, so sideways advice is given only when dy stays within 1 mm
    // either way. The minutes scale with the shot count at 75 per 60 shots: 40 shots give 50
    // minutes.
    if (dy > 1)
        advice =
            "Downward MPI drift suggests wrist fatigue  -  the muzzle gradually droops as grip "
            "strength fades over " +
            fixed(static_cast<double>(n) / 60.0 * 75.0, 0) + " minutes.";
    else if (dy < -1)
        advice =
            "Upward MPI drift suggests postural change  -  your shoulder may be rising or your "
            "body leaning back slightly as the match progresses.";
    else if (std::abs(dx) > 1)
        advice =
            "Lateral MPI drift suggests stance rotation or grip shifting on the pistol over "
            "the course of the match.";
    else
        advice = "General MPI drift indicates your zero point is changing during the match.";
    auto point = [](const std::pair<double, double>& p) {
        return "(" + fixed(p.first, 1) + ", " + fixed(p.second, 1) + ")";
    };
    TechniqueError e;
    e.title = "MPI Drifting " + direction + " During Match";
    e.description = "Your Mean Point of Impact shifted " + fixed(drift, 1) + "mm " + direction +
                    " from shots 1-" + whole(static_cast<long long>(w)) + " to shots " +
                    whole(static_cast<long long>(2 * w + 1)) + "-" +
                    whole(static_cast<long long>(n)) + ". Window 1 MPI: " + point(w1) +
                    "mm -> Window 3 MPI: " + point(w3) + "mm. " + advice;
    e.recommendation =
        "Reset your stance deliberately after series 3 (halfway). Check shoulder position, head "
        "angle, and spine alignment. Consider a brief stretch during the mid-match break. If the "
        "drift is consistent across sessions, review your standing position with your coach.";
    e.severity = drift > 3 ? ErrorSeverity::moderate : ErrorSeverity::mild;
    // A shift of dx 0.9 and dy 1.2 gives a drift of 1.5 mm, just enough for a mild finding with
    // confidence 0.3; confidence is full from 5 mm.
    e.confidence = std::min(1.0, drift / 5);
    e.evidence = {{"total_drift_mm", fixed(drift, 1)}, {"direction", direction},
                  {"drift_x", fixed(dx, 1)},           {"drift_y", fixed(dy, 1)},
                  {"window_1_mpi", point(w1)},         {"window_2_mpi", point(w2)},
                  {"window_3_mpi", point(w3)}};
    return e;
}

}  // namespace

const char* severityName(ErrorSeverity severity) {
    switch (severity) {
        case ErrorSeverity::mild:
            return "mild";
        case ErrorSeverity::moderate:
            return "moderate";
        case ErrorSeverity::severe:
            return "severe";
    }
    // Reached only for a value outside the enumerators, which then reads as the lowest level.
    return "mild";
}

// Returns the first entry with this key, or nullptr if there is none. The pointer refers into
// evidence, so it is valid only while this object lives and its evidence is unchanged.
const std::string* TechniqueError::evidenceValue(const std::string& key) const {
    for (const auto& [k, v] : evidence)
        if (k == key)
            return &v;
    return nullptr;
}

std::vector<int> HandednessZones::triggerPullZone(bool isRightHanded) {
    return isRightHanded ? std::vector<int>{8, 9, 10} : std::vector<int>{5, 6, 7};
}

// Three hours are taken as a consecutive run and shown by their ends: 8, 9, 10 gives "8-10
// o'clock". Any other number of hours is listed one by one, so three scattered hours would be
// mislabelled as a range.
std::string HandednessZones::zoneLabel(const std::vector<int>& hours) {
    if (hours.size() == 3)
        return whole(hours[0]) + "-" + whole(hours[2]) + " o'clock";
    std::string out;
    for (std::size_t i = 0; i < hours.size(); ++i)
        out += (i ? ", " : "") + whole(hours[i]) + " o'clock";
    return out;
}

// Takes a count and not the stored share, so the percentage is rounded once from whole numbers.
// Without scored shots the divisor becomes 1.
long long ClockAnalysis::zonePercent(int count) const {
    return percent::wholeShare(count, std::max(scoredShots, 1));
}

// Same measure as uniformity, computed from integers. hourDeviation12 is twelve times the summed
// deviation, so the divisor 2n becomes 24n. With 12 shots all in one hour the deviation is 132 +
// 11 * 12 = 264 out of 288, which leaves 24 / 288, about 8%.
long long ClockAnalysis::uniformityPercent() const {
    if (scoredShots <= 0)
        return 100;
    const long long whole = 24LL * scoredShots;
    return percent::wholeShare(std::clamp(whole - hourDeviation12, 0LL, whole), whole);
}

// An even spread ends early; otherwise every zone above its limit adds a clause, and the dominant
// zone is named only when none does.
std::string ClockAnalysis::interpretation() const {
    // The test uses the unrounded value, so 75.2 passes although the text shows 75%.
    if (uniformity > 75)
        return "Your shot distribution is well-balanced across all clock positions (uniformity: " +
               format::integer(uniformityPercent()) +
               "%). No significant directional bias detected.";
    std::vector<std::string> parts;
    if (triggerZoneShare > 0.30)
        parts.push_back(
            format::integer(zonePercent(triggerZoneCount)) + "% of shots cluster at " +
            HandednessZones::zoneLabel(HandednessZones::triggerPullZone(isRightHanded)) +
            "  -  a " + handWord(isRightHanded) + "-handed trigger pull signature");
    // For a left-handed shooter the trigger hours are also 5 to 7, so a share above 0.35 there
    // produces both this clause and the one above.
    if (lowZoneShare > 0.35)
        parts.push_back(
            format::integer(zonePercent(lowZoneCount)) +
            "% of shots go low (5-7 o'clock)  -  possible anticipation or wrist fatigue");
    if (highZoneShare > 0.30)
        parts.push_back(format::integer(zonePercent(highZoneCount)) +
                        "% of shots go high (11-1 o'clock)  -  possible heeling");
    if (parts.empty())
        parts.push_back("Dominant zone at " + HandednessZones::zoneLabel(dominantZone) + " (" +
                        format::integer(zonePercent(dominantZoneCount)) + "%)");
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? ". " : "") + parts[i];
    return out + ".";
}

int ErrorClassifier::clockHour(double x, double y) {
    return ClockPositionAnalyzer::getClockPosition(x, y);
}

bool ErrorClassifier::isFinite(const Shot& s) {
    return std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.decimalScore);
}

// Unlike scoredOf, this keeps misses, so detectFlyers can report them and include them in its
// mean.
std::vector<Shot> ErrorClassifier::finiteShots(const std::vector<Shot>& shots) {
    std::vector<Shot> out;
    out.reserve(shots.size());
    for (const Shot& s : shots)
        if (isFinite(s))
            out.push_back(s);
    return out;
}

// The difference is counted in microseconds. A gap of 59.9 s gives 59, and the result is negative
// if b was fired before a.
double ErrorClassifier::wholeSecondGap(const Shot& a, const Shot& b) {
    const auto us = b.timestamp.difference(a.timestamp).count();
    return static_cast<double>(us / 1000000);  // integer division truncates toward zero
}

// Population form, dividing by n and not n - 1: the values 2 and 4 give 1. Fewer than two values
// give 0, which the spread checks treat as no spread.
double ErrorClassifier::stdDev(const std::vector<double>& values) {
    if (values.size() < 2)
        return 0;
    const double m = mean(values);
    double sum = 0;
    for (double v : values)
        sum += (v - m) * (v - m);
    return std::sqrt(sum / values.size());
}

std::map<int, int> ErrorClassifier::getClockDistribution(const std::vector<Shot>& shots) {
    std::map<int, int> histogram;
    // All twelve hours are present even at zero, which lets analyzeClockDistribution read them
    // with at() without throwing.
    for (int h = 1; h <= 12; ++h)
        histogram[h] = 0;
    for (const Shot& s : shots) {
        // A shot within 0.1 of the centre has no meaningful direction and is left out, so the
        // counts can add up to less than the number of shots.
        if (!isFinite(s) || std::sqrt(s.x * s.x + s.y * s.y) < 0.1)
            continue;
        ++histogram[clockHour(s.x, s.y)];
    }
    return histogram;
}

ClockAnalysis ErrorClassifier::analyzeClockDistribution(const std::vector<Shot>& shots,
                                                        bool isRightHanded) {
    const std::vector<Shot> scored = scoredOf(shots);
    const int n = static_cast<int>(scored.size());
    const auto h = getClockDistribution(scored);
    // Starting at -1 lets the first window win even when all counts are zero, so an empty session
    // gets hours 1 to 3 with a count of 0.
    int bestStart = 1, bestSum = -1;
    // Tries every run of three neighbouring hours, wrapping past 12: a start of 11 reads 11, 12
    // and 1. On a tie the lowest start wins.
    for (int i = 1; i <= 12; ++i) {
        const int sum = h.at(i) + h.at(i % 12 + 1) + h.at((i + 1) % 12 + 1);
        if (sum > bestSum) {
            bestSum = sum;
            bestStart = i;
        }
    }
    ClockAnalysis c;
    c.dominantZone = {bestStart, bestStart % 12 + 1, (bestStart + 1) % 12 + 1};
    // A double, so the shares below are not cut off by integer division; at least 1, so an empty
    // session gives shares of 0.
    const double d = std::max(n, 1);
    c.scoredShots = n;
    c.dominantZoneCount = bestSum;
    c.triggerZoneCount = countIn(h, HandednessZones::triggerPullZone(isRightHanded));
    c.lowZoneCount = countIn(h, {5, 6, 7});
    c.highZoneCount = countIn(h, {11, 12, 1});
    c.dominantZoneShare = c.dominantZoneCount / d;
    c.triggerZoneShare = c.triggerZoneCount / d;
    c.lowZoneShare = c.lowZoneCount / d;
    c.highZoneShare = c.highZoneCount / d;
    if (n == 0) {
        c.uniformity = 100;  // no shot: nothing is uneven
    } else {
        double deviation = 0;
        for (const auto& [hour, count] : h) {
            deviation += std::abs(count - n / 12.0);
            c.hourDeviation12 += std::abs(12LL * count - n);
        }
        // If all shots share one hour, the deviation comes close to 2n, so dividing by 2n brings
        // the result near 0, while equal counts in every hour give 100.
        c.uniformity = std::clamp((1 - deviation / (2.0 * n)) * 100, 0.0, 100.0);
    }
    c.isRightHanded = isRightHanded;
    return c;
}

// A flyer scores more than 2.0 below the mean of all finite shots, the flyers included. Shot and
// series numbers count the finite shots, ten to a series: index 23 is shot 24 in series 3.
std::vector<FlyerShot> ErrorClassifier::detectFlyers(const std::vector<Shot>& all) {
    const std::vector<Shot> shots = finiteShots(all);
    std::vector<FlyerShot> out;
    const std::size_t n = shots.size();
    if (n < 10)
        return out;
    double sum = 0;
    for (const Shot& s : shots)
        sum += s.decimalScore;
    const double limit = sum / n - 2.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Shot& s = shots[i];
        if (!(s.decimalScore < limit))
            continue;
        FlyerShot f;
        f.shotNumber = static_cast<int>(i) + 1;
        f.seriesNumber = static_cast<int>(i / 10) + 1;
        f.decimalScore = s.decimalScore;
        // Near the centre the hour keeps its default, since no direction can be read there.
        if (std::sqrt(s.x * s.x + s.y * s.y) > 0.1)
            f.clockHour = clockHour(s.x, s.y);
        // The recovery average needs three following shots: in a 30-shot session index 26 is the
        // last to get one.
        if (i + 3 < n)
            f.recoveryAverage = (shots[i + 1].decimalScore + shots[i + 2].decimalScore +
                                 shots[i + 3].decimalScore) /
                                3.0;
        f.isLastInMatch = i == n - 1;
        f.isLastInSeries = i % 10 == 9;
        out.push_back(f);
    }
    return out;
}

std::optional<SeriesPatterns> ErrorClassifier::analyzeSeriesPatterns(
    const std::optional<std::vector<double>>& blockIntervals, const std::vector<double>& scores) {
    const std::size_t k = scores.size();
    if (k < 4)
        return std::nullopt;
    // Strict comparisons keep the earliest series on a tie, so worstIsLast is true only if the
    // last series is below all the others.
    std::size_t best = 0, worst = 0;
    for (std::size_t i = 1; i < k; ++i) {
        if (scores[i] > scores[best])
            best = i;
        if (scores[i] < scores[worst])
            worst = i;
    }
    SeriesPatterns p;
    p.bestScore = scores[best];
    p.worstScore = scores[worst];
    p.worstSeries = static_cast<int>(worst) + 1;
    p.worstIsLast = worst == k - 1;
    double others = 0;
    for (std::size_t i = 0; i < k; ++i)
        if (i != worst)
            others += scores[i];
    // The worst series is measured against the mean of the rest, so it does not pull down its own
    // yardstick. For 94, 95, 93 and 88 the rest average 94 and the drop is 6, which counts as a
    // collapse.
    p.collapseDrop = others / static_cast<double>(k - 1) - p.worstScore;
    p.hasCollapse = p.collapseDrop >= 3.0;
    if (blockIntervals && blockIntervals->size() >= 4) {
        const auto& b = *blockIntervals;
        // The last block is left out of the average it is compared with. Blocks of 40, 42, 38 and
        // 30 average 40 before the last, so the limit is 32 and the finish counts as rushed.
        const double before = std::accumulate(b.begin(), b.end() - 1, 0.0) / (b.size() - 1);
        p.rushedFinish = b.back() < 0.8 * before;
    }
    int run = 0;
    // Counts falls backwards from the last series and stops at the first rise or tie. Scores of
    // 95, 96, 94, 93 and 91 give a run of 3, so a decline needs four series in a row.
    for (std::size_t i = k - 1; i > 0 && scores[i] < scores[i - 1]; --i)
        ++run;
    p.progressiveDecline = run >= 3;
    return p;
}

// averageShotScore is used only by rushing, and sampleBaselines only picks the baseline wording in
// fatigue; neither affects the other detectors.
std::vector<TechniqueError> ErrorClassifier::classify(EventType event, bool isRightHanded,
                                                      const std::vector<double>& seriesScores,
                                                      const std::vector<ShotGap>& intervals,
                                                      const std::vector<Shot>& shots,
                                                      double averageShotScore,
                                                      bool sampleBaselines) {
    const std::vector<Shot> scored = scoredOf(shots);
    if (shots.empty() || scored.size() < 5)
        return {};
    std::vector<TechniqueError> out;
    auto add = [&out](std::optional<TechniqueError> e) {
        if (e)
            out.push_back(std::move(*e));
    };
    add(triggerSnatch(scored, isRightHanded));
    add(anticipation(scored));
    add(gripPressure(scored));
    add(breathing(scored, event));
    if (seriesScores.size() >= 4)
        add(fatigue(seriesScores, sampleBaselines));
    // Receives the full shot list, because the gap indices refer to it, along with the scored
    // count for its minimum.
    if (!intervals.empty())
        add(rushing(intervals, shots, scored.size(), averageShotScore));
    add(holdTrigger(scored, isRightHanded));
    add(directionalFatigue(scored, isRightHanded));
    add(mpiDrift(scored));
    // Highest confidence comes first. The stable sort leaves equal confidences in the order of the
    // calls above, so the same input gives the same order.
    std::stable_sort(out.begin(), out.end(), [](const TechniqueError& a, const TechniqueError& b) {
        return a.confidence > b.confidence;
    });
    return out;
}

}  // namespace korvex::coach
