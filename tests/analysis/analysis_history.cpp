/*
 * Builds sessions with fixed dates and computed shots, so that every run gives the same data.
 * smallHistory() passes lists of decimal scores to analysisSeries(), which turns them into placed,
 * timed shots with series totals, and analysisSession() adds those totals up for the session.
 * Whole and decimal totals are kept side by side all the way.
 */
#include "analysis_history.h"

#include <cmath>

namespace korvex::test {

Series analysisSeries(const std::string& sessionId, int index, const std::vector<double>& decimals,
                      DateTime start, int sightingShots) {
    Series series{
        .id = sessionId + "-s" + std::to_string(index), .sessionId = sessionId, .index = index};
    // Sighting shots all share one spot, one score and one time, five minutes before the start.
    // They are numbered from 0 on their own and add nothing to the series totals.
    for (int i = 0; i < sightingShots; ++i)
        series.sightingShots.push_back(Shot{.x = 3,
                                            .y = -3,
                                            .score = 9,
                                            .decimalScore = 9.2,
                                            .timestamp = start.subtract(std::chrono::minutes(5)),
                                            .type = ShotType::sighting,
                                            .shotIndex = i});
    for (std::size_t i = 0; i < decimals.size(); ++i) {
        const double d = decimals[i];
        // Anything below 1 is a miss: it scores 0 and is placed 60 from the centre, far outside
        // the 24.75 that a 1.0 gets. Otherwise 10.4 scores 10 at a distance of 1.25, and 10.9 is
        // dead centre.
        const int score = d < 1 ? 0 : static_cast<int>(std::floor(d));
        // Ring distance grows as the score falls; the angle walks round the clock.
        const double r = score == 0 ? 60.0 : (10.9 - d) * 2.5;
        // Steps of 0.9 radians take seven shots round almost exactly one full turn, so the eighth
        // lies in nearly the same direction as the first.
        const double a = static_cast<double>(i) * 0.9;
        series.shots.push_back(Shot{
            .x = r * std::cos(a),
            .y = r * std::sin(a),
            .score = score,
            .decimalScore = d,
            .isInnerTen = d >= 10.3,
            .timestamp = start.add(std::chrono::seconds(30 * static_cast<int>(i))),
            .shotIndex = static_cast<int>(i),
            .focusLevel = 40.0 + 5.0 * static_cast<double>(i % 10),
        });
        series.totalScore += score;
        series.decimalTotalScore += d;
    }
    return series;
}

Session analysisSession(const std::string& id, MatchMode mode, DateTime start,
                        std::vector<Series> series, const std::string& status) {
    Session session{
        .id = id, .playerId = "p1", .matchType = mode, .status = status, .startTime = start};
    // The sums are taken before the series are moved into the session; after the move the
    // parameter can no longer be relied on to hold them.
    for (const auto& s : series) {
        session.totalScore += s.totalScore;
        session.totalDecimalScore += s.decimalTotalScore;
    }
    session.series = std::move(series);
    return session;
}

std::vector<Session> smallHistory() {
    std::vector<Session> sessions;
    const DateTime practice = DateTime::local(2024, 4, 10, 9);
    // The first series has sighting shots only, so its totals are 0 and the session's come from
    // the other two.
    sessions.push_back(analysisSession(
        "practice", MatchMode::practice, practice,
        {analysisSeries("practice", 0, {}, practice, 3),
         analysisSeries("practice", 1, {10.5, 9.8, 9.1}, practice.add(std::chrono::minutes(10))),
         analysisSeries("practice", 2, {10.0, 10.1}, practice.add(std::chrono::minutes(20)))},
        "complete"));

    // Two complete 40-shot matches: four series of ten.
    const auto match = [](const std::string& id, DateTime start, double base,
                          const std::string& status) {
        std::vector<Series> series;
        for (int s = 0; s < 4; ++s) {
            std::vector<double> shots;
            // Odd shots score 0.2 more than even ones, and each series starts 0.1 lower. The
            // second series of "m1" alternates 9.9 and 10.1, which makes 95 in whole rings but 100
            // in decimals.
            for (int i = 0; i < 10; ++i)
                shots.push_back(base - 0.1 * s + (i % 2 ? 0.2 : 0.0));
            // Ten shots 30 s apart end after 4.5 minutes, so series six minutes apart do not
            // overlap.
            series.push_back(analysisSeries(id, s, shots, start.add(std::chrono::minutes(6 * s))));
        }
        return analysisSession(id, MatchMode::match40, start, std::move(series), status);
    };
    sessions.push_back(match("m1", DateTime::local(2024, 4, 15, 10), 10.0, "complete"));
    sessions.push_back(match("m2", DateTime::local(2024, 4, 20, 10), 9.6, "in_progress"));

    const DateTime unfinished = DateTime::local(2024, 4, 25, 18);
    // The 0.0 is the miss: the five shots total 36 whole rings and 38.5 in decimals. The status is
    // left to its default, "in_progress".
    sessions.push_back(
        analysisSession("u1", MatchMode::match60, unfinished,
                        {analysisSeries("u1", 0, {9.5, 0.0, 10.4, 9.9, 8.7}, unfinished)}));

    const DateTime empty = DateTime::local(2024, 4, 28, 8);
    // The session still has one series, but an empty one, so code that expects a first shot meets
    // none here.
    sessions.push_back(analysisSession("empty", MatchMode::match60, empty,
                                       {analysisSeries("empty", 0, {}, empty)}));
    return sessions;
}

}  // namespace korvex::test
