/*
 * Folds one finished session into a player's record and works out its averages, trends, next
 * target and personal bests. updateWithSession drives the steps: it removes non-finite figures,
 * turns away sessions with too few shots, and then hands results on. The window of recent sessions
 * gives the universal figures and the old lifetime figures take the session on top; both feed the
 * target, and the milestones read the verdict which the target step has just put in its history.
 * So the target must come after the first two and before the milestones. No state is kept between
 * calls, and the record passed in stays unchanged.
 */
#include "coach/rag_updater.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/analysis/sixty_shot_scale.h"
#include "core/clock.h"

namespace korvex::coach {

namespace {

// Halves go away from zero: 580.5 becomes 581 and -2.5 becomes -3.
int roundHalfAway(double value) {
    return static_cast<int>(std::lround(value));
}

std::optional<DateTime> readDate(const std::string& text) {
    // No text and unreadable text end the same way, as no date, so the caller has one case to
    // check.
    if (text.empty())
        return std::nullopt;
    return DateTime::tryParse(text);
}

// A session judged against no target (none set yet) is no evidence of hitting or missing one.
int expectedFor(const ExpectedTarget& old, const RagSessionSummary& summary) {
    // The target noted with the session wins over the record's current one. A result of 0 stands
    // for no target, and callers test for > 0.
    return summary.expectedWas ? *summary.expectedWas : old.nextScore;
}

// A session's total as every score figure of a record takes it: on the 60-shot scale, so that
// sessions of any length are measured against each other (a 600-shot practice is no best).
double scoreOf(const RagSessionSummary& s) {
    return sixty_shot_scale::scaled(s.totalScore, s.totalShots);
}

}  // namespace

double ListDoubleExt::average(const std::vector<double>& values) {
    if (values.empty())
        return 0.0;
    // The early return above keeps an empty list from becoming 0/0, a NaN that would spread into
    // the figures built on it.
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum / static_cast<double>(values.size());
}

int ListDoubleExt::indexOfMin(const std::vector<double>& values) {
    int index = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] < values[static_cast<std::size_t>(index)])
            index = static_cast<int>(i);
    return index;
}

// Works on its own copy, so the caller's summary keeps its values. One NaN let through would stay
// in the running lifetime average for good, as each new average is computed from the last.
RagSessionSummary finiteSummary(RagSessionSummary s) {
    auto fix = [](double& v) {
        if (!std::isfinite(v))
            v = 0.0;
    };
    // An optional figure is dropped rather than set to 0, because a group size of 0 mm would count
    // as the best group there is.
    auto fixOpt = [](std::optional<double>& v) {
        if (v && !std::isfinite(*v))
            v.reset();
    };
    fix(s.totalScore);
    fix(s.decimalScore);
    fix(s.durationMin);
    for (double& v : s.seriesScores)
        fix(v);
    fixOpt(s.groupSizeMm);
    fixOpt(s.mpiX);
    fixOpt(s.mpiY);
    fixOpt(s.avgIntervalSec);
    return s;
}

double RagUpdater::stdDev(const std::vector<double>& values) {
    // The sum is divided by n - 1 (sample deviation), so a single value has no spread to give and
    // would divide by zero.
    if (values.size() < 2)
        return 0.0;
    const double mean = ListDoubleExt::average(values);
    double sum = 0.0;
    for (double v : values)
        sum += (v - mean) * (v - mean);
    return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

double RagUpdater::calculateSlope(const std::vector<double>& values) {
    const std::size_t n = values.size();
    if (n < 2)
        return 0.0;
    const double mean = ListDoubleExt::average(values);
    // Positions are measured from their middle, so they sum to zero and the slope is simply num /
    // den. For 590, 592, 597 the mean is 593 and the centre 1: num = 3 + 0 + 4 = 7, den = 2, slope
    // 3.5 per session.
    const double centre = (static_cast<double>(n) - 1.0) / 2.0;
    double num = 0.0, den = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(i) - centre;
        num += (values[i] - mean) * d;
        den += d * d;
    }
    return den == 0.0 ? 0.0 : num / den;
}

TrendDirection RagUpdater::calculateTrend(const std::vector<double>& values) {
    if (values.size() < 2)
        return TrendDirection::stable;
    // Reads a rise as improvement, and a slope of exactly the threshold still counts as stable.
    // Values where less is better need the comparison turned round, as computeUniversalStats does
    // for group sizes.
    const double slope = calculateSlope(values);
    if (slope > kTrendThreshold)
        return TrendDirection::improving;
    if (slope < -kTrendThreshold)
        return TrendDirection::declining;
    return TrendDirection::stable;
}

PlayerRag RagUpdater::updateWithSession(const PlayerRag& rag, const RagSessionSummary& input) {
    // Comes before everything else, because the summary is also stored in the window and read
    // again on later updates.
    const RagSessionSummary summary = finiteSummary(input);
    // A few shots say too little: on the 60-shot scale they would set the best and the target.
    if (!sixty_shot_scale::comparable(summary.totalShots))
        return rag;
    std::vector<RagSessionSummary> sessions = rag.recentSessions;
    sessions.push_back(summary);
    // Drops the oldest from the front. The list must stay in the order of folding, since the
    // slopes take the index as time and the last entry as the latest session.
    if (sessions.size() > static_cast<std::size_t>(PlayerRag::kMaxRecentSessions))
        sessions.erase(sessions.begin(), sessions.end() - PlayerRag::kMaxRecentSessions);
    UniversalStats universal = computeUniversalStats(sessions);
    // Takes the old figures plus this one session, not the window, so sessions that have dropped
    // out of the window still count.
    LifetimeStats lifetime = updateLifetimeStats(rag.lifetime, summary);
    ExpectedTarget target = evaluateAndSetTarget(rag.expectedTarget, lifetime, summary, universal);
    // The last argument asks whether there was a target to judge this session by. It has to look
    // at the old target, as the new one is meant for the next session.
    RagMilestones milestones = updateMilestones(rag.milestones, summary, target,
                                                expectedFor(rag.expectedTarget, summary) > 0);
    // The parts are moved only here, after the last step that reads them.
    PlayerRag updated = rag.copyWith({.universal = std::move(universal),
                                      .recentSessions = std::move(sessions),
                                      .lifetime = std::move(lifetime),
                                      .expectedTarget = std::move(target),
                                      .milestones = std::move(milestones),
                                      .updatedAt = Clock::nowLocal().toIso8601String()});
    // Only a record folded under these rules has every figure on the scale.
    updated.version = PlayerRag::kScaledVersion;
    return updated;
}

// Sums shots instead of averaging rates, so long sessions weigh more: 30 of 60 and 0 of 30 give 30
// of 90, a third, where the mean of the two rates would be a quarter.
RagUpdater::Count RagUpdater::innerTenCount(const std::vector<RagSessionSummary>& sessions) {
    Count c;
    for (const auto& s : sessions) {
        c.part += s.innerTens;
        c.whole += s.totalShots;
    }
    return c;
}

RagUpdater::Count RagUpdater::targetHitCount(const std::vector<ExpectedVsActual>& history) {
    Count c;
    for (const auto& e : history) {
        // A pending entry is left out of both numbers, so it does not lower the hit rate; a miss
        // adds to the whole alone.
        if (e.result == "pending")
            continue;
        ++c.whole;
        if (e.result == "hit")
            ++c.part;
    }
    return c;
}

UniversalStats RagUpdater::computeUniversalStats(const std::vector<RagSessionSummary>& sessions) {
    UniversalStats u;
    if (sessions.empty())
        return u;
    u.sessionCount = static_cast<int>(sessions.size());
    u.lastSessionDate = sessions.back().date;
    std::vector<double> totals;
    long long shots = 0, flyers = 0;
    for (const auto& s : sessions) {
        // Scores go on the 60-shot scale while shots and flyers stay as fired, since those two are
        // only used as counts and as a rate.
        totals.push_back(scoreOf(s));
        shots += s.totalShots;
        flyers += s.flyerCount;
    }
    u.totalShots = static_cast<int>(shots);

    u.score.average = ListDoubleExt::average(totals);
    // Dereferencing is valid because an empty session list has already returned and each session
    // adds one total.
    u.score.best = *std::max_element(totals.begin(), totals.end());
    u.score.worst = *std::min_element(totals.begin(), totals.end());
    u.score.stdDev = stdDev(totals);
    u.score.trendSlope = calculateSlope(totals);
    u.score.trend = calculateTrend(totals);

    // A shrinking group is the improvement, so its slope reads the other way round.
    std::vector<double> groups;
    // Sessions without a group size close up, so the slope runs over measured sessions only. Sizes
    // of 30, 28 and 26 mm give -2 per session, which reads as improving.
    for (const auto& s : sessions)
        if (s.groupSizeMm)
            groups.push_back(*s.groupSizeMm);
    if (!groups.empty()) {
        u.groupSizeAvgMm = ListDoubleExt::average(groups);
        u.groupSizeBestMm = *std::min_element(groups.begin(), groups.end());
    }
    if (groups.size() >= 2) {
        const double slope = calculateSlope(groups);
        u.groupSizeTrend = slope < -kTrendThreshold  ? TrendDirection::improving
                           : slope > kTrendThreshold ? TrendDirection::declining
                                                     : TrendDirection::stable;
    }

    std::vector<double> offsets, xs, ys;
    for (const auto& s : sessions) {
        // This is the mean of the distances, not the distance of the mean. Sessions at (3, 4) and
        // (-3, -4) average 5 mm off, yet both tendencies below come out as centered.
        if (s.mpiX && s.mpiY)
            offsets.push_back(std::sqrt(*s.mpiX * *s.mpiX + *s.mpiY * *s.mpiY));
        if (s.mpiX)
            xs.push_back(*s.mpiX);
        if (s.mpiY)
            ys.push_back(*s.mpiY);
    }
    u.mpiAvgOffsetMm = ListDoubleExt::average(offsets);
    const double avgX = ListDoubleExt::average(xs);
    const double avgY = ListDoubleExt::average(ys);
    // A mean within 1 either way, the limit included, is centered; so is a record without any
    // stored positions, whose mean is 0.
    u.mpiTendencyX = avgX < -1 ? "left" : avgX > 1 ? "right" : "centered";
    // Stored y grows downward: a positive mean lies below the centre.
    u.mpiTendencyY = avgY > 1 ? "low" : avgY < -1 ? "high" : "centered";

    const Count inner = innerTenCount(sessions);
    u.innerTenRatePct =
        inner.whole > 0 ? static_cast<double>(inner.part) / static_cast<double>(inner.whole) * 100.0
                        : 0.0;
    std::vector<double> rates;
    // A session without shots has no rate, and the division must not meet it. Rates are in
    // percent, so the trend threshold here means 0.3 percentage points per session.
    for (const auto& s : sessions)
        if (s.totalShots > 0)
            rates.push_back(static_cast<double>(s.innerTens) / s.totalShots * 100.0);
    u.innerTenTrend = rates.size() < 2 ? TrendDirection::stable : calculateTrend(rates);

    std::vector<double> intervals;
    for (const auto& s : sessions)
        if (s.avgIntervalSec)
            intervals.push_back(*s.avgIntervalSec);
    u.rhythmAvgSec = ListDoubleExt::average(intervals);
    u.rhythmStdDevSec = stdDev(intervals);

    std::size_t positions = 0;
    for (const auto& s : sessions)
        positions = std::max(positions, s.seriesScores.size());
    // Averages the first series of the sessions, then the second, and so on. A shorter session is
    // left out of positions it never reached instead of counting as 0: {98, 95} and {96} give 97
    // and 95. The longest session has every position, so no list here is empty.
    for (std::size_t p = 0; p < positions; ++p) {
        std::vector<double> at;
        for (const auto& s : sessions)
            if (s.seriesScores.size() > p)
                at.push_back(s.seriesScores[p]);
        u.fatigueSeriesAvgs.push_back(ListDoubleExt::average(at));
    }
    if (positions > 0) {
        const auto& avgs = u.fatigueSeriesAvgs;
        u.fatigueWorstSeriesIndex = ListDoubleExt::indexOfMin(avgs);
        // The distance from the highest average to the lowest, whichever came first in the
        // session: 97 and 95 give 2.
        u.fatigueDropMagnitude = *std::max_element(avgs.begin(), avgs.end()) -
                                 avgs[static_cast<std::size_t>(u.fatigueWorstSeriesIndex)];
    }
    u.consistencySeriesStdDev = stdDev(u.fatigueSeriesAvgs);
    u.flyerRatePct =
        shots > 0 ? static_cast<double>(flyers) / static_cast<double>(shots) * 100.0 : 0.0;
    return u;
}

LifetimeStats RagUpdater::updateLifetimeStats(const LifetimeStats& old,
                                              const RagSessionSummary& summary) {
    const double total = scoreOf(summary);
    LifetimeStats l = old;
    l.totalSessions = old.totalSessions + 1;
    l.totalShots = old.totalShots + summary.totalShots;
    const int n = l.totalSessions;
    // Rebuilds the old sum from average and count: 580 over 4 sessions and a new 590 give (2320 +
    // 590) / 5 = 582. For the first session the old part is 0, so the average is its score.
    l.scoreAllTimeAvg = (old.scoreAllTimeAvg * old.totalSessions + total) / n;
    l.scoreAllTimeBest = total > old.scoreAllTimeBest ? total : old.scoreAllTimeBest;
    // A worst of 0 is "not set yet".
    l.scoreAllTimeWorst = (old.scoreAllTimeWorst == 0 || total < old.scoreAllTimeWorst)
                              ? total
                              : old.scoreAllTimeWorst;
    l.firstSessionDate =
        old.firstSessionDate ? old.firstSessionDate : std::optional<std::string>(summary.date);
    // Tests the old date, as the new one is already filled in: a first session has no span to
    // measure.
    if (old.firstSessionDate && n >= 2) {
        const auto first = readDate(*old.firstSessionDate);
        const auto current = readDate(summary.date);
        if (first && current) {
            // The difference is counted in microseconds and cut to whole days, 86,400,000,000 to a
            // day.
            const auto days =
                current->toLocal().difference(first->toLocal()).count() / 86'400'000'000LL;
            const double months = static_cast<double>(days) / 30.44;
            // Sessions on the same day, or dated before the first one, leave the earlier rate in
            // place, as does an unreadable date. 61 days make about 2 months.
            if (months > 0)
                l.improvementRatePerMonth = (l.scoreAllTimeAvg - old.scoreAllTimeWorst) / months;
        }
    }
    return l;
}

ExpectedTarget RagUpdater::evaluateAndSetTarget(const ExpectedTarget& old,
                                                const LifetimeStats& lifetime,
                                                const RagSessionSummary& summary,
                                                const UniversalStats& universal) {
    // Judges the finished session first and sets the next target afterwards, so the hit rate
    // behind the confidence already includes this session. Both sides are whole points on the
    // 60-shot scale.
    const int actual = roundHalfAway(scoreOf(summary));
    const int expected = expectedFor(old, summary);
    std::vector<ExpectedVsActual> history = old.history;
    if (expected > 0) {
        // Reaching the target exactly, a gap of 0, is a hit. Without a target nothing is added,
        // and the last history entry then belongs to an earlier session.
        const int gap = actual - expected;
        history.push_back({.expected = expected,
                           .actual = actual,
                           .result = gap >= 0 ? "hit" : "miss",
                           .gap = gap});
        if (history.size() > static_cast<std::size_t>(PlayerRag::kMaxRecentSessions))
            history.erase(history.begin(), history.end() - PlayerRag::kMaxRecentSessions);
    }
    std::vector<double> gaps;
    for (const auto& e : history)
        if (e.result != "pending" && e.gap)
            gaps.push_back(*e.gap);

    ExpectedTarget t;
    const Count hits = targetHitCount(history);
    t.hitRate =
        hits.whole > 0 ? static_cast<double>(hits.part) / static_cast<double>(hits.whole) : 0.0;
    t.avgGap = ListDoubleExt::average(gaps);
    const int a = roundHalfAway(universal.score.average);
    const int b = roundHalfAway(lifetime.scoreAllTimeBest);
    int candidate = a + 1;
    // An improving player is asked for twice the slope, held between 1 and 5 points. With a = 581,
    // a slope of 1.6 gives 3.2, rounded to 3, so 584; a slope of 4 gives 8, cut to 5, so 586.
    if (universal.score.trend == TrendDirection::improving)
        candidate = a + roundHalfAway(std::clamp(2.0 * universal.score.trendSlope, 1.0, 5.0));
    // The cap is applied last and wins: with a best of 583 that 586 becomes 585. The best already
    // includes this session.
    t.nextScore = std::min(b + 2, std::max(a - 5, candidate));
    // Needs both enough sessions and enough hits; 3 hits out of 5 just reach 0.6. With 5 sessions
    // but fewer hits it is medium.
    if (universal.sessionCount >= 5 && t.hitRate >= 0.6)
        t.confidence = "high";
    else if (universal.sessionCount < 3)
        t.confidence = "low";
    else
        t.confidence = "medium";
    t.basis = "trend";
    t.setAfterSession = summary.sessionId;
    t.setAt = Clock::nowLocal().toIso8601String();
    // The target is built from scratch, so what should outlive the old one has to be copied
    // across.
    t.subTargets = old.subTargets;
    t.history = std::move(history);
    return t;
}

RagMilestones RagUpdater::updateMilestones(const RagMilestones& old,
                                           const RagSessionSummary& summary,
                                           const ExpectedTarget& target, bool evaluated) {
    RagMilestones m = old;
    // The pointer leads into m.personalBests and is no longer valid once replace has run, so each
    // type is looked up right before it is compared.
    auto firstOf = [&](const char* type) -> const PersonalBest* {
        for (const auto& pb : m.personalBests)
            if (pb.type == type)
                return &pb;
        return nullptr;
    };
    auto replace = [&](const char* type, double value) {
        // Removes every entry of the type before adding one, which leaves a single best per type
        // even if the old record held duplicates.
        std::erase_if(m.personalBests, [&](const PersonalBest& pb) { return pb.type == type; });
        m.personalBests.push_back(
            {.type = type, .value = value, .date = summary.date, .sessionId = summary.sessionId});
    };
    const PersonalBest* score = firstOf("score");
    // A tie keeps the older best with its date. Without an entry the score has to beat 0.
    if (scoreOf(summary) > (score ? score->value : 0.0))
        replace("score", scoreOf(summary));
    if (summary.groupSizeMm) {
        const PersonalBest* group = firstOf("groupSizeMm");
        if (!group || *summary.groupSizeMm < group->value)
            replace("groupSizeMm", *summary.groupSizeMm);
    }
    // Only a session judged against a real target moves the streaks.
    if (evaluated && !target.history.empty())
        m.currentTargetHitStreak =
            target.history.back().result == "hit" ? old.currentTargetHitStreak + 1 : 0;
    // Comes after the current streak has moved: a hit on a streak of 2 with a best of 2 makes both
    // 3, and a miss after that resets the streak but leaves the best at 3.
    m.bestTargetHitStreak = std::max(old.bestTargetHitStreak, m.currentTargetHitStreak);
    return m;
}

}  // namespace korvex::coach
