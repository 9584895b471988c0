/*
 * Saves sessions through the helper into a database file under a fixed clock, then checks either
 * what the helper reads back or the raw rows by SQL. Damaged rows and rows of other tables are put
 * in by direct SQL, past the helper's own checks. A save through saveSession makes its first
 * attempt inside the call and hands back a pending operation; its retries run from the event loop,
 * so those tests must keep the loop turning with waitUntil. Where a lock is needed, a second
 * connection to the same file holds it, and the helper's busy timeout is set to 0 first.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>
#include <limits>

#include "core/clock.h"
#include "core/models/session_event.h"
#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"

namespace korvex::test {
namespace {

class SessionStoreTest : public ::testing::Test {
protected:
    // A session can be saved only for a player that exists, so p1 has to be there before a test
    // body runs.
    void SetUp() override { addPlayer(f.db(), "p1"); }

    // The clock comes before the fixture because members are built in order; times the helper
    // writes can then be compared with clock.now().
    FakeClock clock{DateTime::local(2024, 6, 1, 12)};
    ScopedClock scoped{clock};
    DatabaseFixture f;
};

void expectSameShots(const std::vector<Shot>& actual, const std::vector<Shot>& expected) {
    // The size is asserted because the loop indexes both lists. A failed ASSERT leaves this
    // function only, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("shot " + std::to_string(i));
        const Shot& a = actual[i];
        const Shot& e = expected[i];
        EXPECT_DOUBLE_EQ(a.x, e.x);
        EXPECT_DOUBLE_EQ(a.y, e.y);
        EXPECT_EQ(a.score, e.score);
        EXPECT_DOUBLE_EQ(a.decimalScore, e.decimalScore);
        EXPECT_EQ(a.isInnerTen, e.isInnerTen);
        // Times are compared as milliseconds since the epoch, so a difference in how the two
        // objects hold the same moment does not matter.
        EXPECT_EQ(a.timestamp.millisecondsSinceEpoch(), e.timestamp.millisecondsSinceEpoch());
        EXPECT_EQ(a.type, e.type);
        EXPECT_EQ(a.shotIndex, e.shotIndex);
        EXPECT_EQ(a.focusLevel, e.focusLevel);
        EXPECT_EQ(a.eyeBlinkDetected, e.eyeBlinkDetected);
        // Radius and miss are checked against fixed values and not against the expected shot:
        // whatever was saved, a shot read back has radius 0 and is no miss.
        EXPECT_EQ(a.radius, 0.0);
        EXPECT_FALSE(a.miss);
    }
}

TEST_F(SessionStoreTest, AFullSessionReadsBackWithEveryStoredValue) {
    Session saved = storedSession("s1", "p1", MatchMode::match60, 2, 4, 2);
    save(f.helper(), saved);

    const auto loaded = f.helper().getSessionById("s1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->playerId, "p1");
    EXPECT_EQ(loaded->matchType, MatchMode::match60);
    EXPECT_EQ(loaded->targetType, TargetType::airPistol);
    EXPECT_EQ(loaded->status, "in_progress");
    EXPECT_DOUBLE_EQ(loaded->totalScore, 57);
    EXPECT_DOUBLE_EQ(loaded->totalDecimalScore, 58.9);
    EXPECT_EQ(loaded->startTime, saved.startTime);
    EXPECT_EQ(loaded->elapsedTime, std::chrono::seconds(125));  // fraction dropped
    EXPECT_EQ(loaded->remainingTime, std::chrono::seconds(3000));
    EXPECT_EQ(loaded->shotsRemaining, 54);
    EXPECT_EQ(loaded->currentPhase, MatchPhase::match);
    EXPECT_TRUE(loaded->isPaused);
    // The player row had no event: it is filled from the discipline flag and used.
    EXPECT_EQ(loaded->eventType, EventType::airPistol10m);
    // The filled-in event is also written to the player's row, not merely used for the loaded
    // session.
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT eventType FROM players WHERE id = 'p1'"), "airPistol10m");

    ASSERT_EQ(loaded->series.size(), 2u);
    // Series must come back in index order, since position s is compared with the saved series s
    // and with its index.
    for (std::size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE("series " + std::to_string(s));
        EXPECT_EQ(loaded->series[s].id, saved.series[s].id);
        EXPECT_EQ(loaded->series[s].sessionId, "s1");
        EXPECT_EQ(loaded->series[s].index, static_cast<int>(s));
        EXPECT_EQ(loaded->series[s].totalScore, saved.series[s].totalScore);
        EXPECT_DOUBLE_EQ(loaded->series[s].decimalTotalScore, saved.series[s].decimalTotalScore);
        expectSameShots(loaded->series[s].shots, saved.series[s].shots);
        expectSameShots(loaded->series[s].sightingShots, saved.series[s].sightingShots);
    }
    // The time of the save is taken from the current clock, here the fake one, and not from the
    // session.
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT lastUpdated FROM sessions WHERE id = 's1'"),
              clock.now().toIso8601String());
}

TEST_F(SessionStoreTest, APlayersSessionsComeNewestFirst) {
    // The older session is saved first, so returning rows in the order of insertion would fail.
    // The two modes differ to show that the list is not limited to one mode.
    save(f.helper(), storedSession("old", "p1", MatchMode::match60, 1, 1, 0, "2024-01-01T09:00:00.000"));
    save(f.helper(), storedSession("new", "p1", MatchMode::match40, 1, 1, 0, "2024-03-01T09:00:00.000"));
    addPlayer(f.db(), "p2");
    // This session belongs to p2 and must not appear in p1's list, which is why the size below
    // stays 2.
    save(f.helper(), storedSession("other", "p2"));

    const auto sessions = f.helper().getAllPlayerSessions("p1");
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].id, "new");
    EXPECT_EQ(sessions[1].id, "old");
}

// The row's event is the session's own: the one it carries, else the player's (an air-pistol
// shooter here), each only when shot on the session's face; else NULL, counted under no event.
TEST_F(SessionStoreTest, ASessionIsSavedUnderItsOwnEventOrNone) {
    // Each case gives the face shot on, the event the session carries and the event its row must
    // hold. In "other face, player's" the carried air rifle does not fit the air-pistol face, so
    // the player's air pistol is stored; in "neither" the player's air pistol does not fit the
    // rifle face, so the row holds NULL.
    struct Case {
        const char* id;
        TargetType face;
        std::optional<EventType> carried;
        std::optional<std::string> row;
    } cases[] = {
        {"own", TargetType::custom, EventType::standardPistol25m, "standardPistol25m"},
        {"player's", TargetType::airPistol, std::nullopt, "airPistol10m"},
        {"other face, player's", TargetType::airPistol, EventType::airRifle10m, "airPistol10m"},
        {"neither", TargetType::airRifle, std::nullopt, std::nullopt},
        {"other face, neither", TargetType::smallbore, EventType::airRifle10m, std::nullopt},
    };
    for (const Case& c : cases) {
        Session session = storedSession(c.id, "p1");
        session.targetType = c.face;
        // Set in each case, also to none, so that an event put in by storedSession cannot decide
        // the result.
        session.eventType = c.carried;
        save(f.helper(), session);
        const Json stored =
            sql::queryValue(f.db(), "SELECT eventType FROM sessions WHERE id = ?", {std::string(c.id)});
        // NULL becomes an empty optional, so one comparison covers both a stored name and no
        // event.
        EXPECT_EQ(stored.is_string() ? std::optional(stored.get<std::string>()) : std::nullopt, c.row)
            << c.id;
        // Read back it is the session's event, or none.
        const std::optional<Session> read = f.helper().getSessionById(c.id);
        ASSERT_TRUE(read) << c.id;
        EXPECT_EQ(read->eventType ? std::optional(std::string(enumName(*read->eventType))) : std::nullopt,
                  c.row)
            << c.id;
    }
}

// A session that carries no event is stored under the player's current event as the live match
// and the reviews take it (the one picked at selection, used most recently), never the profile's
// main event column: a rifle shooter who picked the air pistol for this visit files a rifle-face
// session under no event and a pistol-face one under the air pistol.
TEST_F(SessionStoreTest, WithoutItsOwnEventASessionTakesThePlayersCurrentOne) {
    addPlayer(f.db(), "p2");
    // The profile column says air rifle and so does the primary event below. A save that took
    // either of them would file the rifle-face session under air rifle and fail the first case.
    sql::execute(f.db(), "UPDATE players SET eventType = 'airRifle10m', isAirPistol = 0 WHERE id = 'p2'");
    sql::execute(f.db(),
                 "INSERT INTO player_events (playerId, eventType, isPrimary, addedAt, lastUsedAt) VALUES "
                 "('p2', 'airRifle10m', 1, '2024-01-01T00:00:00.000', '2024-05-01T00:00:00.000'), "
                 "('p2', 'airPistol10m', 0, '2024-02-01T00:00:00.000', NULL)");
    // Stamps the air pistol with the fake clock's time, 1 June 2024, later than the rifle's 1 May,
    // which makes it the event used most recently.
    f.helper().updateEventLastUsed("p2", EventType::airPistol10m);
    const std::optional<Player> stored = f.helper().getPlayerById("p2");
    ASSERT_TRUE(stored);
    // Checks the precondition of the cases: without the pistol as current event they would prove
    // nothing about the order of choice.
    ASSERT_EQ(stored->currentEventType(), EventType::airPistol10m);
    const struct Case {
        const char* id;
        TargetType face;
        std::optional<std::string> row;
    } cases[] = {{"rifle face", TargetType::airRifle, std::nullopt},
                 {"pistol face", TargetType::airPistol, "airPistol10m"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Session session = storedSession(c.id, "p2");
        session.targetType = c.face;
        // Cleared so that the player's event alone can decide what the row holds.
        session.eventType.reset();
        save(f.helper(), session);
        const Json row = sql::queryValue(f.db(), "SELECT eventType FROM sessions WHERE id = ?", {std::string(c.id)});
        EXPECT_EQ(row.is_string() ? std::optional(row.get<std::string>()) : std::nullopt, c.row);
        // The row says what the one rule says of the session with the player as stored.
        const std::optional<EventType> decided = sessionEventFor(session, stored);
        // Compares the stored row with sessionEventFor, so the save and that function cannot drift
        // apart unnoticed.
        EXPECT_EQ(decided ? std::optional(std::string(enumName(*decided))) : std::nullopt, c.row);
    }
}

TEST_F(SessionStoreTest, SavingAgainReplacesShotsAndKeepsTheRowsThatReferToTheSession) {
    Session session = storedSession("s1", "p1", MatchMode::match60, 2, 3, 1);
    save(f.helper(), session);
    // These two rows refer to s1. Deleting a session takes its metadata with it, so a second save
    // that deleted and inserted the session row anew would lose that row.
    sql::execute(f.db(), "INSERT INTO session_metadata (id, sessionId, shotsFired) VALUES ('s1_meta', 's1', 6)");
    sql::execute(f.db(),
                 "INSERT INTO catch_me_sessions (id, sessionId, playerId, eventType, stage, startTime) "
                 "VALUES ('g1', 's1', 'p1', 'airPistol10m', 'beginner', '2024-05-01T10:00:00.000')");

    // From 2 series of 3 shots and 1 sighting shot each, one shot and then the whole second series
    // are taken away. That leaves 1 series, 2 shots and 1 sighting shot, the counts expected
    // below.
    session.series[0].shots.pop_back();
    session.series.pop_back();
    session.status = "complete";
    save(f.helper(), session);

    const auto loaded = f.helper().getSessionById("s1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->status, "complete");
    ASSERT_EQ(loaded->series.size(), 1u);
    EXPECT_EQ(loaded->series[0].shots.size(), 2u);
    EXPECT_EQ(count(f.db(), "series"), 1);
    EXPECT_EQ(count(f.db(), "shots"), 2);
    EXPECT_EQ(count(f.db(), "sighting_shots"), 1);
    EXPECT_EQ(count(f.db(), "session_metadata"), 1);
    EXPECT_EQ(count(f.db(), "catch_me_sessions"), 1);
}

struct SeriesCase {
    // Also becomes the last part of the test's name, so it must be unique among the cases and hold
    // only letters, digits and underscores.
    const char* name;
    MatchMode mode;
    int index;
    int shots;
    std::string expectedId;  // "" keeps the series' own id
    int expectedComplete;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its output
// in place of the raw bytes.
void PrintTo(const SeriesCase& c, std::ostream* os) { *os << c.name; }

class SeriesRowTest : public SessionStoreTest, public ::testing::WithParamInterface<SeriesCase> {};

TEST_P(SeriesRowTest, IdAndCompletenessFollowTheModeAndShotCount) {
    const SeriesCase& c = GetParam();
    // Built without series, so the one pushed below is the only row in the series table and
    // queryFirst needs no condition.
    Session session = storedSession("s1", "p1", c.mode, 0, 0, 0);
    // An empty expectedId means that the series brings an id of its own, which must be kept.
    // Otherwise the series is saved with an empty id and the save has to make one.
    Series series{.id = c.expectedId.empty() ? "own-id" : "", .sessionId = "s1", .index = c.index};
    for (int i = 0; i < c.shots; ++i) series.shots.push_back(storedShot(i));
    session.series.push_back(series);
    save(f.helper(), session);

    const auto row = sql::queryFirst(f.db(), "SELECT id, isComplete, isSighting FROM series");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["id"], c.expectedId.empty() ? "own-id" : c.expectedId);
    EXPECT_EQ((*row)["isComplete"], c.expectedComplete);
    EXPECT_EQ((*row)["isSighting"], 0);
}

// A made id is the session's id, an underscore and the index padded to two digits: index 3 gives
// s1_03, index 12 gives s1_12. A series counts as complete at 10 shots in match60 and at 5 in
// finals; the cases with 9 and 4 shots fix that limit from below.
INSTANTIATE_TEST_SUITE_P(Cases, SeriesRowTest,
                         ::testing::Values(SeriesCase{"noIdIndex3", MatchMode::match60, 3, 0, "s1_03", 0},
                                           SeriesCase{"noIdIndex12", MatchMode::match60, 12, 0, "s1_12", 0},
                                           SeriesCase{"tenShots", MatchMode::match60, 0, 10, "", 1},
                                           SeriesCase{"nineShots", MatchMode::match60, 0, 9, "", 0},
                                           SeriesCase{"finalsFiveShots", MatchMode::finals, 0, 5, "", 1},
                                           SeriesCase{"finalsFourShots", MatchMode::finals, 0, 4, "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionStoreTest, ShotsThatCannotBeRealHitsAreLeftOutAndTheRestStored) {
    Session session = storedSession("s1", "p1", MatchMode::match60, 1, 0, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Shot> shots;
    // Of six shots, numbers 1 to 4 are spoiled, each in its own way, so that 0 and 5 remain.
    for (int i = 0; i < 6; ++i) shots.push_back(storedShot(i));
    shots[1].decimalScore = -0.1;
    shots[2].x = nan;
    shots[3].decimalScore = nan;  // would be bound as NULL into a NOT NULL column
    shots[4].score = -1;
    session.series[0].shots = shots;
    session.series[0].sightingShots = {storedShot(0, ShotType::sighting)};
    session.series[0].sightingShots[0].y = nan;

    // A single attempt without retries: the bad shots must be left out quietly and not make the
    // save throw.
    f.helper().saveSessionOnce(session);
    const auto loaded = f.helper().getSessionById("s1");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->series[0].shots.size(), 2u);
    EXPECT_EQ(loaded->series[0].shots[0].shotIndex, 0);
    // The last shot keeps its index 5: the shots that remain are not numbered anew to close the
    // gap.
    EXPECT_EQ(loaded->series[0].shots[1].shotIndex, 5);
    EXPECT_TRUE(loaded->series[0].sightingShots.empty());
}

// ---- The retried save ------------------------------------------------------------------------

TEST_F(SessionStoreTest, ALockedDatabaseIsRetriedWhileTheEventLoopRuns) {
    // Without this the first attempt would sit in SQLite's own busy wait and block the thread
    // before the retry could be tested.
    f.db().setBusyTimeout(0);
    SQLite::Database other(f.dbPath(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    other.exec("INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES ('x', 'x', '', '', 'h')");

    auto pending = f.helper().saveSession(storedSession("s1", "p1"));
    ASSERT_FALSE(pending->isFinished()) << "the first attempt met the lock and the retry waits on a timer";

    int ticks = 0;
    QTimer ticker;
    // The lambdas hold references to locals of this test; they can run only while waitUntil turns
    // the event loop below, when those locals still exist.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    // The lock is given up from the event loop after 20 ms, so a save that blocked the loop while
    // waiting would never see it released.
    QTimer::singleShot(20, [&] { other.exec("COMMIT"); });
    bool callbackRan = false;
    pending->onFinished([&](const PendingOperation& op) { callbackRan = op.succeeded(); });

    ASSERT_TRUE(waitUntil([&] { return pending->isFinished(); }, 3000));
    EXPECT_TRUE(pending->succeeded()) << (pending->error() ? pending->error()->what() : "");
    EXPECT_TRUE(callbackRan);
    EXPECT_GT(ticks, 3) << "the wait between attempts must not block the event loop";
    EXPECT_TRUE(f.helper().getSessionById("s1"));
    // The attempt that met the lock must not leave its transaction registered as open.
    EXPECT_TRUE(f.helper().openTransactionNames().empty());
}

TEST_F(SessionStoreTest, ASessionOfAMissingPlayerFailsAfterThreeAttemptsAndWritesNothing) {
    // Capture starts before the save because the first attempt already runs and logs inside the
    // call.
    DebugCapture capture;
    auto pending = f.helper().saveSession(storedSession("s1", "nobody"));
    ASSERT_TRUE(waitUntil([&] { return pending->isFinished(); }, 3000));
    ASSERT_TRUE(pending->error());
    EXPECT_EQ(pending->error()->message(), "CRITICAL: Failed to save session after 3 attempts");
    // The message tells only that the attempts are used up; the cause, the missing player, is
    // found in the details.
    EXPECT_NE(pending->error()->details()->find("CRITICAL: Player nobody does not exist. Cannot save session."),
              std::string::npos);
    EXPECT_TRUE(capture.contains("Session save attempt 3 failed: "));
    EXPECT_TRUE(capture.contains("🔄 Waiting 400ms before retry..."));
    EXPECT_EQ(count(f.db(), "sessions"), 0);
    EXPECT_EQ(count(f.db(), "series"), 0);
}

TEST_F(SessionStoreTest, ARetryOfOlderStateIsDroppedOnceANewerSaveStarted) {
    f.db().setBusyTimeout(0);
    SQLite::Database other(f.dbPath(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    other.exec("INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES ('x', 'x', '', '', 'h')");

    Session older = storedSession("s1", "p1", MatchMode::match60, 1, 2, 0);
    auto first = f.helper().saveSession(older);
    ASSERT_FALSE(first->isFinished());
    // The lock is released before the event loop turns again, so the retry of the older state is
    // still waiting and could now write its 2 shots over the newer 3.
    other.exec("COMMIT");

    Session newer = storedSession("s1", "p1", MatchMode::match60, 1, 3, 0);
    auto second = f.helper().saveSession(newer);
    // No wait is needed here: with the lock gone the newer save succeeds in its first attempt,
    // inside the call.
    EXPECT_TRUE(second->succeeded());

    // Turning the loop lets the older save's timer fire; it must end with an error and leave the
    // stored shots alone.
    ASSERT_TRUE(waitUntil([&] { return first->isFinished(); }, 3000));
    ASSERT_TRUE(first->error());
    EXPECT_EQ(first->error()->message(), "Session save superseded by a newer save of the same session");
    EXPECT_EQ(f.helper().getSessionById("s1")->series[0].shots.size(), 3u);
}

// ---- Reading what others wrote ---------------------------------------------------------------

TEST_F(SessionStoreTest, OneUnreadableSessionRowDoesNotEmptyTheList) {
    save(f.helper(), storedSession("good1", "p1", MatchMode::match60, 1, 1, 0, "2024-01-01T09:00:00.000"));
    // The row to be damaged lies between the two good ones in time, so reading has to go on past
    // it and not merely stop there.
    save(f.helper(), storedSession("bad", "p1", MatchMode::match60, 1, 1, 0, "2024-02-01T09:00:00.000"));
    save(f.helper(), storedSession("good2", "p1", MatchMode::match60, 1, 1, 0, "2024-03-01T09:00:00.000"));
    sql::execute(f.db(), "UPDATE sessions SET startTime = 'not a time' WHERE id = 'bad'");

    DebugCapture capture;
    const auto sessions = f.helper().getAllPlayerSessions("p1");
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].id, "good2");
    EXPECT_EQ(sessions[1].id, "good1");
    EXPECT_TRUE(capture.contains("Skipping unreadable session"));
}

TEST_F(SessionStoreTest, DamagedShotAndSeriesRowsAreReadAroundTolerantly) {
    save(f.helper(), storedSession("s1", "p1", MatchMode::match60, 2, 3, 0));
    // A shot whose x is text is left out; a series whose total is text comes back empty.
    sql::execute(f.db(), "UPDATE shots SET x = 'left' WHERE seriesId = 's1-s0' AND shotIndex = 1");
    // Only the series row is damaged; its three shots stay as they were. The series still comes
    // back without them, but keeps its id and its place in the list.
    sql::execute(f.db(), "UPDATE series SET decimalTotalScore = 'lots' WHERE id = 's1-s1'");
    // Older files kept shot times as texts; a real number is no time at all.
    sql::execute(f.db(), "UPDATE shots SET timestamp = '2024-05-01T10:00:05.250' WHERE seriesId = 's1-s0' AND shotIndex = 0");
    // The shot itself is kept, and its unusable time is replaced by the current time, here that of
    // the fake clock.
    sql::execute(f.db(), "UPDATE shots SET timestamp = 1.5 WHERE seriesId = 's1-s0' AND shotIndex = 2");

    const auto loaded = f.helper().getSessionById("s1");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->series.size(), 2u);
    ASSERT_EQ(loaded->series[0].shots.size(), 2u);
    EXPECT_EQ(loaded->series[0].shots[0].timestamp, DateTime::local(2024, 5, 1, 10, 0, 5, 250));
    // Shot 1 was left out, so the second shot in the list is the one stored with index 2.
    EXPECT_EQ(loaded->series[0].shots[1].shotIndex, 2);
    EXPECT_EQ(loaded->series[0].shots[1].timestamp, clock.now());
    EXPECT_EQ(loaded->series[1].id, "s1-s1");
    EXPECT_TRUE(loaded->series[1].shots.empty());
    EXPECT_EQ(loaded->series[1].totalScore, 0);
}

// An id with no row gives an empty result and no exception.
TEST_F(SessionStoreTest, AnUnknownSessionIsNone) { EXPECT_FALSE(f.helper().getSessionById("nope")); }

// ---- Completing and deleting ----------------------------------------------------------------

TEST_F(SessionStoreTest, CompletingCountsTheSessionInThePlayersStatistics) {
    Session session = storedSession("s1", "p1");
    // Training time is counted in whole minutes: 150 seconds add 2.
    session.elapsedTime = std::chrono::seconds(150);
    save(f.helper(), session);
    f.helper().completeSession("s1", "p1", 95.5);

    EXPECT_EQ(sql::queryValue(f.db(), "SELECT status FROM sessions WHERE id = 's1'"), "complete");
    const auto player = sql::queryFirst(
        f.db(), "SELECT totalSessions, bestScore, averageScore, totalTrainingTime, lastActive FROM players WHERE id = 'p1'");
    EXPECT_EQ((*player)["totalSessions"], 1);
    EXPECT_EQ((*player)["bestScore"], 95.5);  // kept as the real it is
    EXPECT_EQ((*player)["averageScore"], 95.5);
    EXPECT_EQ((*player)["totalTrainingTime"], 2);
    EXPECT_EQ((*player)["lastActive"], clock.now().toIso8601String());

    session.id = "s2";
    // 59 seconds add nothing. Each session is cut to whole minutes by itself: the sum, 150 + 59 =
    // 209 seconds, would have given 3.
    session.elapsedTime = std::chrono::seconds(59);
    save(f.helper(), session);
    f.helper().completeSession("s2", "p1", 90.5);
    const auto after = sql::queryFirst(f.db(), "SELECT * FROM players WHERE id = 'p1'");
    EXPECT_EQ((*after)["totalSessions"], 2);
    EXPECT_EQ((*after)["bestScore"], 95.5);
    // The mean of both sessions: (95.5 + 90.5) / 2 = 93.0. The lower score leaves the best one at
    // 95.5.
    EXPECT_EQ((*after)["averageScore"], 93.0);
    EXPECT_EQ((*after)["totalTrainingTime"], 2);
}

TEST_F(SessionStoreTest, CompletingAPracticeSessionChangesOnlyItsRow) {
    // The practice player needs a row too, as a session of an unknown player cannot be saved.
    sql::execute(f.db(), "INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES ('practice', 'P', 'a', 'a', 'h')");
    save(f.helper(), storedSession("s1", "practice"));
    // Taken after the save, so that the comparison below covers only what completeSession does to
    // the row, in all its columns.
    const auto before = sql::queryFirst(f.db(), "SELECT * FROM players WHERE id = 'practice'");
    f.helper().completeSession("s1", "practice", 99.0);
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT status FROM sessions WHERE id = 's1'"), "complete");
    EXPECT_EQ(sql::queryFirst(f.db(), "SELECT * FROM players WHERE id = 'practice'"), before);
}

TEST_F(SessionStoreTest, UnfiredSessionsAreDeletedSightingOnlySessionsKept) {
    // The stored row never says whether the sighting time counted, so a session holding only
    // sighting shots is a fired session: deleting it would lose them.
    save(f.helper(), storedSession("empty", "p1", MatchMode::match60, 2, 0, 0));
    save(f.helper(), storedSession("sightingOnly", "p1", MatchMode::match60, 1, 0, 1));
    save(f.helper(), storedSession("fired", "p1", MatchMode::match60, 1, 1, 0));
    addPlayer(f.db(), "p2");
    save(f.helper(), storedSession("otherPlayersEmpty", "p2", MatchMode::match60, 1, 0, 0));
    // Returns the number of sessions deleted. The empty session of p2 is not counted, because the
    // call is limited to the player given.
    EXPECT_EQ(f.helper().deleteUnfiredSessions("p1"), 1);
    EXPECT_FALSE(f.helper().getSessionById("empty"));
    EXPECT_TRUE(f.helper().getSessionById("sightingOnly"));
    EXPECT_TRUE(f.helper().getSessionById("fired"));
    EXPECT_TRUE(f.helper().getSessionById("otherPlayersEmpty"));
    EXPECT_EQ(count(f.db(), "sighting_shots"), 1);
    // Five series were stored (2 + 1 + 1 + 1), and the two of the deleted session are gone.
    EXPECT_EQ(count(f.db(), "series"), 3) << "the deleted session's series go with it";
}

TEST_F(SessionStoreTest, DeletingASessionTakesEverythingThatRefersToIt) {
    save(f.helper(), storedSession("s1", "p1"));
    sql::execute(f.db(), "INSERT INTO session_metadata (id, sessionId) VALUES ('s1_meta', 's1')");
    f.helper().deleteSession("s1");
    // s1 is the only session in the file, so each of these tables must end up empty; a row left
    // over would belong to no session.
    for (const char* table : {"sessions", "series", "shots", "sighting_shots", "session_metadata"}) {
        EXPECT_EQ(count(f.db(), table), 0) << table;
    }
}

}  // namespace
}  // namespace korvex::test
