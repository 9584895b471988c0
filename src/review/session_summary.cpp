/*
 * Reduces stored sessions to figures that can be compared with a reviewed one. One path picks a
 * player's recent longer sessions from light listings and stored shot counts, reads only the
 * needed ones whole, and condenses each into a SessionSummary. The other computes a best and an
 * average for one event straight from database rows, without loading any session. Both put decimal
 * totals on the 60-shot scale, so that sessions of different lengths can be set side by side.
 */
#include "review/session_summary.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "core/analysis/sixty_shot_scale.h"
#include "core/scoring/tenths.h"
#include "database/database_helper.h"
#include "database/session_event_rows.h"
#include "database/sql.h"

namespace korvex {

double meanShotIntervalSeconds(const Session& session) {
    std::vector<std::int64_t> times;
    for (const Series& s : session.series)
        for (const Shot& shot : s.shots)
            times.push_back(shot.timestamp.millisecondsSinceEpoch());
    if (times.size() < 2)
        return 0;
    // Neighbouring times are consecutive shots only once sorted, since the times were collected
    // series by series.
    std::sort(times.begin(), times.end());
    double sum = 0;
    int kept = 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double gap = static_cast<double>(times[i] - times[i - 1]) / 1000.0;
        // Drops shots with the same time stamp and long breaks. Shots at 0, 40, 400 and 460 s have
        // gaps of 40, 360 and 60; the 360 is left out and the mean is 50.
        if (gap > 0 && gap < 300) {
            sum += gap;
            ++kept;
        }
    }
    return kept == 0 ? 0 : sum / kept;
}

SessionSummary SessionSummary::fromSession(const Session& session) {
    SessionSummary out;
    int matchShots = 0;
    for (const Series& s : session.series)
        matchShots += static_cast<int>(s.shots.size());
    // Every match shot counts here, also those scoring 0, unlike in the group figures below.
    out.decimalScore = sixty_shot_scale::scaled(session.totalDecimalScore, matchShots);
    double sumX = 0;
    double sumY = 0;
    // Points into the caller's session, which stays unchanged during the call, so no shot is
    // copied.
    std::vector<const Shot*> scored;
    for (const Series& s : session.series) {
        for (const Shot& shot : s.shots) {
            // A shot scoring 0 is kept out, so that a miss cannot shift the centre or widen the
            // group.
            if (shot.score > 0) {
                scored.push_back(&shot);
                sumX += shot.x;
                sumY += shot.y;
            }
        }
        // A series with sighting shots and no match shot is not a series the shooter scored.
        if (!(s.shots.empty() && !s.sightingShots.empty()))
            out.seriesScores.push_back(s.decimalTotalScore);
    }
    // The centre must be known before the distances to it can be summed, hence a second pass.
    // Shots at (0, 0) and (6, 8) have their centre at (3, 4), a mean radius of 5 and so a group
    // size of 10.
    if (!scored.empty()) {
        const double n = static_cast<double>(scored.size());
        out.mpiX = sumX / n;
        out.mpiY = sumY / n;
        double radii = 0;
        for (const Shot* shot : scored)
            radii += std::hypot(shot->x - out.mpiX, shot->y - out.mpiY);
        out.meanRadius = radii / n;
    }
    out.groupSize = 2 * out.meanRadius;
    const double interval = meanShotIntervalSeconds(session);
    if (interval > 0)
        out.avgIntervalSec = interval;
    return out;
}

std::vector<SessionSummary> loadRecentSessionSummaries(DatabaseHelper& db,
                                                       const std::string& playerId) {
    // Only the sessions shown are read whole. The rows and each session's stored shot counts
    // choose the candidates (a whole read never holds more shots than are stored); the newest
    // candidates are then read whole and checked as before, until ten are found.
    std::vector<Session> listed = db.getSessionListings(playerId, std::nullopt);
    std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> stored;
    // The two kinds of shots are counted in separate subqueries; joining both tables at once would
    // multiply their rows with each other.
    for (const sql::Row& row :
         sql::query(db.database(),
                    "SELECT s.id AS id, "
                    "(SELECT COUNT(*) FROM series se JOIN shots sh ON sh.seriesId = se.id "
                    "WHERE se.sessionId = s.id) AS shots, "
                    "(SELECT COUNT(*) FROM series se JOIN sighting_shots ss ON ss.seriesId = se.id "
                    "WHERE se.sessionId = s.id) AS sighting "
                    "FROM sessions s WHERE s.playerId = ?",
                    {playerId})) {
        if (row.at("id").is_string())
            stored[row.at("id").get<std::string>()] = {row.at("shots").get<std::int64_t>(),
                                                       row.at("sighting").get<std::int64_t>()};
    }
    // Sighting shots help to reach 40 only if the session included sighting time: 35 match and 10
    // sighting shots pass with it and fail without. A session with no usable count is dropped.
    std::erase_if(listed, [&](const Session& s) {
        const auto it = stored.find(s.id);
        if (it == stored.end())
            return true;
        return it->second.first + (s.includedSightingTime ? it->second.second : 0) <= 39;
    });
    // Ascending order, read from the back below, gives the newest first.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Session& a, const Session& b) { return a.startTime < b.startTime; });
    std::vector<Session> sessions;  // newest first
    // A candidate that fails the check on the whole session does not use up a place; the next
    // older one is tried instead.
    for (auto it = listed.rbegin(); it != listed.rend() && sessions.size() < 10; ++it) {
        for (Session& whole : db.getPlayerSessions(playerId, {it->id})) {
            if (whole.totalShotsFired() > 39)
                sessions.push_back(std::move(whole));
        }
    }
    std::vector<SessionSummary> out;
    out.reserve(sessions.size());
    // Walked backwards to turn newest first into the oldest-first order that callers get.
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
        out.push_back(SessionSummary::fromSession(*it));
    return out;
}

ScoreHistory loadScoreHistory(DatabaseHelper& db, const std::string& playerId, EventType event,
                              const DateTime& startTime, const std::string& sessionId) {
    // Start times are compared as instants, not as texts: stored times differ in their digits.
    // A shot without an undo mark (older rows) was never undone.
    // The rows counted for the event as the coach's memory counts them (session_event_rows):
    // a session stored without an event counts when it was shot on the event's face.
    sql::Params params{playerId};
    // The values must follow the order of the question marks in the SQL: the player first, then
    // those of the event condition.
    const sql::Params eventParams = session_event_rows::params(event);
    params.insert(params.end(), eventParams.begin(), eventParams.end());
    const sql::Rows rows = sql::query(
        db.database(),
        "SELECT s.id AS id, s.startTime AS startTime, s.totalDecimalScore AS total, "
        "(SELECT COUNT(*) FROM series se JOIN shots sh ON sh.seriesId = se.id "
        "WHERE se.sessionId = s.id AND IFNULL(sh.was_undone, 0) = 0) AS shots "
        "FROM sessions s WHERE s.playerId = ? AND " +
            session_event_rows::condition("s.") + " AND s.status = 'complete'",
        params);
    ScoreHistory history;
    double sum = 0;
    int counted = 0;
    for (const sql::Row& row : rows) {
        const Json& id = row.at("id");
        const Json& start = row.at("startTime");
        const Json& total = row.at("total");
        const Json& shots = row.at("shots");
        // Types are checked before the values are read, so a row with a null or mistyped column is
        // skipped and does not end the whole load.
        if (!id.is_string() || id.get<std::string>() == sessionId || !start.is_string() ||
            !total.is_number() || !shots.is_number_integer())
            continue;
        const int matchShots = shots.get<int>();
        // Tested before scaling, so a very short session cannot set the best with a few good
        // shots.
        if (matchShots < sixty_shot_scale::kFewestJudgedShots)
            continue;
        const auto started = DateTime::tryParse(start.get<std::string>());
        // An unreadable start time is skipped, and so is a session that started at the very same
        // instant.
        if (!started || !(*started < startTime))
            continue;
        const double value = sixty_shot_scale::scaled(tenths::snap(total.get<double>()), matchShots);
        // A single value that is not finite would spoil the sum for all other sessions.
        if (!std::isfinite(value))
            continue;
        // The first counted session always sets the best, whatever its value.
        if (!history.best || value > *history.best)
            history.best = value;
        sum += value;
        ++counted;
    }
    // Best and average are therefore either both present or both absent. Scaled totals of 600.0
    // and 618.0 give a best of 618.0 and an average of 609.0.
    if (counted > 0)
        history.average = sum / counted;
    return history;
}

}  // namespace korvex
