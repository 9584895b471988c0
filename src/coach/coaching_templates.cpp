/*
 * Turns one finished AnalysisContext into the sentences of a coaching report. generateReport calls
 * one builder per section; each reads only the context and keeps no state, so a section can also
 * be built alone. Optional fields decide what is said: where a figure is absent, its sentence or
 * the whole section is left out. For a session of another length than 60 shots, baseline
 * comparisons go by scaledScore and comparisons with the shooter's own history by scaledDecimal,
 * and the texts name that scale. Most phrases that credit a baseline come from baselineWording.
 */
#include "coach/coaching_templates.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "coach/baseline_wording.h"
#include "core/format.h"

namespace korvex::coach {

namespace {

using format::fixed;
const std::string kSep = "  -  ";

std::string whole(long long v) {
    return format::integer(v);
}

// Gives "s" from two on; callers add the word only for a count of at least one.
std::string plural(std::size_t n) {
    return n >= 2 ? "s" : "";
}

// Averages the half-open range from..to, so mean(b, 0, 3) takes the first three values. An empty
// range gives 0 instead of dividing by zero; to must not exceed the size of v.
double mean(const std::vector<double>& v, std::size_t from, std::size_t to) {
    if (to <= from)
        return 0;
    return std::accumulate(v.begin() + from, v.begin() + to, 0.0) / (to - from);
}

// Picks the phrases for sample or recorded baselines in one place, so the builders need not test
// sampleBaselines themselves.
const BaselineWording& words(const AnalysisContext& c) {
    return baselineWording(c.sampleBaselines);
}

// The session's decimal total as its history is measured: on the 60-shot scale.
double comparedScore(const AnalysisContext& c) {
    // Without this, a 40-shot total of 415.6 would be held against a 60-shot average and always
    // look poor; it enters as 415.6 x 60 / 40 = 623.4.
    return c.scaledDecimal.value_or(c.decimalScore);
}

bool newBest(const AnalysisContext& c) {
    // A best of 0 means there is no earlier session, so a first session is not announced as a
    // record. Equalling the best counts.
    return c.bestScore > 0 && comparedScore(c) >= c.bestScore;
}

// " on the 60-shot scale" after a comparison with the history made on that scale, else "".
std::string historySuffix(const AnalysisContext& c) {
    return c.scaledDecimal ? " on the 60-shot scale" : "";
}

// The decimal total the history was compared with: "415.6 over 40 shots (623.4 on the 60-shot
// scale)" for a session of another length, else as it stands.
std::string comparedText(const AnalysisContext& c) {
    if (!c.scaledDecimal)
        return CoachingTemplates::formatScore(c.decimalScore);
    return CoachingTemplates::formatScore(c.decimalScore) + " over " + whole(c.matchShots) +
           " shots (" + CoachingTemplates::formatScore(*c.scaledDecimal) + " on the 60-shot scale)";
}

// Below 75 the word "percentile" is added, as in "55th percentile"; from 75 on ordinal already
// gives a full phrase, as "top 20%" for 80.
std::string pct(int p) {
    return p < 75 ? CoachingTemplates::ordinal(p) + " percentile" : CoachingTemplates::ordinal(p);
}

}  // namespace

// Whole totals lose the decimal and others keep one: 571 gives "571", 623.4 gives "623.4".
std::string CoachingTemplates::formatScore(double value) {
    if (value == std::floor(value))
        return fixed(value, 0);
    return fixed(value, 1);
}

// Splits the tier key at underscores and capitalises each piece: "world_class" becomes "World
// Class".
std::string CoachingTemplates::formatTierName(const std::string& key) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t cut = key.find('_', start);
        std::string piece =
            key.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        // An empty piece, from a doubled or trailing underscore, has no first letter to change.
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values.
        if (!piece.empty())
            piece[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(piece[0])));
        // start is 0 only for the first piece, so the blank goes between words and not in front.
        out += (start ? " " : "") + piece;
        if (cut == std::string::npos)
            break;
        start = cut + 1;
    }
    return out;
}

// From 75 on the rank is turned round to read as praise: 80 becomes "top 20%".
std::string CoachingTemplates::ordinal(int p) {
    if (p < 75)
        return whole(p) + "th";
    return "top " + whole(100 - p) + "%";
}

// The total as the baselines judged it. A 40-shot session of 380 reads "380 over 40 shots (570 on
// the 60-shot scale)", so the reader sees both the result and the figure behind the percentile.
std::string CoachingTemplates::judgedScore(const AnalysisContext& c) {
    if (!c.scaledScore)
        return formatScore(c.score);
    return formatScore(c.score) + " over " + whole(c.matchShots) + " shots (" +
           formatScore(*c.scaledScore) + " on the 60-shot scale)";
}

// Goes with baseline figures and so depends on scaledScore; historySuffix does the same for the
// shooter's own history and depends on scaledDecimal.
std::string CoachingTemplates::scaleSuffix(const AnalysisContext& c) {
    return c.scaledScore ? " on the 60-shot scale" : "";
}

std::string CoachingTemplates::buildHeadline(const AnalysisContext& c) {
    const std::string s = formatScore(c.score);
    // A new best comes before any verdict, so the percentile is not mentioned in that case. The
    // score shown is the session's own, though the best was judged on the 60-shot scale.
    if (newBest(c))
        return "New PB" + historySuffix(c) + "! " + s + kSep + "Outstanding.";
    if (!c.scorePercentile)
        return s + kSep + "Session complete.";
    const int p = *c.scorePercentile;
    // Limits are inclusive and tested from the top: 80 fails 90, passes 75 and gives "Strong
    // session."
    const char* verdict = p >= 90   ? "Elite performance."
                          : p >= 75 ? "Strong session."
                          : p >= 50 ? "Solid work."
                          : p >= 25 ? "Building foundations."
                                    : "Let's find the improvements.";
    return s + kSep + verdict;
}

std::string CoachingTemplates::buildScoreContext(const AnalysisContext& c) {
    std::string out;
    // The sentence names both percentile and tier, so without either one it falls back to the
    // plain score.
    if (!c.scorePercentile || !c.tier)
        out = "Score: " + (c.scaledDecimal ? comparedText(c) : formatScore(c.score)) + ".";
    else
        out = judgedScore(c) + " puts you at the " + pct(*c.scorePercentile) +
              " of " + words(c).competitionShooters + " (" + formatTierName(*c.tier) +
              " level).";
    // An average of 0 stands for no history and gives no comparison.
    if (c.averageScore > 0) {
        // Differences of up to 2 points either way are passed over in silence: against an average
        // of 610.0, a total of 612.5 is reported as 2.5 above, while 611.5 adds nothing.
        const double d = comparedScore(c) - c.averageScore;
        if (d > 2)
            out += " That's " + fixed(d, 1) + " above your average of " + fixed(c.averageScore, 1) +
                   historySuffix(c) + ".";
        else if (d < -2)
            out += " That's " + fixed(std::abs(d), 1) + " below your average of " +
                   fixed(c.averageScore, 1) + historySuffix(c) + ".";
    }
    if (newBest(c))
        out += " NEW PERSONAL BEST" + historySuffix(c) + kSep + "beating your previous " +
               fixed(c.bestScore, 1) + "!";
    return out;
}

// Gives nothing without a clock analysis; the comparison with the baseline is an extra sentence
// that needs clockBaseline too.
std::optional<std::string> CoachingTemplates::buildClockAnalysis(const AnalysisContext& c) {
    if (!c.clockAnalysis)
        return std::nullopt;
    std::string out = "Directional Analysis: " + c.clockAnalysis->interpretation();
    if (c.clockBaseline) {
        // The baseline gives each hour's share in percent already.
        double baselinePercent = 0;
        // Adds up the baseline for the same three hours that make up the shooter's trigger zone,
        // which depend on the shooting hand.
        for (int h : HandednessZones::triggerPullZone(c.isRightHanded)) {
            // Uses find because the map is const and operator[] would have to insert; an hour that
            // is not there adds nothing.
            auto it = c.clockBaseline->find(h);
            if (it != c.clockBaseline->end())
                baselinePercent += it->second;
        }
        const ClockAnalysis& clock = *c.clockAnalysis;
        // The share is a fraction and the baseline a percentage, hence the division. The sentence
        // needs more than 5 percentage points above: with a baseline of 31%, the share has to
        // exceed 0.36.
        if (clock.triggerZoneShare > baselinePercent / 100.0 + 0.05)
            out += " Compared to " + words(c).zoneAverage + " of " + fixed(baselinePercent, 0) +
                   "% in this zone, your " +
                   format::integer(clock.zonePercent(clock.triggerZoneCount)) +
                   "% is significantly elevated.";
    }
    return out;
}

std::string CoachingTemplates::buildPrimaryFinding(const AnalysisContext& c) {
    std::string out;
    if (!c.techniqueErrors.empty()) {
        // The first error is taken as the main one, so the list must arrive with the most
        // important error in front.
        const auto& e = c.techniqueErrors.front();
        out = "Primary Finding" + kSep + e.title + ": " + e.description;
    } else {
        out =
            "No significant technique errors detected. Your shot distribution and timing are "
            "within healthy ranges.";
    }
    // Flyers are reported whether or not a technique error was found.
    const std::size_t n = c.flyers.size();
    if (n >= 1) {
        out += "\n\nFlyers Detected: " + whole(static_cast<long long>(n)) + " shot" + plural(n) +
               " significantly below average. ";
        // Only the first three flyers are described, while the count in the sentence above covers
        // them all.
        for (std::size_t i = 0; i < std::min<std::size_t>(n, 3); ++i) {
            const FlyerShot& f = c.flyers[i];
            out += "Shot #" + whole(f.shotNumber) + " = " + fixed(f.decimalScore, 1) + " (S" +
                   whole(f.seriesNumber);
            // The last shot of the match is tested first, so a flyer that also ends its series is
            // named by the stronger fact. Such an entry reads "Shot #60 = 7.2 (S6, last shot of
            // match, 4 o'clock)."
            if (f.isLastInMatch)
                out += ", last shot of match";
            else if (f.isLastInSeries)
                out += ", last shot of series";
            if (f.clockHour)
                out += ", " + whole(*f.clockHour) + " o'clock";
            out += "). ";
            if (f.recoveryAverage)
                out += "Recovery: " + fixed(*f.recoveryAverage, 1) + " avg next 3. ";
        }
        // Goes through all the flyers, also those past the three described, and counts one that
        // ends both series and match once.
        const auto k = static_cast<std::size_t>(
            std::count_if(c.flyers.begin(), c.flyers.end(),
                          [](const FlyerShot& f) { return f.isLastInSeries || f.isLastInMatch; }));
        if (k >= 1)
            out += "Note: " + whole(static_cast<long long>(k)) + " flyer" + plural(k) +
                   " occurred on last shot of a series/match" + kSep +
                   "possible fatigue or rush to finish.";
    }
    return out;
}

std::optional<std::string> CoachingTemplates::buildFatigueAnalysis(const AnalysisContext& c) {
    const auto& s = c.seriesScores;
    const std::size_t n = s.size();
    // Fewer than four series are too few to speak of fatigue; this also leaves at least two series
    // in each half compared further down.
    if (n < 4)
        return std::nullopt;
    std::string out = "Series Scores: ";
    for (std::size_t i = 0; i < n; ++i)
        out += (i ? ", " : "") + std::string("S") + whole(static_cast<long long>(i + 1)) + ": " +
               fixed(s[i], 0);
    out += ". ";
    std::size_t b = 0, w = 0;
    // Strict comparisons keep the earlier series on a tie: 95, 97, 97, 93 gives best S2, worst S4
    // and a range of 4.
    for (std::size_t i = 1; i < n; ++i) {
        if (s[i] > s[b])
            b = i;
        if (s[i] < s[w])
            w = i;
    }
    out += "Best: S" + whole(static_cast<long long>(b + 1)) + " (" + fixed(s[b], 0) +
           "), Worst: S" + whole(static_cast<long long>(w + 1)) + " (" + fixed(s[w], 0) +
           "), Range: " + fixed(s[b] - s[w], 0) + " points. ";
    const auto& p = c.seriesPatterns;
    // One verdict is given, the strongest first: a collapse, then a steady decline, and only
    // without either the comparison of halves.
    if (p && p->hasCollapse) {
        out += "S" + whole(p->worstSeries) + " collapsed to " + fixed(p->worstScore, 0) + kSep +
               fixed(p->collapseDrop, 1) + " points below the average of other series. ";
        if (p->worstIsLast)
            out +=
                "This was the final series, suggesting fatigue or loss of concentration late "
                "in the match. ";
        if (p->rushedFinish)
            out += "Shot pace also accelerated in the final series" + kSep +
                   "a sign of rushing to finish. ";
    } else if (p && p->progressiveDecline) {
        out += "Scores declined progressively over the last 3+ series (" + fixed(p->bestScore, 0) +
               " to " + fixed(p->worstScore, 0) + "), suggesting building fatigue. ";
    } else {
        // With an odd count the middle series goes to the first half: five series split into three
        // and two, six into three and three.
        const std::size_t h = (n + 1) / 2;
        const double m1 = mean(s, 0, h), m2 = mean(s, h, n);
        // Positive means the second half was weaker: halves averaging 95.0 and 94.2 give 0.8 and
        // the "dropped" text.
        const double d = m1 - m2;
        // Less than half a point either way counts as steady. The next test takes drops of 0.5 or
        // more, which leaves gains of 0.5 or more for the last branch.
        if (std::abs(d) < 0.5)
            out += "Your stamina held well" + kSep + "only " + fixed(std::abs(d), 1) +
                   " point variation between halves. " + words(c).averageDrop +
                   " is ~0.2 points.";
        else if (d >= 0.5)
            out += "Your second half dropped " + fixed(d, 1) + " points versus the first half (" +
                   fixed(m1, 1) + " -> " + fixed(m2, 1) +
                   "). " + words(c).averageDrop + " is only ~0.2 points.";
        else
            out += "Interesting: your second half was actually " + fixed(std::abs(d), 1) +
                   " points BETTER than your first. You warmed up into the match.";
    }
    // The curve describes a match of six series, so its peak is mentioned only for a session of
    // the same length. The test for empty protects the begin() calls below.
    if (c.fatigueCurve && !c.fatigueCurve->empty() && n == 6) {
        int k = c.fatigueCurve->begin()->first;
        double best = c.fatigueCurve->begin()->second;
        // The map runs in series order and >= replaces on a tie, so of several equal peaks the
        // latest is named.
        for (const auto& [series, value] : *c.fatigueCurve)
            if (value >= best) {
                best = value;
                k = series;
            }
        // The verdicts above that end a sentence with a blank already part it from this one.
        if (out.back() != ' ')
            out += ' ';
        out += words(c).peakSentence(k);
    }
    return out;
}

std::optional<std::string> CoachingTemplates::buildRhythmAnalysis(const AnalysisContext& c) {
    if (!c.avgInterval)
        return std::nullopt;
    const double a = *c.avgInterval;
    std::string out = "Shot Rhythm: " + fixed(a, 0) + "s average interval";
    // Without a baseline median only the average is given; the check on the pace within the
    // session further down still runs.
    if (!c.rhythmMedian) {
        out += ". ";
    } else {
        const double m = *c.rhythmMedian;
        out += " (" + words(c).median + ": " + fixed(m, 0) + "s). ";
        // The normal range goes from 0.75 to 1.3 times the median, limits included: with a median
        // of 60 s, an average below 45 s is fast and one above 78 s is long.
        if (a < 0.75 * m)
            out += "You are shooting faster than " + words(c).mostShooters +
                   ". Fast rhythm is fine if scores hold, but monitor for rushing" + kSep +
                   "especially in the final series.";
        else if (a > 1.3 * m)
            out +=
                "You are holding longer than most shooters. Extended holds cause your wobble "
                "area to expand. Try releasing within 5-8 seconds of settling on target. If you "
                "haven't released in 8 seconds, put the gun down.";
        else
            out += "Your rhythm is within " + words(c).rhythmRange + ".";
    }
    // Works on the session's own intervals and needs no baseline. At least four blocks are
    // required for an early and a late average.
    if (c.blockIntervals && c.blockIntervals->size() >= 4) {
        const auto& b = *c.blockIntervals;
        // Compares the first three blocks with the last two. With exactly four blocks the third
        // counts on both sides, which softens the difference.
        const double early = mean(b, 0, 3);
        const double late = mean(b, b.size() - 2, b.size());
        // Shorter intervals mean a faster pace, so a positive difference is a speed-up. Blocks of
        // 50, 50, 50, 50, 40 and 36 s give 50 early and 38 late, and 12 is over the limit of 8.
        // The opposite test below catches a slowdown of more than 8 s.
        if (early - late > 8)
            out += " Warning: your pace accelerated from " + fixed(early, 0) + "s to " +
                   fixed(late, 0) + "s in the final series" + kSep +
                   "you may be rushing to finish.";
        else if (early - late < -8)
            out += " Your pace slowed from " + fixed(early, 0) + "s to " + fixed(late, 0) + "s" +
                   kSep + "possible loss of confidence or fatigue-induced hesitation.";
    }
    return out;
}

std::string CoachingTemplates::buildComparisonInsight(const AnalysisContext& c) {
    std::string out = "Group Size: " + fixed(c.groupSize, 1) + "mm";
    // The group rank is high when the group is small, so a rank of 80 is shown as "top 20%".
    out += c.groupPercentile ? " (top " + whole(100 - *c.groupPercentile) + "% " +
                                   words(c).groupRank + "). "
                             : std::string(". ");
    if (c.expectedGroupSize) {
        const double e = *c.expectedGroupSize;
        // Positive means a wider group than expected. Up to 3 mm either way, limits included,
        // counts as typical: with 30 mm expected, 33 mm still matches and 34 mm is reported as 4
        // mm larger.
        const double d = c.groupSize - e;
        if (d > 3)
            out += "Your group is " + fixed(d, 0) + "mm larger than typical for a " +
                   formatScore(c.scaledScore.value_or(c.score)) + "-level shooter" +
                   scaleSuffix(c) + " (expected ~" + fixed(e, 0) +
                   "mm). Tightening your group is your biggest lever for improvement.";
        else if (d >= -3)
            out += "Your group size matches the typical range for your score level.";
        else
            out += "Your group is actually " + fixed(std::abs(d), 0) +
                   "mm tighter than typical for your score level" + kSep +
                   "your aim point accuracy is strong. Focus on converting more 9s to 10s rather "
                   "than tightening groups further.";
    }
    // Both fields are needed, since the sentence names the tier and the distance to it; the
    // shooter in the top tier has neither.
    if (c.nextTier && c.pointsToNextTier)
        out += " Next target: " + formatTierName(*c.nextTier) + " tier (+" +
               fixed(*c.pointsToNextTier, 0) + " points" + scaleSuffix(c) + ").";
    return out;
}

std::optional<std::string> CoachingTemplates::buildCrossSessionTrend(const AnalysisContext& c) {
    if (c.patterns.empty())
        return std::nullopt;
    std::string positive, negative;
    // Keeps the first pattern of each kind, so the order of the list decides which ones are told.
    for (const auto& p : c.patterns) {
        if (p.isPositive && positive.empty())
            positive = "Positive trend: " + p.description;
        if (!p.isPositive && negative.empty())
            negative = "Area to watch: " + p.description;
    }
    // The lead-in text makes a found pattern non-empty even if its description is empty, so
    // empty() reliably means none of that kind. With only one kind present, the concatenation
    // below returns just that one, without a stray blank.
    if (!positive.empty() && !negative.empty())
        return positive + " " + negative;
    return positive + negative;
}

std::vector<std::string> CoachingTemplates::buildActionItems(const AnalysisContext& c) {
    std::vector<std::string> items;
    // At most two recommendations are taken, which leaves room for the tier target among three
    // items.
    for (std::size_t i = 0; i < std::min<std::size_t>(2, c.techniqueErrors.size()); ++i)
        items.push_back(c.techniqueErrors[i].recommendation);
    // The target is offered only when it is within 15 points. For a 40-shot session a converted 9
    // is shown as worth 60 / 40 = 1.5 points, because the distance is on the 60-shot scale too.
    if (c.nextTier && c.pointsToNextTier && *c.pointsToNextTier <= 15)
        // On the 60-shot scale one ring of a shorter session weighs 60 / shots points.
        items.push_back("Target: " + formatTierName(*c.nextTier) + " tier (+" +
                        fixed(*c.pointsToNextTier, 0) + " points needed" + scaleSuffix(c) +
                        "). Focus on converting 9s to 10s" + kSep +
                        (c.scaledScore && c.matchShots > 0
                             ? "each converted 9 is " +
                                   fixed(60.0 / c.matchShots, 1) + " points on that scale."
                             : std::string("each converted 9 is 1 point gained.")));
    // The list is never returned empty: with no error and no tier close enough, it advises keeping
    // the current process.
    if (items.empty())
        items.push_back(
            "Maintain your current shot process. Your technique metrics are within "
            "healthy ranges.");
    if (items.size() > 3)
        items.resize(3);
    return items;
}

// Collects the short sentences that apply and joins them at the end; with no figure to report the
// result is an empty string.
std::string CoachingTemplates::buildOneLiner(const AnalysisContext& c) {
    std::vector<std::string> parts;
    if (newBest(c))
        parts.push_back("New personal best! " + comparedText(c) + " beats your previous " +
                        fixed(c.bestScore, 1) + ".");
    if (c.scorePercentile)
        parts.push_back(judgedScore(c) + " puts you at the " + pct(*c.scorePercentile) +
                        " of " + words(c).shooters + " (" + (c.tier ? formatTierName(*c.tier) : "") +
                        " level).");
    if (c.groupPercentile)
        parts.push_back("Group size: " + fixed(c.groupSize, 1) + "mm (top " +
                        whole(100 - *c.groupPercentile) + "%).");
    if (!c.techniqueErrors.empty()) {
        const auto& e = c.techniqueErrors.front();
        // Which figure an error carries depends on its kind, so the zone percentage is tried first
        // and the ratio after it; without either, the text goes on with the severity alone.
        const std::string* v = e.evidenceValue("zone_percentage");
        if (!v)
            v = e.evidenceValue("ratio");
        parts.push_back(e.title + ": " + (v ? *v : std::string()) + kSep +
                        severityName(e.severity) + ".");
    }
    // A drop of one point or less is left out as too small to mention here.
    if (c.fatigueDrop && *c.fatigueDrop > 1)
        parts.push_back("Fatigue drop: " + fixed(*c.fatigueDrop, 1) + " points.");
    if (c.nextTier && c.pointsToNextTier)
        parts.push_back("Target: " + formatTierName(*c.nextTier) + " (+" +
                        fixed(*c.pointsToNextTier, 0) + " points" + scaleSuffix(c) + ").");
    std::string out;
    // The blank goes in front of every part but the first, so the line neither starts nor ends
    // with an added one.
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? " " : "") + parts[i];
    return out;
}

// The builders do not use each other's results, so their order here is free. A section whose
// builder returns nothing stays absent in the report, and it is for the reader of the report to
// skip it.
CoachingReport CoachingTemplates::generateReport(const AnalysisContext& c) {
    CoachingReport r;
    r.headline = buildHeadline(c);
    r.scoreContext = buildScoreContext(c);
    r.clockAnalysis = buildClockAnalysis(c);
    r.primaryFinding = buildPrimaryFinding(c);
    r.fatigueAnalysis = buildFatigueAnalysis(c);
    r.rhythmAnalysis = buildRhythmAnalysis(c);
    r.comparisonInsight = buildComparisonInsight(c);
    r.crossSessionTrend = buildCrossSessionTrend(c);
    r.actionItems = buildActionItems(c);
    r.oneLiner = buildOneLiner(c);
    return r;
}

}  // namespace korvex::coach
