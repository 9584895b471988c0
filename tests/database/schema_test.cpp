/*
 * Checks the schema of a newly created database directly in SQL, without the store methods on top.
 * It pins down the names of tables and indexes, what a player's deletion takes along through
 * foreign keys, and the constraints and default values that the database applies itself. Every
 * test opens a database of its own, so rows planted in one cannot disturb another.
 */
#include <gtest/gtest.h>

#include <regex>

#include "database/sql.h"
#include "database_test_support.h"

namespace korvex::test {
namespace {

// The sets are compared whole, so a missing name fails and so does an added one. Anyone who adds a
// table, an index, or a column to players or sessions has to bring these lists and counts up to
// date.
TEST(SchemaTest, NewFileHoldsExactlyTheTablesAndNamedIndexes) {
    DatabaseFixture f;
    auto& db = f.db();
    const std::set<std::string> tables = {
        "players", "sessions", "series", "shots", "sighting_shots", "session_metadata", "kx_trainer_progress",
        "kx_trainer_sessions", "kx_trainer_certificates", "catch_me_progress", "catch_me_sessions",
        "kx_spread_progress", "kx_spread_sessions", "shadow_finals_sessions", "shot_timeline_analysis",
        "session_continuous_timeline", "saved_devices", "player_events", "focus_samples",
        "player_performance_rag", "favorite_opponents", "focus_session_totals", "match_end_effects"};
    EXPECT_EQ(tableNames(db), tables);
    const std::set<std::string> indexes = {
        "idx_sessions_playerId", "idx_sessions_player_start", "idx_series_sessionId", "idx_shots_seriesId", "idx_sighting_shots_seriesId",
        "idx_shadow_finals_player", "idx_shadow_finals_event", "idx_shadow_finals_created", "idx_timeline_session",
        "idx_timeline_player", "idx_timeline_shot_number", "idx_timeline_focus", "idx_timeline_timestamp",
        "idx_continuous_session", "idx_continuous_player", "idx_continuous_start_time", "idx_saved_devices_ip",
        "idx_focus_session", "idx_focus_series", "idx_focus_timestamp", "idx_focus_session_figures",
        "idx_kx_trainer_sessions_player_event", "idx_kx_trainer_certificates_player_event", "idx_rag_player",
        "idx_rag_player_event", "idx_fav_opp_player", "idx_match_end_owed"};
    EXPECT_EQ(namedIndexNames(db), indexes);
    EXPECT_EQ(columnSet(db, "players").size(), 31u);
    EXPECT_EQ(columnSet(db, "sessions").size(), 18u);
    // The two shot tables must keep the same columns; a column added to just one of them fails
    // here.
    EXPECT_EQ(columnSet(db, "shots"), columnSet(db, "sighting_shots"));
}

// Deletes one player and looks at what the foreign keys do by themselves. Shots go by way of
// series and sessions, so a break anywhere in that chain leaves rows behind.
TEST(SchemaTest, DeletingAPlayerCascadesExceptToTheUnlinkedTables) {
    DatabaseFixture f;
    auto& db = f.db();
    // Parents go in before their children, because a row that names a missing parent would be
    // refused while foreign keys are enforced.
    db.exec(R"(
      INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES ('p', 'P', 't', 't', 'h');
      INSERT INTO sessions (id, playerId, matchType, status, startTime, currentPhase, lastUpdated, createdAt, updatedAt)
        VALUES ('s', 'p', 'MatchMode.practice', 'complete', 't', 'MatchPhase.match', 't', 't', 't');
      INSERT INTO series (id, sessionId, seriesIndex) VALUES ('s_00', 's', 0);
      INSERT INTO shots (seriesId, x, y, score, decimalScore, isInnerTen, timestamp, shotIndex) VALUES ('s_00', 0, 0, 10, 10.1, 0, 1, 0);
      INSERT INTO sighting_shots (seriesId, x, y, score, decimalScore, isInnerTen, timestamp, shotIndex) VALUES ('s_00', 0, 0, 10, 10.1, 0, 1, 0);
      INSERT INTO session_metadata (id, sessionId) VALUES ('s_meta', 's');
      INSERT INTO player_events (playerId, eventType, addedAt) VALUES ('p', 'airPistol10m', 't');
      INSERT INTO catch_me_progress (id, playerId, eventType, lastPlayed, createdAt, updatedAt) VALUES ('c', 'p', 'e', 't', 't', 't');
      INSERT INTO kx_trainer_sessions (id, sessionId, playerId, eventType, stage, startTime) VALUES ('k', 's', 'p', 'e', 'beginner', 't');
      INSERT INTO focus_samples (session_id, timestamp, focus, distraction) VALUES ('s', 1, 50, 10);
      INSERT INTO favorite_opponents (player_id, opponent_name, event_type, difficulty_level) VALUES ('p', 'O', 'e', 'd');
      INSERT INTO player_performance_rag (player_id, event_type, match_mode) VALUES ('p', 'e', 'm');
    )");
    db.exec("DELETE FROM players WHERE id = 'p'");
    for (const char* table : {"sessions", "series", "shots", "sighting_shots", "session_metadata", "player_events",
                              "catch_me_progress", "kx_trainer_sessions"}) {
        EXPECT_EQ(count(db, table), 0) << table;
    }
    // These rows outlive their player at this level. Code that deletes a player has to clear such
    // a table with a statement of its own, as the player store test expects for
    // player_performance_rag.
    for (const char* table : {"focus_samples", "favorite_opponents", "player_performance_rag"}) {
        EXPECT_EQ(count(db, table), 1) << table;
    }
}

TEST(SchemaTest, ConstraintsAndDefaults) {
    DatabaseFixture f;
    auto& db = f.db();
    EXPECT_ANY_THROW(db.exec("INSERT INTO players (id, name, createdAt, updatedAt) VALUES ('p', 'P', 't', 't')"))
        << "a player needs a PIN";
    // The same insert with a PIN goes through, so the refusal above is due to the missing PIN
    // alone.
    db.exec("INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES ('p', 'P', 't', 't', 'h')");
    db.exec("INSERT INTO kx_trainer_progress (id, playerId, eventType, currentStage, lastPlayed, createdAt, updatedAt) "
            "VALUES ('a', 'p', 'airPistol10m', 'beginner', 't', 't', 't')");
    // Differs from the row above in its id alone, so the refusal comes from the pair of player and
    // event, which may have one progress row.
    EXPECT_ANY_THROW(db.exec("INSERT INTO kx_trainer_progress (id, playerId, eventType, currentStage, lastPlayed, "
                             "createdAt, updatedAt) VALUES ('b', 'p', 'airPistol10m', 'beginner', 't', 't', 't')"));
    db.exec("INSERT INTO saved_devices (id, name, ip_address, created_at) VALUES ('d', 'T', '10.0.0.2', 't')");
    // The insert named no port, so this value is the column's default.
    EXPECT_EQ(sql::queryValue(db, "SELECT port FROM saved_devices"), 10901);

    // Times that the database fills itself have the same local ISO form as every other time.
    db.exec("INSERT INTO favorite_opponents (player_id, opponent_name, event_type, difficulty_level) VALUES ('p', 'O', 'e', 'd')");
    const auto added = sql::queryValue(db, "SELECT added_at FROM favorite_opponents").get<std::string>();
    // regex_match needs the whole text to fit: a T between date and time, exactly three decimals
    // and no zone suffix. SQLite's CURRENT_TIMESTAMP would fail here, as it writes a space and no
    // fraction.
    EXPECT_TRUE(std::regex_match(added, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})"))) << added;
}

}  // namespace
}  // namespace korvex::test
