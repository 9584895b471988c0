/*
 * Checks how the helper stores the games' progress, sessions and certificates. The progress tests
 * run once for each entry of a table that maps a game to its table name and its read, insert and
 * update calls; the other tests call the helper directly. A test stores the player, and where
 * needed the match session, before the rows that refer to them. Results are then read through the
 * helper or by plain SQL, once over a second connection to see what is committed. The last test
 * uses a path that cannot be opened.
 */
#include <gtest/gtest.h>

#include <functional>

#include <sqlite3.h>

#include "database/sql.h"
#include "database_test_support.h"

namespace korvex::test {
namespace {

// The win count fills the streak, session and win columns alike, so reading totalWins tells which
// write is stored. The event is fixed, so two rows for one player clash on player and event even
// under different ids. The stage columns hold JSON as text, not as nested objects.
sql::Row progressRow(const std::string& id, const std::string& playerId, int wins) {
    return {{"id", id},
            {"playerId", playerId},
            {"eventType", "airPistol10m"},
            {"currentStage", "beginner"},
            {"currentStreak", wins},
            {"totalSessions", wins},
            {"totalWins", wins},
            {"totalLosses", 0},
            {"lastPlayed", "2024-05-01T10:00:00.000"},
            {"createdAt", "2024-05-01T10:00:00.000"},
            {"updatedAt", "2024-05-01T10:00:00.000"},
            {"stageWins", R"({"beginner":1,"amateur":0,"pro":0,"champion":0})"},
            {"stageUnlockDates", "{}"},
            {"bestStreakPerStage", "{}"},
            {"bestStreakDates", "{}"}};
}

// The three games share one pattern; each case names one game's operations.
struct Game {
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* progressTable;
    // Takes the player id, then the event type, and answers an empty optional when there is no
    // row.
    std::function<std::optional<sql::Row>(DatabaseHelper&, const std::string&, const std::string&)> get;
    // Throws when the row clashes with a stored one, while update below writes the row whether or
    // not it exists yet.
    std::function<void(DatabaseHelper&, const sql::Row&)> insert;
    std::function<void(DatabaseHelper&, const sql::Row&)> update;
};

// The lambdas give the differently named helper methods one signature. One more entry here runs
// all the GameProgressTest cases for another game.
const Game kGames[] = {
    {"CatchMe", "catch_me_progress",
     [](DatabaseHelper& h, const std::string& p, const std::string& e) { return h.getCatchMeProgress(p, e); },
     [](DatabaseHelper& h, const sql::Row& r) { h.insertCatchMeProgress(r); },
     [](DatabaseHelper& h, const sql::Row& r) { h.updateCatchMeProgress(r); }},
    {"Spread", "kx_spread_progress",
     [](DatabaseHelper& h, const std::string& p, const std::string& e) { return h.getKXSpreadProgress(p, e); },
     [](DatabaseHelper& h, const sql::Row& r) { h.insertKXSpreadProgress(r); },
     [](DatabaseHelper& h, const sql::Row& r) { h.updateKXSpreadProgress(r); }},
    {"Trainer", "kx_trainer_progress",
     [](DatabaseHelper& h, const std::string& p, const std::string& e) { return h.getKXTrainerProgress(p, e); },
     [](DatabaseHelper& h, const sql::Row& r) { h.insertKXTrainerProgress(r); },
     [](DatabaseHelper& h, const sql::Row& r) { h.updateKXTrainerProgress(r); }},
};

// Holds no state of its own, since each test builds its database and picks its game with GetParam.
class GameProgressTest : public ::testing::TestWithParam<Game> {};

TEST_P(GameProgressTest, UpsertInsertsFirstThenUpdatesTheSameRow) {
    const Game& game = GetParam();
    DatabaseFixture f;
    addPlayer(f.db(), "p1");
    EXPECT_FALSE(game.get(f.helper(), "p1", "airPistol10m"));

    // Nothing is stored yet, so this update has to insert the row.
    game.update(f.helper(), progressRow("g1", "p1", 1));
    auto stored = game.get(f.helper(), "p1", "airPistol10m");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["totalWins"], 1);

    // The same id with two wins: the row count stays at 1 and the wins read 2, so the stored row
    // was changed and no second one added.
    game.update(f.helper(), progressRow("g1", "p1", 2));
    EXPECT_EQ(count(f.db(), game.progressTable), 1);
    EXPECT_EQ((*game.get(f.helper(), "p1", "airPistol10m"))["totalWins"], 2);
    // The JSON text has to come back character for character, not parsed and written anew.
    EXPECT_EQ((*game.get(f.helper(), "p1", "airPistol10m"))["stageWins"],
              R"({"beginner":1,"amateur":0,"pro":0,"champion":0})");
}

TEST_P(GameProgressTest, InsertNeverReplacesTheRowOfTheSamePlayerAndEvent) {
    const Game& game = GetParam();
    DatabaseFixture f;
    addPlayer(f.db(), "p1");
    game.insert(f.helper(), progressRow("old", "p1", 1));
    // Tries both clashes: a new id for the same player and event, then the old id again. Both
    // carry five wins, so a replaced row would show 5 where 1 is expected.
    EXPECT_ANY_THROW(game.insert(f.helper(), progressRow("new", "p1", 5)));
    EXPECT_ANY_THROW(game.insert(f.helper(), progressRow("old", "p1", 5)));
    EXPECT_EQ(count(f.db(), game.progressTable), 1);
    const auto kept = game.get(f.helper(), "p1", "airPistol10m");
    EXPECT_EQ((*kept)["id"], "old");
    EXPECT_EQ((*kept)["totalWins"], 1);
}

TEST_P(GameProgressTest, WriteErrorsArePassedOn) {
    const Game& game = GetParam();
    DatabaseFixture f;
    // No such player: the foreign key refuses the row.
    EXPECT_ANY_THROW(game.insert(f.helper(), progressRow("g", "ghost", 1)));
    // With no row to change, update becomes an insert and meets the same foreign key.
    EXPECT_ANY_THROW(game.update(f.helper(), progressRow("g", "ghost", 1)));
    // A key that is not a column never reaches the SQL.
    addPlayer(f.db(), "p1");
    // The player exists from here on, so the foreign key cannot be what refuses the next row.
    auto row = progressRow("g", "p1", 1);
    // The keys of a row name its columns, and names cannot be bound as parameters, so they have to
    // be checked before the statement is built.
    row["currentStage) VALUES ('x'); DROP TABLE players; --"] = 1;
    EXPECT_THROW(game.insert(f.helper(), row), DatabaseException);
    EXPECT_TRUE(sql::tableExists(f.db(), "players"));
}

// The last argument names each run after its game, as in
// Games/GameProgressTest.WriteErrorsArePassedOn/Spread, instead of by number.
INSTANTIATE_TEST_SUITE_P(Games, GameProgressTest, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return std::string(info.param.name); });

// Varies just what decides whether a session is still open: its start, success and shot count. The
// ids are fixed, so player "p1" and match session "s1" must be stored first. The shot lists stay
// at two entries whatever totalShots says.
sql::Row trainerSession(const std::string& id, const std::string& start, int isSuccess, int totalShots) {
    return {{"id", id},
            {"sessionId", "s1"},
            {"playerId", "p1"},
            {"eventType", "airPistol10m"},
            {"stage", "beginner"},
            {"isSuccess", isSuccess},
            {"totalShots", totalShots},
            {"successfulShots", 0},
            {"failedShots", 0},
            {"shotScores", "10.1,9.5"},
            {"shotResults", "true,false"},
            {"startTime", start},
            {"endTime", nullptr},
            {"duration", 30},
            {"isPracticeMode", 0},
            {"failureReason", nullptr},
            {"metadata", "{}"}};
}

TEST(GameSessionTest, InsertReplacesByIdAndUpdateOfAnUnknownIdWritesNothing) {
    DatabaseFixture f;
    addPlayer(f.db(), "p1");
    addSession(f.db(), "s1", "p1");
    sql::Row session = {{"id", "c1"},          {"playerId", "p1"},      {"sessionId", "s1"},
                        {"eventType", "airPistol10m"}, {"stage", "beginner"}, {"isSuccess", 0},
                        {"totalShots", 3},     {"shotScores", "10.1,9.0"}, {"startTime", "2024-05-01T10:00:00.000"},
                        {"metadata", "{}"}};
    f.helper().insertCatchMeSession(session);
    session["totalShots"] = 4;
    // Unlike a progress insert, a session insert with a known id replaces the row: one row is
    // left, with 4 shots instead of 3.
    f.helper().insertCatchMeSession(session);
    EXPECT_EQ(count(f.db(), "catch_me_sessions"), 1);
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT totalShots FROM catch_me_sessions"), 4);

    session["isSuccess"] = 1;
    f.helper().updateCatchMeSession(session);
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT isSuccess FROM catch_me_sessions"), 1);
    session["id"] = "unknown";
    // An update here does not insert, unlike the progress update, so the unknown id leaves the
    // count at 1.
    EXPECT_NO_THROW(f.helper().updateCatchMeSession(session));
    EXPECT_EQ(count(f.db(), "catch_me_sessions"), 1);

    // A session row must name a stored match session.
    session["id"] = "c2";
    // The id is new, so the missing match session is what the insert is refused for.
    session["sessionId"] = "missing";
    EXPECT_ANY_THROW(f.helper().insertCatchMeSession(session));
}

// The per-shot row of a ZA Zevore session is written without a sync of its own (the shot's save
// that follows carries it to the disk): it is committed all the same, and the connection is back
// to a full sync afterwards, also when the write fails.
TEST(GameSessionTest, ASpreadRowWrittenBeforeTheShotSaveIsCommittedAndFullSyncComesBack) {
    DatabaseFixture f;
    addPlayer(f.db(), "p1");
    addSession(f.db(), "s1", "p1");
    // SQLite's NORMAL level leaves out the sync at each commit just in write-ahead mode, so the
    // journal mode is checked before anything else.
    ASSERT_EQ(sql::queryValue(f.db(), "PRAGMA journal_mode"), "wal");
    sql::Row session = {{"id", "z1"},
                        {"playerId", "p1"},
                        {"sessionId", "s1"},
                        {"eventType", "airRifle10m"},
                        {"stage", "beginner"},
                        {"totalShots", 0},
                        {"spreadThreshold", 15.0},
                        {"startTime", "2024-05-01T10:00:00.000"}};
    f.helper().insertKXSpreadSession(session);
    session["totalShots"] = 1;
    session["shotScores"] = "10.4";
    f.helper().updateKXSpreadSessionUnsynced(session);
    // SQLite reports its FULL level as 2.
    EXPECT_EQ(sql::queryValue(f.db(), "PRAGMA synchronous"), 2);
    EXPECT_EQ(sqlite3_get_autocommit(f.db().getHandle()), 1);  // no transaction left open
    // A second connection sees committed data alone. Were the update still in an open transaction,
    // it would read the 0 shots of the insert.
    SQLite::Database other(f.dbPath(), SQLite::OPEN_READONLY);
    EXPECT_EQ(sql::queryValue(other, "SELECT totalShots FROM kx_spread_sessions WHERE id = 'z1'"),
              1);
    EXPECT_EQ(sql::queryValue(other, "SELECT shotScores FROM kx_spread_sessions WHERE id = 'z1'"),
              "10.4");

    // The unknown column makes the write throw, which checks that the sync level is also restored
    // on that path.
    session["noSuchColumn"] = 1;
    EXPECT_ANY_THROW(f.helper().updateKXSpreadSessionUnsynced(session));
    EXPECT_EQ(sql::queryValue(f.db(), "PRAGMA synchronous"), 2);
}

// A session is open while it is not won and has fewer than 60 shots. "full" with 60 shots and
// "won" with its success flag both start later but are passed over; of the two left, "late" with
// 59 shots starts after "early".
TEST(GameSessionTest, UnfinishedTrainerSessionIsTheLatestOpenOne) {
    DatabaseFixture f;
    addPlayer(f.db(), "p1");
    addSession(f.db(), "s1", "p1");
    EXPECT_FALSE(f.helper().getUnfinishedKXTrainerSession("p1", "airPistol10m"));
    f.helper().insertKXTrainerSession(trainerSession("early", "2024-05-01T10:00:00.000", 0, 10));
    f.helper().insertKXTrainerSession(trainerSession("late", "2024-05-02T10:00:00.000", 0, 59));
    f.helper().insertKXTrainerSession(trainerSession("full", "2024-05-03T10:00:00.000", 0, 60));
    f.helper().insertKXTrainerSession(trainerSession("won", "2024-05-04T10:00:00.000", 1, 12));
    const auto found = f.helper().getUnfinishedKXTrainerSession("p1", "airPistol10m");
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)["id"], "late");
    EXPECT_EQ((*found)["shotScores"], "10.1,9.5");
    // The same player has no session in this event, so the event must be part of the search.
    EXPECT_FALSE(f.helper().getUnfinishedKXTrainerSession("p1", "airRifle10m"));
}

TEST(GameCertificateTest, CertificatesOfEveryGameAreListedNewestFirst) {
    DatabaseFixture f;
    addPlayer(f.db(), "p1");
    // Only id, game and date differ between the certificates; the game is told by certificateType,
    // as all of them go through one insert.
    auto certificate = [](const std::string& id, const std::string& type, const std::string& date) {
        return sql::Row{{"id", id},         {"playerId", "p1"},       {"eventType", "airPistol10m"},
                        {"certificateType", type}, {"stage", "pro"},     {"currentStreak", 5},
                        {"requiredStreak", 5},     {"totalShots", 30},   {"korvex", 27},
                        {"threshold", 9.5},        {"sessionDurationSeconds", 600},
                        {"achievementDate", date}, {"playerPhotoPath", nullptr},
                        {"journeyDates", R"({"beginner":"2024-04-01T10:00:00.000"})"}};
    };
    // The older one goes in first, so a list in insertion order would fail the check.
    f.helper().insertKXTrainerCertificate(certificate("c1", "catchMe", "2024-05-01T10:00:00.000"));
    f.helper().insertKXTrainerCertificate(certificate("c2", "kxTrainer", "2024-06-01T10:00:00.000"));
    const auto list = f.helper().getKXTrainerCertificates("p1", "airPistol10m");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], "c2");
    EXPECT_EQ(list[1]["certificateType"], "catchMe");
    EXPECT_EQ(list[1]["threshold"], 9.5);
    EXPECT_TRUE(f.helper().getKXTrainerCertificates("p1", "airRifle10m").empty());
    // A certificate with nothing but an id is refused, and the error reaches the caller.
    EXPECT_ANY_THROW(f.helper().insertKXTrainerCertificate(sql::Row{{"id", "bad"}}));
}

TEST(GameStoreTest, ProgressReadsFailAndOtherReadsAnswerNothingWhenTheDatabaseCannotBeOpened) {
    TempFolder root;
    const std::string blocker = root.path("file");
    runScriptOnFile(blocker, "CREATE TABLE t (x)");
    // The parent of this path is a regular file, so no folder or database can be made below it.
    // Building the helper still succeeds; the failure shows at the first call that needs the
    // database.
    DatabaseHelper helper(QString::fromStdString(blocker + "/sub"));
    // A progress read that fails must not look like a player without progress.
    EXPECT_ANY_THROW(helper.getCatchMeProgress("p", "e"));
    EXPECT_ANY_THROW(helper.getKXSpreadProgress("p", "e"));
    EXPECT_ANY_THROW(helper.getKXTrainerProgress("p", "e"));
    // These two reads give the same answer as for a player with nothing stored, so a caller cannot
    // tell the failure from their result.
    EXPECT_FALSE(helper.getUnfinishedKXTrainerSession("p", "e"));
    EXPECT_TRUE(helper.getKXTrainerCertificates("p", "e").empty());
    EXPECT_ANY_THROW(helper.insertKXSpreadProgress(sql::Row::object()));
}

}  // namespace
}  // namespace korvex::test
