/*
 * Turns lists of wanted decimal scores into stored sessions whose hits really score those
 * decimals. A decimal goes through distanceFor, which searches the scorer backwards for a radius;
 * shotScoring places a hit at that radius and scores it again from its position; storedSession
 * numbers, times and sums the hits. The match builders differ in the decimals, mode, event and
 * status they hand to storedSession, while unfinished cuts an already built session short and sums
 * it again. Nothing here is random: positions, times and scores follow from the shot's number and
 * kStoredAt, so two runs build the same data.
 */
#include "tour/tour_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "core/scoring/target_scorer.h"
#include "device/firmware_protocol_25m.h"

namespace korvex::test::tour_data {

namespace {

// Decimals are tenths held in doubles: equal when they agree far below a tenth.
constexpr double kSameTenth = 1e-9;

// The farthest hit from the centre that still scores at least `decimal` (0 when none does).
double farthestScoring(EventType event, double decimal) {
    double in = 0, out = 1000;  // mm; every face ends well inside a metre
    // When even the centre scores too little there is no boundary to search for, and the bisection
    // below would have no valid starting point on its inner side.
    if (scoreAt(event, in).decimal < decimal - kSameTenth)
        return 0;
    // The search relies on the score not rising with distance: `in` keeps to the side that scores
    // enough, `out` to the side that does not. Eighty halvings of 1000 mm go far below what a
    // double can tell apart, so a fixed count replaces a tolerance, and rounds after the two ends
    // meet change nothing.
    for (int i = 0; i < 80; ++i) {
        const double mid = (in + out) / 2;
        (scoreAt(event, mid).decimal >= decimal - kSameTenth ? in : out) = mid;
    }
    // `in` is returned rather than the middle because it has itself been scored as enough; the
    // middle could lie just past the edge.
    return in;
}

}  // namespace

Scored scoreAt(EventType event, double distance) {
    if (is25mEvent(event)) {
        // As the 25 m flow files a range shot: the range's rings, the ring the whole decimal,
        // an inner ten from 10.5.
        const double decimal = event == EventType::rapidFire25m
                                   ? FirmwareProtocol25m::calculateRapidFireScore(distance, 0)
                                   : FirmwareProtocol25m::calculateScore(distance, 0);
        // The cast cuts and does not round: 9.8 is ring 9, 10.4 is ring 10 without the inner ten,
        // 10.7 is ring 10 with it.
        return {decimal, static_cast<int>(decimal), decimal >= 10.5};
    }
    const ScoredDistance s = scoreDistance(*TargetScorerFactory::createScorer(event), distance);
    return {s.decimalScore, s.score, s.isInnerTen};
}

double distanceFor(EventType event, double decimal) {
    const double outer = farthestScoring(event, decimal);
    // For 10.3 the outer edge is the farthest hit scoring 10.3 and the inner edge the farthest
    // scoring 10.4, so the band between them scores 10.3. Nothing is above 10.9, so its band
    // begins at the centre.
    const double inner = decimal >= 10.9 - kSameTenth ? 0 : farthestScoring(event, decimal + 0.1);
    // Half a band of room on either side keeps the score the same after the small rounding of
    // shotScoring's cosine and sine.
    const double distance = (inner + outer) / 2;
    const double scored = scoreAt(event, distance).decimal;
    // A missed decimal is recorded without stopping, and the distance is still returned, so the
    // caller goes on to build its session.
    EXPECT_NEAR(scored, decimal, kSameTenth)
        << "no hit on the " << displayName(event) << " face scores " << decimal;
    return distance;
}

Shot shotScoring(EventType event, double decimal, double angle) {
    const double d = distanceFor(event, decimal);
    const double x = d * std::cos(angle), y = d * std::sin(angle);
    // Scored from the rounded x and y, not from `d`: whoever scores the stored position again with
    // hypot then gets exactly the stored values.
    const Scored s = scoreAt(event, std::hypot(x, y));
    return Shot{.x = x, .y = y, .score = s.score, .decimalScore = s.decimal, .isInnerTen = s.innerTen};
}

std::vector<double> seriesOfTens(int tenths) {
    EXPECT_TRUE(tenths >= 1000 && tenths <= 1090) << tenths;
    // For 1067 there are 67 tenths above ten whole tens: six for each shot and one more for the
    // first seven, 7 x 7 + 3 x 6 = 67.
    const int extra = tenths - 1000;
    std::array<int, 10> t{};
    for (int i = 0; i < 10; ++i)
        t[i] = extra / 10 + (i < extra % 10 ? 1 : 0);
    // Spread the tenths as a real series is spread, the sum kept.
    constexpr std::array<int, 5> kSpread = {3, 1, 2, 0, 1};
    for (int i = 0; i < 5; ++i) {
        const int j = 9 - i;
        // Tenths move from shot 9 - i to shot i, limited by the room below 9 and by what the giver
        // has. For 1067 the first pair, 7 and 6, moves 2 and becomes 9 and 4. At 1090 there is no
        // room and at 1000 nothing to give, so those series stay even.
        const int move = std::min({kSpread[i], 9 - t[i], t[j]});
        t[i] += move;
        t[j] -= move;
    }
    // Each index from 0 to 9 stands here once, so shuffling the shots leaves the sum as it was.
    constexpr std::array<int, 10> kOrder = {3, 7, 0, 5, 9, 1, 6, 2, 8, 4};
    std::vector<double> out;
    for (int i : kOrder)
        out.push_back(10.0 + t[i] / 10.0);
    return out;
}

Session storedSession(const std::string& id, const Player& p, MatchMode mode, EventType event,
                      const std::vector<std::vector<double>>& series, const std::string& status) {
    Session s{.id = id,
              .playerId = p.id,
              .matchType = mode,
              .targetType = targetType(event),
              .status = status,
              .startTime = kStoredAt};
    s.eventType = event;
    // Counts on across the series, so that angles and times do not start again with each one; `k`
    // is the place within the series.
    int n = 0;
    for (std::size_t i = 0; i < series.size(); ++i) {
        Series out{.id = id + "-s" + std::to_string(i),
                   .sessionId = id,
                   .index = static_cast<int>(i)};
        for (std::size_t k = 0; k < series[i].size(); ++k, ++n) {
            // Round the centre, a little over a right angle apart: a round group.
            Shot shot = shotScoring(event, series[i][k], n * 2.4);
            // The first shot falls two minutes after the start and the others 40 seconds apart, so
            // shot 60 comes at 2480 seconds.
            shot.timestamp = kStoredAt.add(std::chrono::seconds(120 + 40 * n));
            shot.type = ShotType::match;
            shot.shotIndex = static_cast<int>(k);
            // The totals as the match engine keeps them: shot by shot.
            out.totalScore += shot.score;
            out.decimalTotalScore += shot.decimalScore;
            out.shots.push_back(shot);
        }
        s.totalScore += out.totalScore;
        s.totalDecimalScore += out.decimalTotalScore;
        s.series.push_back(out);
    }
    // Sixty shots give 2700 seconds, which lies after the last shot's time of 2480.
    s.elapsedTime = std::chrono::seconds(40 * n + 300);
    if (status != "complete") {
        // As the engine saves a match under way: in its match phase, the rest still to shoot.
        s.currentPhase = MatchPhase::match;
        // A session can hold more shots than its mode requires; the count then stays at 0 instead
        // of going negative.
        s.shotsRemaining = std::max(0, s.requiredShots() - n);
    }
    return s;
}

Session storedMatch(const std::string& id, const Player& p, MatchMode mode, int shots,
                    const std::string& status) {
    std::vector<std::vector<double>> series;
    for (int n = 0; n < shots; ++n) {
        // True for n = 0 as well, so back() below has a series to add to. With no shots the list
        // stays empty.
        if (n % 10 == 0)
            series.emplace_back();
        // Rings run 10, 9, 8, 7 while the tenths run 0 to 8, giving 10.0, 9.1, 8.2, 7.3, 10.4 and
        // so on. The pattern repeats after 36 shots and does not ask for more than 10.8.
        const int ring = 10 - (n % 4);
        series.back().push_back(ring + 0.1 * (n % 9));
    }
    return storedSession(id, p, mode, p.eventType.value_or(EventType::airRifle10m), series,
                         status);
}

sql::Rows focusSamples(const std::string& id, double averageFocus) {
    sql::Rows rows;
    const std::int64_t start = kStoredAt.millisecondsSinceEpoch();
    for (int i = 0; i < 600; ++i) {
        sql::Row sample;
        sample["session_id"] = id;
        sample["series_id"] = Json(nullptr);
        sample["timestamp"] = start + i * 100;
        // One sway takes about 251 samples, or 25 seconds. Nothing is clamped: an average between
        // 12 and 88 keeps both focus and distraction within 0 to 100.
        const double focus = averageFocus + 12.0 * std::sin(i / 40.0);
        sample["focus"] = focus;
        sample["distraction"] = 100.0 - focus;
        // A blink at the first sample and then every 3.7 seconds, 17 in the minute.
        sample["blink_detected"] = i % 37 == 0 ? 1 : 0;
        rows.push_back(std::move(sample));
    }
    return rows;
}

const std::vector<int>& topSeriesTenths() {
    // These add up to 6420 tenths, the 642.0 of the whole match. Being static, the list outlives
    // the reference handed out.
    static const std::vector<int> tenths = {1085, 1043, 1090, 1067, 1059, 1076};
    return tenths;
}

Session topMatch(const std::string& id, const Player& p) {
    std::vector<std::vector<double>> series;
    for (int tenths : topSeriesTenths())
        series.push_back(seriesOfTens(tenths));
    return storedSession(id, p, MatchMode::match60, EventType::airRifle10m, series);
}

Session perfectMatch(const std::string& id, const Player& p) {
    return storedSession(id, p, MatchMode::match60, EventType::airRifle10m,
                         std::vector<std::vector<double>>(6, seriesOfTens(1090)));
}

Session longPractice(const std::string& id, const Player& p, int shots) {
    std::vector<std::vector<double>> series;
    for (int n = 0; n < shots; ++n) {
        if (n % 10 == 0)
            series.emplace_back();
        // Steps of 7 round 20 reach each of the twenty tenths once in twenty shots, beginning 9.0,
        // 9.7, 10.4, 9.1, 9.8.
        series.back().push_back(9.0 + 0.1 * ((n * 7) % 20));  // 9.0 to 10.9
    }
    return storedSession(id, p, MatchMode::practice, EventType::airRifle10m, series,
                         "in_progress");
}

Session match25m(const std::string& id, const Player& p, EventType event) {
    constexpr std::array<double, 10> kHits = {10.4, 9.8, 10.1, 9.6, 10.7, 8.9, 10.0, 9.3, 10.2, 10.9};
    std::vector<std::vector<double>> series(12);
    // Steps of 3 round 10 use each hit once in ten shots, so two neighbouring series share out the
    // whole list: the first gets 10.4, 9.6, 10.0, 10.9, 10.1.
    for (int n = 0; n < 60; ++n)
        series[n / 5].push_back(kHits[(n * 3) % 10]);
    return storedSession(id, p, MatchMode::match60, event, series);
}

Session unfinished(Session match, int shotsLeft) {
    // `i` counts removed shots, not rounds: dropping an empty series is free. Taking 12 from six
    // series of ten removes the last series and leaves eight shots in the fifth; taking 10 leaves
    // the sixth in place, empty.
    for (int i = 0; i < shotsLeft && !match.series.empty();) {
        Series& last = match.series.back();
        if (last.shots.empty()) {
            match.series.pop_back();
            continue;
        }
        last.shots.pop_back();
        ++i;
    }
    // The totals summed again shot by shot, as the engine keeps them.
    match.totalScore = match.totalDecimalScore = 0;
    // Summed from zero rather than reduced by the removed shots, because subtracting doubles could
    // leave a trace that adding shot by shot does not.
    for (Series& series : match.series) {
        series.totalScore = 0;
        series.decimalTotalScore = 0;
        for (const Shot& shot : series.shots) {
            series.totalScore += shot.score;
            series.decimalTotalScore += shot.decimalScore;
        }
        match.totalScore += series.totalScore;
        match.totalDecimalScore += series.decimalTotalScore;
    }
    match.status = "in_progress";
    match.currentPhase = MatchPhase::match;
    match.shotsRemaining = shotsLeft;
    // Time enough left on the match clock for the shots still to come.
    match.remainingTime = std::chrono::minutes(20);
    return match;
}

const LongNames& longNames() {
    static const LongNames names{
        .name = "Wilhelmina Maximiliane Mwangi-Westmoreland",
        .club = "Wimbledon and Merton Smallbore Rifle and Pistol Club",
        .coach = "Maximilian Wolfgang Mwenda-Whitmore",
        .state = "Mecklenburg-Western Pomerania",
        .country = "United Kingdom of Great Britain and Northern Ireland",
    };
    return names;
}

}  // namespace korvex::test::tour_data
