/*
 * Turns a player's stored sessions into data points and computes the dashboard's statistics from
 * them. selectDataPoints filters the history, sorts it oldest first and converts each session
 * through sessionToDataPoint; the compute functions then work on those points alone and read
 * nothing from the database. Scores are summed and averaged as whole tenths, so that shown figures
 * round from exact values and not from doubles. No state is kept between calls: apart from loading
 * and cleanup, which go through database_, results depend on the arguments and, for the rolling
 * periods, on the clock.
 */
#include "analysis/analysis_service.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/group_analysis.h"
#include "core/scoring/percent.h"
#include "core/scoring/tenths.h"
#include "database/database_helper.h"
#include "database/history_rows.h"

namespace korvex {

namespace {

// 7 times 86400 seconds. The rolling periods are elapsed time back from now and not calendar days,
// unlike the custom range.
constexpr std::int64_t kSevenDaysSeconds = 604800;
constexpr std::int64_t kThirtyDaysSeconds = 2592000;

DateTime startOfDay(const DateTime& t) {
    const DateTime local = t.toLocal();
    return DateTime::local(local.year(), local.month(), local.day());
}

// The last microsecond of the local day. Callers compare with "later than", so a session at
// exactly this moment still belongs to the day.
DateTime endOfDay(const DateTime& t) {
    const DateTime local = t.toLocal();
    return DateTime::local(local.year(), local.month(), local.day(), 23, 59, 59, 999, 999);
}

}  // namespace

// The earliest start time a filter lets in, or no value for no lower bound. A custom filter
// without a start date is therefore open towards the past.
std::optional<DateTime> AnalysisService::cutoffDate(TimeFilter filter,
                                                    std::optional<DateTime> customStart) {
    const DateTime now = Clock::nowLocal();
    switch (filter) {
        case TimeFilter::days7:
            return now.subtract(std::chrono::seconds(kSevenDaysSeconds));
        case TimeFilter::days30:
            return now.subtract(std::chrono::seconds(kThirtyDaysSeconds));
        case TimeFilter::allTime:
            return std::nullopt;
        case TimeFilter::custom:
            return customStart;
    }
    return std::nullopt;
}

std::vector<SessionDataPoint> AnalysisService::loadPlayerSessions(
    const std::string& playerId, TimeFilter filter, std::optional<DateTime> customStart,
    std::optional<DateTime> customEnd, MatchTypeFilter matchTypeFilter) const {
    const std::vector<HistorySession> stored = loadPlayerHistory(playerId);
    return selectDataPoints(stored, filter, customStart, customEnd, matchTypeFilter);
}

std::vector<SessionDataPoint> AnalysisService::selectDataPoints(const std::vector<HistorySession>& stored,
                                                                TimeFilter filter,
                                                                std::optional<DateTime> customStart,
                                                                std::optional<DateTime> customEnd,
                                                                MatchTypeFilter matchTypeFilter) {
    // For a custom filter this is the picked moment itself, which is widened to the start of its
    // day below.
    std::optional<DateTime> cutoff = cutoffDate(filter, customStart);
    std::optional<DateTime> end;
    if (filter == TimeFilter::custom) {
        // A custom range names days: from the first moment of its first day to the last
        // moment of its last, whatever time of day the picker carried.
        if (cutoff)
            cutoff = startOfDay(*cutoff);
        if (customEnd)
            end = endOfDay(*customEnd);
    }
    // Pointers into stored, so that filtering and sorting copy no session; they stay valid because
    // stored is not changed while they are in use.
    std::vector<const HistorySession*> kept;
    kept.reserve(stored.size());
    for (const HistorySession& session : stored) {
        if (cutoff && session.startTime < *cutoff)
            continue;
        if (end && session.startTime > *end)
            continue;
        // A session without a fired shot has nothing to analyse and would pull the averages down.
        if (session.totalShotsFired() == 0)
            continue;
        if (!admits(matchTypeFilter, session.matchType))
            continue;
        kept.push_back(&session);
    }
    // The stable sort keeps sessions with equal start times in their stored order, so the result
    // is the same on each run. computeSummary relies on this order when best scores tie: the later
    // entry wins.
    std::stable_sort(kept.begin(), kept.end(), [](const HistorySession* a, const HistorySession* b) {
        return a->startTime < b->startTime;
    });
    std::vector<SessionDataPoint> points;
    points.reserve(kept.size());
    for (const HistorySession* session : kept)
        points.push_back(sessionToDataPoint(*session));
    return points;
}

int AnalysisService::cleanupUnfiredSessions(const std::string& playerId) const {
    return database_.deleteUnfiredSessions(playerId);
}

// Decides from sessions already loaded and hands the database just the ids to delete. A session
// counts as fired as soon as one series holds a match shot or a sighting shot, so one with
// sighters alone is kept; a session without any series is unfired.
int AnalysisService::cleanupUnfiredSessions(const std::string& playerId,
                                            const std::vector<HistorySession>& stored) const {
    std::vector<std::string> unfired;
    for (const HistorySession& session : stored) {
        const bool fired = std::any_of(session.series.begin(), session.series.end(), [](const HistorySeries& s) {
            return !s.shots.empty() || s.sightingShots > 0;
        });
        if (!fired)
            unfired.push_back(session.id);
    }
    return database_.deleteUnfiredSessions(playerId, unfired);
}

std::vector<HistorySession> AnalysisService::loadPlayerHistory(const std::string& playerId) const {
    return database_.getPlayerHistory(playerId);
}

// Converts to the history form first, so both forms of a session are judged by the same rules.
SessionCategory AnalysisService::categorizeSession(const Session& session) {
    return categorizeSession(HistorySession::of(session));
}

// The order of the tests matters. Practice comes first, so a practice session marked complete
// stays practice. A match marked complete counts as completed even when it is short of shots, and
// one without the mark does so once it has its shots: 60 of 60 is completed, 37 of 60 is
// unfinished.
SessionCategory AnalysisService::categorizeSession(const HistorySession& session) {
    if (session.matchType == MatchMode::practice)
        return SessionCategory::practice;
    if (session.status == "complete")
        return SessionCategory::completed;
    if (session.totalShotsFired() >= session.requiredShots())
        return SessionCategory::completed;
    return SessionCategory::unfinished;
}

SessionDataPoint AnalysisService::sessionToDataPoint(const Session& session) {
    return sessionToDataPoint(HistorySession::of(session));
}

// Totals are taken from the stored session and series, not added up again from the shots. The
// shots supply what is not stored ready-made: clock hours, inner tens, the group figures and the
// rhythm.
SessionDataPoint AnalysisService::sessionToDataPoint(const HistorySession& session) {
    SessionDataPoint point;
    point.sessionId = session.id;
    point.date = session.startTime;
    point.matchMode = session.matchType;
    point.category = categorizeSession(session);
    point.decimalTotal = session.totalDecimalScore;
    point.integerTotal = session.totalScore;
    point.totalShotsFired = session.totalShotsFired();
    point.requiredShots = session.requiredShots();

    std::vector<std::int64_t> times;
    times.reserve(static_cast<std::size_t>(point.totalShotsFired));
    point.shots.reserve(static_cast<std::size_t>(point.totalShotsFired));
    point.series.reserve(session.series.size());
    for (const HistorySeries& series : session.series) {
        for (const HistoryShot& shot : series.shots) {
            // Times from all series go into one list, so the pause between two series counts as an
            // interval too, if it is short enough to pass the limit below.
            times.push_back(shot.timestampMs);
            point.shots.push_back(ShotPoint{
                .x = shot.x,
                .y = shot.y,
                .score = shot.score,
                .decimalScore = shot.decimalScore,
                .isInnerTen = shot.isInnerTen,
                .clockHour = ClockPositionAnalyzer::getClockPosition(shot.x, shot.y),
                .focusLevel = shot.focusLevel,
            });
            ++point.shotCount;
            if (shot.isInnerTen)
                ++point.innerTens;
        }
        point.series.push_back(SeriesDataPoint{
            .seriesIndex = series.index,
            .decimalTotal = series.decimalTotalScore,
            .integerTotal = series.totalScore,
            .shotCount = static_cast<int>(series.shots.size()),
            .isSightingOnly = series.sightingShots > 0 && series.shots.empty(),
        });
    }

    // Group figures over the scored shots with a position; a shot without one would turn them
    // all into NaN.
    double sumX = 0;
    double sumY = 0;
    int scored = 0;
    // Two passes: the centre of the group must be known before distances from it can be measured.
    // Both passes skip the same shots, because both sums are divided by scored. Shots at (1, 0)
    // and (3, 0) give a centre of (2, 0) and a mean radius of 1. Without a scored shot all three
    // figures stay 0.
    for (const ShotPoint& s : point.shots) {
        if (s.score <= 0 || !std::isfinite(s.x) || !std::isfinite(s.y))
            continue;
        sumX += s.x;
        sumY += s.y;
        ++scored;
    }
    if (scored > 0) {
        point.mpiX = sumX / scored;
        point.mpiY = sumY / scored;
        double sumRadius = 0;
        for (const ShotPoint& s : point.shots) {
            if (s.score <= 0 || !std::isfinite(s.x) || !std::isfinite(s.y))
                continue;
            sumRadius += std::hypot(s.x - point.mpiX, s.y - point.mpiY);
        }
        point.meanRadius = sumRadius / scored;
    }

    // One shot has no interval, so both figures then stay 0.
    if (times.size() >= 2) {
        // Sorted first, so each difference is between shots next to each other in time, whatever
        // order they were stored in.
        std::sort(times.begin(), times.end());
        std::vector<double> gaps;
        for (std::size_t i = 1; i < times.size(); ++i) {
            const double d = static_cast<double>(times[i] - times[i - 1]) / 1000.0;
            // Equal timestamps and pauses of 300 seconds or more are dropped, as they would
            // distort the rhythm. Times of 0, 40, 85 and 400 s leave gaps of 40 and 45: the mean
            // is 42.5 and the deviation 2.5.
            if (d > 0 && d < 300)
                gaps.push_back(d);
        }
        if (!gaps.empty()) {
            double sum = 0;
            for (double d : gaps)
                sum += d;
            const double mean = sum / static_cast<double>(gaps.size());
            double squares = 0;
            for (double d : gaps)
                squares += (d - mean) * (d - mean);
            point.avgShotInterval = mean;
            // Divided by the number of gaps, not one less: the spread of these gaps themselves. A
            // single gap gives 0.
            point.shotIntervalStdDev = std::sqrt(squares / static_cast<double>(gaps.size()));
        }
    }
    return point;
}

// Counts, shots and the inner ten rate cover all the sessions given; the average, best, spread and
// trend cover completed ones alone, since a partial total cannot be compared with a full one.
// Without a completed session those score figures keep their defaults.
AnalysisSummary AnalysisService::computeSummary(const std::vector<SessionDataPoint>& sessions,
                                                bool useDecimal) {
    AnalysisSummary summary;
    summary.totalSessions = static_cast<int>(sessions.size());
    std::vector<const SessionDataPoint*> completed;
    int innerTens = 0;
    int shots = 0;
    for (const auto& s : sessions) {
        switch (s.category) {
            case SessionCategory::completed:
                completed.push_back(&s);
                break;
            case SessionCategory::unfinished:
                ++summary.unfinishedSessions;
                break;
            case SessionCategory::practice:
                ++summary.practiceSessions;
                break;
        }
        innerTens += s.innerTens;
        // Match shots, the base of the inner ten rate, are kept apart from totalShotsFired, which
        // is reported as the session has it.
        shots += s.shotCount;
        summary.totalShotsFired += s.totalShotsFired;
    }
    summary.completedSessions = static_cast<int>(completed.size());
    summary.innerTenRate = percent::share(innerTens, shots);
    // Practice cannot be completed or left unfinished, so it stays out of the rate.
    const int competition = summary.completedSessions + summary.unfinishedSessions;
    summary.completionRate =
        competition > 0 ? static_cast<double>(summary.completedSessions) / competition * 100 : 0;
    if (completed.empty())
        return summary;

    const auto count = static_cast<std::int64_t>(completed.size());
    const auto n = static_cast<double>(count);
    tenths::Sum sum;  // totals are whole tenths: summed exactly
    for (const auto* s : completed)
        sum += s->score(useDecimal);
    // The average shows with one decimal (none with whole-ring scoring) on the dashboard and in
    // its report alike, rounded half up from the exact sum: 95.0 and 95.1 average 95.1, where
    // their quotient as a double lies just below 95.05. The spread is taken around the exact
    // mean.
    summary.averageScore = tenths::mean(sum, count, useDecimal ? 1 : 0);
    const double exactMean = tenths::Quotient{sum.tenths(), count}.value();
    const SessionDataPoint* best = completed.front();
    for (std::size_t i = 1; i < completed.size(); ++i)
        if (!(best->score(useDecimal) > completed[i]->score(useDecimal)))
            best = completed[i];
    summary.bestScore = best->score(useDecimal);
    summary.bestScoreDate = best->date;
    // A single session has no spread, so the deviation stays 0.
    if (completed.size() >= 2) {
        double squares = 0;
        for (const auto* s : completed) {
            const double d = s->score(useDecimal) - exactMean;
            squares += d * d;
        }
        summary.scoreStdDev = std::sqrt(squares / n);
    }
    if (completed.size() >= 3) {
        // A sorted copy, because the trend needs the newest sessions whatever order the caller
        // passed.
        auto newest = completed;
        std::stable_sort(newest.begin(), newest.end(),
                         [](const auto* a, const auto* b) { return a->date > b->date; });
        // At most five recent sessions are compared with all completed ones. With three to five
        // completed sessions both sides hold the same ones, so lead is 0 and the trend stable.
        const auto m = static_cast<std::int64_t>(std::min<std::size_t>(newest.size(), 5));
        tenths::Sum recent;
        for (std::int64_t i = 0; i < m; ++i)
            recent += newest[static_cast<std::size_t>(i)]->score(useDecimal);
        // recent / m - sum / count against one point, in tenths and without a division (a mean
        // just one point above the other is no improvement). Products of whole tenths are exact
        // as doubles far beyond any real history, and cannot overflow.
        const double lead = static_cast<double>(recent.tenths()) * static_cast<double>(count) -
                            static_cast<double>(sum.tenths()) * static_cast<double>(m);
        // One point is 10 tenths, scaled by m and count like both sides of lead. One session of
        // 560 followed by five of 570 gives 28500 * 6 - 34100 * 5 = 500 against 10 * 5 * 6 = 300,
        // so the trend is improving.
        const double point = 10.0 * static_cast<double>(m) * static_cast<double>(count);
        summary.trend = lead > point    ? TrendDirection::improving
                        : lead < -point ? TrendDirection::declining
                                        : TrendDirection::stable;
    }
    return summary;
}

// Both results are empty when no series has a match shot, and both name the same series when there
// is just one.
std::pair<std::optional<NotableSeries>, std::optional<NotableSeries>>
AnalysisService::findNotableSeries(const std::vector<SessionDataPoint>& sessions, bool useDecimal) {
    std::optional<NotableSeries> best;
    std::optional<NotableSeries> lowest;
    for (const auto& session : sessions) {
        for (const auto& series : session.series) {
            if (series.isSightingOnly || series.shotCount <= 0)
                continue;
            const NotableSeries candidate{
                .date = session.date,
                .matchMode = session.matchMode,
                .seriesIndex = series.seriesIndex,
                .score = series.score(useDecimal),
                .isPractice = session.category == SessionCategory::practice,
            };
            // Strict comparisons here and below: on a tie the series met first stays, the opposite
            // of the tie rule in computeSummary.
            if (!best || candidate.score > best->score)
                best = candidate;
            if (!lowest || candidate.score < lowest->score)
                lowest = candidate;
        }
    }
    return {best, lowest};
}

// Averages the completed sessions' series by their place in the match and compares the early
// places with the late ones. Unfinished matches are left out, as they would weigh on the early
// places alone.
FatigueAnalysis AnalysisService::computeFatigueAnalysis(
    const std::vector<SessionDataPoint>& sessions, bool useDecimal) {
    std::map<int, std::pair<tenths::Sum, int>> sums;
    for (const auto& session : sessions) {
        if (session.category != SessionCategory::completed)
            continue;
        // Counts match series alone, so sighters before the match do not shift the places: a
        // sighting-only series followed by two others gives those two positions 0 and 1.
        int position = 0;
        for (const auto& series : session.series) {
            if (series.isSightingOnly)
                continue;
            // A position's first use creates an empty sum and a count of 0. Each position keeps
            // its own count because matches differ in length: after one of four series and one of
            // six, positions 0 to 3 have two entries and positions 4 and 5 have one.
            auto& [sum, count] = sums[position++];
            sum += series.score(useDecimal);
            ++count;
        }
    }
    FatigueAnalysis fatigue;
    std::vector<tenths::Quotient> means;
    // The map runs in ascending position, so means and entries share their indices and the halves
    // can be cut by index.
    for (const auto& [position, entry] : sums) {
        means.push_back({entry.first.tenths(), entry.second});
        fatigue.seriesAverages[position] = means.back().value();
    }
    if (fatigue.seriesAverages.empty())
        return fatigue;

    std::vector<std::pair<int, double>> entries(fatigue.seriesAverages.begin(),
                                                fatigue.seriesAverages.end());
    const int n = static_cast<int>(entries.size());
    // With an odd number the middle position goes to the second half: five positions split into
    // two and three.
    const int h = n / 2;
    // Each half's mean stays exact (a mean of the positions' exact means), so the dashboard's
    // one decimal and the report's two each round half up from it.
    const auto meanOf = [&](int from, int to) {
        const std::vector<tenths::Quotient> half(means.begin() + from, means.begin() + to);
        if (const auto exact = tenths::meanOfMeans(half))
            return *exact;
        // Counts no history reaches (their common multiple beyond 64 bits): the double mean,
        // kept to four decimals.
        double sum = 0;
        for (const tenths::Quotient& m : half)
            sum += m.value();
        const double mean = half.empty() ? 0.0 : sum / static_cast<double>(half.size());
        // The numerator is in tenths, so scaling by 1000 keeps three more digits: a mean of
        // 95.1234 becomes 951234 tenths over 1000.
        return tenths::Quotient{tenths::of(mean * 1000.0), 1000};
    };
    // The clamp matters for a single position, where h is 0: the first half still takes that
    // position and so does the second, which makes the change 0. An empty half would have no mean.
    fatigue.firstHalf = meanOf(0, std::clamp(h, 1, n));
    fatigue.secondHalf = meanOf(std::clamp(h, 0, n), n);
    fatigue.firstHalfAverage = fatigue.firstHalf.value();
    fatigue.secondHalfAverage = fatigue.secondHalf.value();
    // From the exact halves, as every other percentage is: 100.0 and 97.95 are -2.05 %, which
    // reads -2.1 (the doubles' quotient lies just above and would read -2.0).
    fatigue.changePercent = percent::change(fatigue.firstHalf, fatigue.secondHalf);
    auto best = entries.front();
    auto lowest = entries.front();
    // Ties go to the later position in both searches, so if all the averages are equal, best and
    // lowest both name the last one. Positions count from 0.
    for (int i = 1; i < n; ++i) {
        if (!(best.second > entries[i].second))
            best = entries[i];
        if (!(lowest.second < entries[i].second))
            lowest = entries[i];
    }
    fatigue.bestPosition = best.first;
    fatigue.lowestPosition = lowest.first;
    return fatigue;
}

// Misses are left out here but counted as ring 0 in computeRingDistribution, so the two totals
// differ: 60 shots with 2 misses give 58 here and 60 there.
ClockPositionData AnalysisService::computeClockPositions(
    const std::vector<SessionDataPoint>& sessions) {
    ClockPositionData data;
    // Hours without a shot must be present with 0, as readers expect all twelve keys.
    for (int hour = 1; hour <= 12; ++hour)
        data.counts[hour] = 0;
    for (const auto& session : sessions)
        for (const auto& shot : session.shots) {
            if (shot.score <= 0)
                continue;
            // The hour was worked out when the point was built; keep it in range regardless.
            const int hour = shot.clockHour >= 1 && shot.clockHour <= 12 ? shot.clockHour : 12;
            ++data.counts[hour];
            ++data.total;
        }
    return data;
}

RingDistribution AnalysisService::computeRingDistribution(
    const std::vector<SessionDataPoint>& sessions) {
    RingDistribution data;
    for (int ring = 0; ring <= 10; ++ring)
        data.counts[ring] = 0;
    for (const auto& session : sessions)
        for (const auto& shot : session.shots) {
            // The clamp keeps a score outside 0 to 10 from adding a key: 11 counts as 10 and -1 as
            // 0.
            ++data.counts[std::clamp(shot.score, 0, 10)];
            ++data.total;
            // Counted beside the rings and not as one of them: an inner ten has already been added
            // to its ring above, so innerTens must not be added to total.
            if (shot.isInnerTen)
                ++data.innerTens;
        }
    return data;
}

namespace {

// Decimal totals over match shots. Sighting shots stay out of the count even where the session
// counts them among its shots fired: the total they would divide holds none of them.
class PerShot {
public:
    void add(const SessionDataPoint& s) {
        total_ += s.decimalTotal;
        // A negative count is taken as 0, so it cannot shrink the divisor.
        shots_ += std::max(s.shotCount, 0);
    }
    tenths::Quotient quotient() const { return {total_.tenths(), shots_}; }

private:
    tenths::Sum total_;
    std::int64_t shots_ = 0;
};

}  // namespace

// Divides the summed totals by the summed shots, so longer sessions weigh more: 400.0 over 40
// shots and 570.0 over 60 give 9.7, where the mean of the two averages would be 9.75. The quotient
// is returned exact and rounding is left to the caller.
tenths::Quotient AnalysisService::averagePerShot(const std::vector<SessionDataPoint>& sessions) {
    PerShot perShot;
    for (const auto& s : sessions)
        perShot.add(s);
    return perShot.quotient();
}

// Returns six named figures in a fixed order. Radius and interval are means of the sessions' own
// values, each session weighing the same, while the score per shot is pooled over the shots as in
// averagePerShot.
std::vector<std::pair<std::string, double>> AnalysisService::practiceVsCompetitionStats(
    const std::vector<SessionDataPoint>& sessions) {
    struct Group {
        double radius = 0, interval = 0;
        int points = 0;
        PerShot perShot;
    } practice, competition;
    for (const auto& s : sessions) {
        // Everything that is not practice counts as competition, unfinished matches included.
        Group& g = s.category == SessionCategory::practice ? practice : competition;
        g.radius += s.meanRadius;
        g.interval += s.avgShotInterval;
        g.perShot.add(s);
        ++g.points;
    }
    // A group without sessions gives 0 instead of a division by zero.
    const auto mean = [](double sum, int n) { return n > 0 ? sum / n : 0.0; };
    // Shown with two decimals: rounded half up from the exact quotient (0 without a shot).
    const auto perShot = [](const Group& g) { return g.perShot.quotient().rounded(2); };
    return {
        {"practiceAvgRadius", mean(practice.radius, practice.points)},
        {"competitionAvgRadius", mean(competition.radius, competition.points)},
        {"practiceAvgInterval", mean(practice.interval, practice.points)},
        {"competitionAvgInterval", mean(competition.interval, competition.points)},
        {"practiceAvgPerShot", perShot(practice)},
        {"competitionAvgPerShot", perShot(competition)},
    };
}

}  // namespace korvex
