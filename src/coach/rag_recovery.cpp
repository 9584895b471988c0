/*
 * Catches up at start-up on the memory folds that stored matches still owe. foldOwedMatchEnds
 * walks the owed ends, loads each session and its player, has summaryInputOf turn them into a fold
 * input and passes that to RagService. The folded mark in the database decides whether an end is
 * done, so one that was skipped or failed comes up again.
 */
#include "coach/rag_recovery.h"

#include <chrono>
#include <exception>

#include "coach/rag_service.h"
#include "core/models/session_event.h"
#include "database/database_helper.h"
#include "database/debug_print.h"

namespace korvex::coach {

using database::debugPrint;

std::optional<SessionSummaryInput> summaryInputOf(const Session& session,
                                                  const std::optional<Player>& player) {
    // A session without an event of its face belongs to no event's memory.
    const std::optional<EventType> event = sessionEventFor(session, player);
    if (!player || !event)
        return std::nullopt;
    SessionSummaryInput in;
    for (const Series& s : session.series) {
        // Only match shots count as shots and inner tens, while a series total is taken as soon as
        // the series holds a shot of whatever type.
        for (const Shot& shot : s.shots)
            if (shot.type == ShotType::match) {
                in.matchShots.push_back(shot);
                if (shot.isInnerTen)
                    ++in.innerTens;
            }
        if (!s.shots.empty())
            in.seriesTotals.push_back(s.decimalTotalScore);
    }
    in.playerId = player->id;
    in.eventName = std::string(enumName(*event));
    in.modeName = std::string(enumName(session.matchType));
    in.sessionId = session.id;
    in.shotCount = static_cast<int>(in.matchShots.size());
    in.totalDecimalScore = session.totalDecimalScore;
    in.totalScore = session.totalScore;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        session.lastUpdated.difference(session.startTime));
    in.minutes = static_cast<double>(seconds.count()) / 60.0;
    // The first ten characters are yyyy-MM-dd. Without this day foldSession would date the session
    // with the day of the start-up.
    in.day = session.startTime.toIso8601String().substr(0, 10);
    return in;
}

int foldOwedMatchEnds(DatabaseHelper& database, RagService& service) {
    int folded = 0;
    for (const OwedMatchEnd& end : database.getOwedMatchEnds()) {
        if (end.memoryFolded)
            continue;
        try {
            const std::optional<Session> session = database.getSessionById(end.sessionId);
            if (!session)
                continue;
            // The id "practice" stands for no player; summaryInputOf then answers none and the end
            // is marked below.
            const std::optional<Player> player =
                end.playerId == "practice" ? std::nullopt : database.getPlayerById(end.playerId);
            const std::optional<SessionSummaryInput> in = summaryInputOf(*session, player);
            if (!in || in->matchShots.empty()) {
                database.markMemoryFolded({end.sessionId});
                continue;
            }
            service.foldSession(*in);
            // foldSession skips without throwing when the pair fails to load, so only the stored
            // mark tells whether this end was folded.
            if (database.isMemoryFolded(end.sessionId)) {
                ++folded;
                debugPrint("[RagService] Folded the interrupted end of session " + end.sessionId);
            }
        } catch (const std::exception& e) {
            debugPrint("[RagService] Error folding the end of session " + end.sessionId + ": " +
                       e.what());
        }
    }
    return folded;
}

}  // namespace korvex::coach
