// Shadow Finals results with the track record summed from them, and the favourite opponents of
// the Shadow pickers. Nothing here catches a failure: the callers report their own.
#include <QUuid>

#include <cmath>

#include "core/clock.h"
#include "database/database_helper.h"

namespace korvex {

namespace {

// Win and tie flags are stored as 1 or 0. A null, a text or a missing column reads as false here
// instead of raising a type error.
bool isOne(const Json& value) { return value.is_number() && value.get<double>() == 1.0; }

// Anything that is not a number becomes 0.0, so a row with a null margin still takes part in the
// margin comparisons, as a margin of zero.
double number(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

}  // namespace

// The row gets a fresh UUID of its own, separate from the caller's sessionId, and that UUID is
// what the caller gets back.
std::string DatabaseHelper::insertShadowFinalsSession(const ShadowFinalsSessionInput& r) {
    const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    // One clock reading fills both createdAt and updatedAt, so they are equal on a new row. The
    // readers below sort by createdAt.
    const std::int64_t now = Clock::nowLocal().millisecondsSinceEpoch();
    Json row = {{"id", id},
                {"sessionId", r.sessionId},
                {"playerId", r.playerId},
                {"eventType", r.eventType},
                {"eventCode", r.eventCode},
                {"opponentName", r.opponentName},
                {"opponentNation", r.opponentNation},
                {"competitionName", r.competitionName},
                {"competitionCity", json::orNull(r.competitionCity)},
                {"competitionCountry", json::orNull(r.competitionCountry)},
                {"competitionDate", json::orNull(r.competitionDate)},
                {"competitionTier", r.competitionTier},
                {"userTotal", r.userTotal},
                {"opponentTotal", r.opponentTotal},
                {"margin", r.margin},
                {"isWin", r.isWin ? 1 : 0},
                {"isTied", r.isTied ? 1 : 0},
                {"closestMargin", r.closestMargin},
                {"stageResultsJson", r.stageResultsJson},
                {"createdAt", now},
                {"updatedAt", now}};
    sql::insert(database(), "shadow_finals_sessions", row, sql::Conflict::None);
    return id;
}

// Loads the player's whole history into memory. The newest-first order matters beyond display,
// because the track record settles equal margins by it.
sql::Rows DatabaseHelper::getShadowFinalsSessionsForPlayer(const std::string& playerId) {
    return sql::query(database(), "SELECT * FROM shadow_finals_sessions WHERE playerId = ? ORDER BY createdAt DESC",
                      {playerId});
}

// Same rows in the same order as the getter above, but held one at a time. The statement stays
// open while the visitor runs, and each row is a local that ends with its loop pass, so a visitor
// must copy or move out what it wants to keep.
void DatabaseHelper::visitShadowFinalsSessionsForPlayer(const std::string& playerId,
                                                        const std::function<void(sql::Row&)>& visit) {
    SQLite::Statement statement(database(),
                                "SELECT * FROM shadow_finals_sessions WHERE playerId = ? ORDER BY createdAt DESC");
    sql::bindAll(statement, {playerId});
    while (statement.executeStep()) {
        sql::Row row = sql::readRow(statement);
        visit(row);
    }
}

Json DatabaseHelper::getShadowFinalsTrackRecord(const std::string& playerId) {
    return shadowFinalsTrackRecordOf(getShadowFinalsSessionsForPlayer(playerId));
}

// Works on rows already loaded, which should be newest first. An empty list gives zero counts and
// a winRate of 0.0.
Json DatabaseHelper::shadowFinalsTrackRecordOf(const sql::Rows& rows) {
    ShadowFinalsTrackRecordSum sum;
    for (const auto& row : rows) sum.add(row);
    return sum.result();
}

// Newest first: a later row replaces the one held only when strictly better, so of equal values
// the newest stays.
void ShadowFinalsTrackRecordSum::add(const sql::Row& row) {
    ++total_;
    const bool win = isOne(row.value("isWin", Json()));
    const bool tied = isOne(row.value("isTied", Json()));
    if (win) ++wins_;
    if (tied) ++ties_;
    const Json& code = row.value("eventCode", Json());
    // A code that is not text is grouped under its JSON text, so rows with a null code share the
    // key "null".
    const std::string key = code.is_string() ? code.get<std::string>() : json::dump(code);
    // Both counters start together, so an event with no wins still reports wins as 0.
    if (!perEvent_.contains(key)) perEvent_[key] = {{"total", 0}, {"wins", 0}};
    perEvent_[key]["total"] = perEvent_[key]["total"].get<std::int64_t>() + 1;
    if (win) perEvent_[key]["wins"] = perEvent_[key]["wins"].get<std::int64_t>() + 1;

    const double margin = number(row.value("margin", Json()));
    // Losses compare by distance from zero, whatever the sign. With margins -2.5, -0.4, -0.4 the
    // first is taken because nothing is held, the second replaces it, and the third is not
    // strictly closer, so the second stays.
    if (!win && !tied && (closestLoss_.is_null() || std::abs(margin) < std::abs(closestLossMargin_))) {
        closestLoss_ = row;
        closestLossMargin_ = margin;
    }
    // Wins compare by signed margin, the largest winning: 1.2, 3.0, 3.0 keeps the first 3.0.
    if (win && (bestWin_.is_null() || margin > bestWinMargin_)) {
        bestWin_ = row;
        bestWinMargin_ = margin;
    }
}

// Losses are whatever is neither win nor tie, and ties stay in the winRate divisor: 5 rows with 2
// wins and 1 tie give 2 losses and 0.4. The zero check avoids dividing by an empty total.
Json ShadowFinalsTrackRecordSum::result() const {
    return Json{{"total", total_},
                {"wins", wins_},
                {"ties", ties_},
                {"losses", total_ - wins_ - ties_},
                {"winRate", total_ == 0 ? 0.0 : static_cast<double>(wins_) / static_cast<double>(total_)},
                {"perEvent", perEvent_},
                {"closestLoss", closestLoss_},
                {"bestWin", bestWin_}};
}

// OR IGNORE skips a row that breaks a uniqueness constraint without an error, leaving the existing
// row and its added_at as they were.
void DatabaseHelper::addFavoriteOpponent(const std::string& playerId, const std::string& opponentName,
                                         const std::string& eventType, const std::string& difficultyLevel) {
    sql::execute(database(),
                 "INSERT OR IGNORE INTO favorite_opponents (player_id, opponent_name, event_type, difficulty_level, "
                 "added_at) VALUES (?, ?, ?, ?, ?)",
                 {playerId, opponentName, eventType, difficultyLevel, Clock::nowLocal().toIso8601String()});
}

// All four values must match, so the same opponent saved under another event type or difficulty
// stays. Deleting an absent favourite changes nothing.
void DatabaseHelper::removeFavoriteOpponent(const std::string& playerId, const std::string& opponentName,
                                            const std::string& eventType, const std::string& difficultyLevel) {
    sql::execute(database(),
                 "DELETE FROM favorite_opponents WHERE player_id = ? AND opponent_name = ? AND event_type = ? "
                 "AND difficulty_level = ?",
                 {playerId, opponentName, eventType, difficultyLevel});
}

// The query has no ORDER BY, so callers can't rely on the order of the names. No match gives an
// empty vector.
std::vector<std::string> DatabaseHelper::getFavoriteOpponents(const std::string& playerId, const std::string& eventType,
                                                              const std::string& difficultyLevel) {
    std::vector<std::string> names;
    for (const auto& row : sql::query(database(),
                                      "SELECT opponent_name FROM favorite_opponents WHERE player_id = ? AND event_type = ? "
                                      "AND difficulty_level = ?",
                                      {playerId, eventType, difficultyLevel})) {
        names.push_back(row["opponent_name"].get<std::string>());
    }
    return names;
}

}  // namespace korvex
