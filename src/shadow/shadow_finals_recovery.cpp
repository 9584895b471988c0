/*
 * Keeps enough of a race to run it again, and does so for matches whose race result is still owed.
 * shadowFinalsRaceRecord() writes the record, replayShadowFinalsRace() reads it and races the
 * stored shots against it, and shadowFinalsResultRow() turns a result into a database row.
 * storeOwedShadowFinalsResults() ties these together: for each owed race it loads the session,
 * replays it and stores the row, or drops the record. The writer and the reader share their JSON
 * keys, so a key must change in both.
 */
#include "shadow/shadow_finals_recovery.h"

#include <exception>

#include "core/crash_point.h"
#include "core/logging/app_logger.h"

namespace korvex {

namespace {

constexpr const char* kTag = "ShadowFinals";

// A missing key and a value that is not a string both give an empty text, so a gap in a name or
// place does not stop a replay.
std::string text(const Json& object, const char* key) {
    const Json* v = json::child(object, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

}  // namespace

Json shadowFinalsRaceRecord(const FinalsEntry& opponent, const ShadowFinalsSession& race,
                            const std::string& eventCode) {
    // Only the scores are kept of the opponent's shots, in firing order, because the replay
    // matches them to the shooter's shots by position.
    Json scores = Json::array();
    for (const CompetitionShot& shot : opponent.shots)
        scores.push_back(shot.score);
    // The event is stored by its enum name, which the replay turns back into the value; a renamed
    // enumerator would make older records unreadable.
    return Json{{"eventType", std::string(enumName(race.eventType))},
                {"eventLabel", race.eventLabel},
                {"eventCode", eventCode},
                {"tier", race.tier},
                {"userName", race.userName},
                {"userCountry", race.userCountry},
                {"opponent", Json{{"name", opponent.name},
                                  {"nation", opponent.nation},
                                  {"rank", opponent.rank},
                                  {"competition", opponent.competition},
                                  {"city", opponent.city},
                                  {"country", opponent.country},
                                  {"date", opponent.date},
                                  {"scores", std::move(scores)}}}};
}

// Used by both the live end of a race and the recovery, so the two fill the same columns in the
// same way. The event code is passed in because it is taken from elsewhere: the match
// configuration or the record.
ShadowFinalsSessionInput shadowFinalsResultRow(const ShadowFinalsResult& result,
                                               const std::string& sessionId,
                                               const std::string& playerId,
                                               const std::string& eventCode) {
    ShadowFinalsSessionInput row;
    row.sessionId = sessionId;
    row.playerId = playerId;
    row.eventType = std::string(enumName(result.eventType));
    row.eventCode = eventCode;
    row.opponentName = result.opponent.name;
    row.opponentNation = result.opponent.nation;
    row.competitionName = result.opponent.competition;
    row.competitionCity = result.opponent.city;
    row.competitionCountry = result.opponent.country;
    row.competitionDate = result.opponent.date;
    row.competitionTier = result.tier;
    row.userTotal = result.userTotal;
    row.opponentTotal = result.opponentTotal;
    row.margin = result.margin;
    row.isWin = result.isWin;
    row.isTied = result.isTied;
    row.closestMargin = result.closestGap;
    row.stageResultsJson = result.stagesToJson();
    return row;
}

// Rebuilds the opponent from the record, then plays the session's match shots through a fresh
// race.
std::optional<ShadowFinalsResult> replayShadowFinalsRace(const Json& record,
                                                         const Session& session) {
    const Json* opponentJson = json::child(record, "opponent");
    const Json* scores = opponentJson ? json::child(*opponentJson, "scores") : nullptr;
    const std::optional<EventType> event = enumFromName<EventType>(text(record, "eventType"));
    // The opponent, its scores and a known event are essential. Names, places and the tier may be
    // missing and are then empty.
    if (!record.is_object() || !opponentJson || !opponentJson->is_object() || !scores ||
        !scores->is_array() || !event)
        return std::nullopt;
    FinalsEntry opponent;
    opponent.name = text(*opponentJson, "name");
    opponent.nation = text(*opponentJson, "nation");
    // A rank that is missing or not a whole number leaves the entry's default.
    if (const Json* rank = json::child(*opponentJson, "rank"); rank && rank->is_number_integer())
        opponent.rank = rank->get<int>();
    opponent.competition = text(*opponentJson, "competition");
    opponent.city = text(*opponentJson, "city");
    opponent.country = text(*opponentJson, "country");
    opponent.date = text(*opponentJson, "date");
    for (const Json& score : *scores) {
        // One bad score rejects the whole record: leaving it out would move each later opponent
        // shot up by one against the shooter's.
        if (!score.is_number())
            return std::nullopt;
        // The record holds no total, so it is summed again here: scores of 10.4 and 9.8 give 20.2.
        opponent.shots.push_back(CompetitionShot{.score = score.get<double>()});
        opponent.totalNumeric += score.get<double>();
    }
    opponent.numShots = static_cast<int>(opponent.shots.size());

    // A local service, not the shared instance, so a replay leaves the program's own race alone.
    ShadowFinalsService race;
    if (!race.startSession(text(record, "eventLabel"), *event, opponent, text(record, "tier"),
                           text(record, "userName"), text(record, "userCountry")))
        return std::nullopt;
    for (const Series& series : session.series)
        for (const Shot& shot : series.shots) {
            // Shots of other types are not part of the race and would shift the pairing with the
            // opponent's shots.
            if (shot.type != ShotType::match)
                continue;
            // The opponent's shot comes first, so that both sides have the same number of shots
            // when the shooter's is scored. The return values of both calls are not needed, as
            // only the final result counts.
            race.getNextOpponentShot();
            race.processUserShot(shot);
        }
    // Passes on an empty answer when the service has no result to give.
    return race.completeMatch();
}

// Each owed match is handled in its own try block, so an error with one is logged and the next
// still gets its turn.
int storeOwedShadowFinalsResults(DatabaseHelper& database) {
    int stored = 0;
    for (const OwedMatchEnd& end : database.getOwedMatchEnds()) {
        // An owed end without a race is none of this step's business and is left as it is.
        if (!end.race)
            continue;
        try {
            const std::optional<Session> session = database.getSessionById(end.sessionId);
            // Without its session the race cannot be run now; the record is passed over, not
            // dropped.
            if (!session)
                continue;
            // As at the race's live end: only a shooter's race goes into a history.
            const std::optional<ShadowFinalsResult> result =
                end.playerId == "practice" ? std::nullopt
                                           : replayShadowFinalsRace(*end.race, *session);
            // A practice match arrives here as well, since it was given no result on purpose, and
            // so is logged and dropped in the same way.
            if (!result) {
                AppLogger::log("The race of session " + end.sessionId +
                                   " cannot be raced again; its result is not stored",
                               kTag, LogLevel::warning);
                // Dropped so that the next start does not try the same hopeless record again.
                database.dropOwedRace(end.sessionId);
                continue;
            }
            const ShadowFinalsSessionInput row = shadowFinalsResultRow(
                *result, end.sessionId, end.playerId, text(*end.race, "eventCode"));
            crash_point::reach("shadow_finals.before_result");
            // Only a row that was really written is counted; a refusal is passed over without a
            // log line.
            if (database.storeShadowFinalsResult(row)) {
                ++stored;
                AppLogger::log("Stored the race result of the interrupted session " + end.sessionId,
                               kTag);
            }
            crash_point::reach("shadow_finals.result_written");
        } catch (const std::exception& e) {
            // The record is not dropped after an error, unlike one that cannot be replayed.
            AppLogger::log(
                "Error storing the race result of session " + end.sessionId + ": " + e.what(), kTag,
                LogLevel::error);
        }
    }
    return stored;
}

}  // namespace korvex
