#include <gtest/gtest.h>

#include <string_view>

#include "core/crash_point.h"
#include "games_test_support.h"

namespace korvex::test {
namespace {

// The games' rows checked against the match at every moment a crash could stop the program.
class ConsistencyTest : public GamesFixture {
public:
    Player player;

    // Records every write of a game's session row that counts more shots than the match has
    // stored at that moment: a crash right after it would leave the game ahead of the match.
    void watchGameRows() {
        sql::execute(db->database(), "CREATE TEMP TABLE ahead (gameTable TEXT, counted INTEGER)");
        for (const char* table : {"kx_trainer_sessions", "kx_spread_sessions", "catch_me_sessions"})
            for (const char* op : {"INSERT", "UPDATE"})
                sql::execute(db->database(),
                             std::string("CREATE TEMP TRIGGER watch_") + table + "_" + op +
                                 " AFTER " + op + " ON main." + table +
                                 " WHEN NEW.totalShots > (SELECT COUNT(*) FROM main.shots JOIN "
                                 "main.series ON shots.seriesId = series.id WHERE "
                                 "series.sessionId = NEW.sessionId) BEGIN INSERT INTO ahead "
                                 "VALUES ('" +
                                 table + "', NEW.totalShots); END");
    }
    long long aheadWrites() { return count("temp.ahead"); }

    // Plays the Darir Ed head start, then accepts the challenge.
    void playHeadStart() {
        hooks->playVirtualShots();
        while (hooks->isTimerActive(HomeGameHooks::Timer::virtualShot)) {
            hooks->onVirtualShotTimer();
            QCoreApplication::sendPostedEvents();
            drainEvents();
        }
        hooks->onCatchMeChallengeStart();
    }

    // The stored match, opened again as the resume list opens it.
    void resume(MatchMode mode) {
        const std::string id = session->sessionId();
        session->saveSessionState();
        drainEvents();
        session->dispose();
        const std::optional<Session> stored = db->getSessionById(id);
        ASSERT_TRUE(stored);
        long long fired = 0;
        for (const Series& s : stored->series)
            fired += static_cast<long long>(s.shots.size());
        openMatch(mode, player, *stored, 60 - fired);
    }
};

// No game row ever counts a shot the match has not stored: the game's step follows the shot's
// own save, for every shot and for the game's end.
TEST_F(ConsistencyTest, NoGameRowRunsAheadOfTheMatch) {
    player = storedPlayer(EventType::airPistol10m);
    watchGameRows();
    for (MatchMode mode : {MatchMode::kxAcademy, MatchMode::kxSpread, MatchMode::catchMe}) {
        openMatch(mode, player);
        if (mode == MatchMode::catchMe)
            playHeadStart();
        shootMany(5, 10.0);
        EXPECT_EQ(aheadWrites(), 0) << enumName(mode);
        shoot(mode == MatchMode::kxAcademy ? 2.0 : 10.0, 40.0, 40.0);  // DU Ruzezuredo and ZA
                                                                       // Zevore end here
        shootMany(3, 10.0);
        EXPECT_EQ(aheadWrites(), 0) << enumName(mode);
        spread.clearSession();
        trainer.clearSession();
    }
}

// A game session whose row fell a shot behind the match (killed between the two) is caught up
// from the match's stored shots when the match resumes; one written ahead by an older version is
// counted again from them.
TEST_F(ConsistencyTest, AResumedGameCountsExactlyTheMatchsShots) {
    struct Case {
        const char* name;
        long long storedCount;  // what the game's row counts (the match holds 10 shots)
        bool lastFails;         // the match's 10th shot missed the threshold
        long long counted;
        long long failed;
        bool gameOverShown;
    } cases[] = {
        {"behind, missed shot passed", 9, false, 10, 0, false},
        {"behind, missed shot failed", 9, true, 10, 1, true},
        {"ahead of the match", 11, false, 10, 0, false},
    };
    player = storedPlayer(EventType::airPistol10m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.dialogs.clear();
        trainer.clearSession();
        openMatch(MatchMode::kxAcademy, player);
        shootMany(9, 9.5);
        shoot(c.lastFails ? 3.0 : 9.5);
        hooks->onDialogTimer();
        dialogs.dialogs.clear();
        // The row as a crash (or an older version) left it.
        KXTrainerSession stored = *trainer.session();
        stored.isSuccess = false;
        stored.endTime = stored.startTime;
        stored.duration = Duration{0};
        stored.totalShots = c.storedCount;
        stored.successfulShots = c.storedCount;
        stored.failedShots = 0;
        stored.shotScores.assign(static_cast<std::size_t>(c.storedCount), 9.5);
        stored.shotResults.assign(static_cast<std::size_t>(c.storedCount), true);
        stored.failureReason.reset();
        db->updateKXTrainerSession(stored.toMap());
        sql::execute(db->database(),
                     "UPDATE kx_trainer_progress SET totalSessions = 0, totalLosses = 0, "
                     "currentStreak = 0");
        trainer.clearSession();
        resume(MatchMode::kxAcademy);
        ASSERT_TRUE(trainer.session());
        EXPECT_EQ(trainer.session()->totalShots, c.counted);
        EXPECT_EQ(trainer.session()->failedShots, c.failed);
        const sql::Row row = this->row("SELECT * FROM kx_trainer_sessions WHERE sessionId = ?",
                                       {session->sessionId()});
        EXPECT_EQ(row["totalShots"], c.counted);
        hooks->onDialogTimer();
        EXPECT_EQ(!dialogs.dialogs.empty() && dialogs.dialogs[0].title == "GAME OVER",
                  c.gameOverShown);
        EXPECT_EQ(this->row("SELECT totalLosses FROM kx_trainer_progress")["totalLosses"],
                  c.gameOverShown ? 1 : 0);
    }
}

// The end of a game is one write: a session stored as won is always counted, with its
// certificate; a failure anywhere in the end stores none of it.
TEST_F(ConsistencyTest, AGamesEndIsStoredWholeOrNotAtAll) {
    struct Game {
        MatchMode mode;
        const char* sessions;
        const char* progress;
    } games[] = {
        {MatchMode::kxAcademy, "kx_trainer_sessions", "kx_trainer_progress"},
        {MatchMode::kxSpread, "kx_spread_sessions", "kx_spread_progress"},
        {MatchMode::catchMe, "catch_me_sessions", "catch_me_progress"},
    };
    const char* failures[] = {
        "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.%P BEGIN SELECT RAISE(ABORT, "
        "'refused'); END",
        "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.kx_trainer_certificates BEGIN SELECT "
        "RAISE(ABORT, 'refused'); END",
    };
    player = storedPlayer(EventType::airPistol10m);
    randoms = {0.99};
    for (const Game& g : games)
        for (const char* failure : failures) {
            std::string trigger = failure;
            if (const auto at = trigger.find("%P"); at != std::string::npos)
                trigger.replace(at, 2, g.progress);
            SCOPED_TRACE(std::string(enumName(g.mode)) + ": " + trigger);
            sql::execute(db->database(), std::string("DELETE FROM ") + g.sessions);
            sql::execute(db->database(), std::string("DELETE FROM ") + g.progress);
            sql::execute(db->database(), "DELETE FROM kx_trainer_certificates");
            trainer.clearSession();
            spread.clearSession();
            openMatch(g.mode, player);
            if (g.mode == MatchMode::catchMe)
                playHeadStart();
            sql::execute(db->database(), trigger);
            while (session->currentPhase() != MatchPhase::complete)
                shoot(10.0, 0.1, 0.1);
            session->onCompletionFallback();
            sql::execute(db->database(), "DROP TRIGGER temp.refuse");
            // Read from the file as a new start of the program would.
            DatabaseHelper reopened(QString::fromStdString(folder.path("db")));
            const sql::Row s =
                sql::queryFirst(reopened.database(), std::string("SELECT * FROM ") + g.sessions)
                    .value_or(sql::Row());
            const sql::Row p =
                sql::queryFirst(reopened.database(), std::string("SELECT * FROM ") + g.progress)
                    .value_or(sql::Row());
            EXPECT_EQ(s["isSuccess"], 0);
            EXPECT_EQ(p["totalWins"], 0);
            EXPECT_EQ(p["currentStreak"], 0);
            EXPECT_EQ(sql::queryValue(reopened.database(),
                                      "SELECT COUNT(*) FROM kx_trainer_certificates"),
                      0);
        }
}

// A won end survives a crash at any point inside it as all or nothing.
TEST_F(ConsistencyTest, ACrashInsideTheEndLeavesAllOrNothing) {
    struct Stop {};
    player = storedPlayer(EventType::airPistol10m);
    for (const char* point :
         {game_end::kAfterSessionRow, game_end::kAfterProgress, game_end::kAfterCertificates}) {
        SCOPED_TRACE(point);
        sql::execute(db->database(), "DELETE FROM kx_trainer_sessions");
        sql::execute(db->database(), "DELETE FROM kx_trainer_progress");
        trainer.initializeForPlayer(player.id, EventType::airPistol10m);
        openMatch(MatchMode::kxAcademy, player);
        for (int i = 0; i < 60; ++i)
            trainer.processShot(Shot{.decimalScore = 10.0});
        // Stop the program inside the end's transaction.
        crash_point::setHandler([point](std::string_view at) {
            if (at == point)
                throw Stop{};
        });
        EXPECT_THROW(trainer.finishSession(), Stop);
        crash_point::setHandler({});
        DatabaseHelper reopened(QString::fromStdString(folder.path("db")));
        EXPECT_EQ(sql::queryValue(reopened.database(),
                                  "SELECT COUNT(*) FROM kx_trainer_sessions WHERE isSuccess = 1"),
                  0);
        EXPECT_EQ(sql::queryValue(reopened.database(), "SELECT totalWins FROM kx_trainer_progress"),
                  0);
        EXPECT_EQ(
            sql::queryValue(reopened.database(), "SELECT COUNT(*) FROM kx_trainer_certificates"),
            0);
        session->dispose();
    }
}

// A DU Ruzezuredo loss stays a loss: shots after "GAME OVER" change no game row, and the match,
// killed and resumed, records no second loss.
TEST_F(ConsistencyTest, ALostTrainerSessionStaysEnded) {
    player = storedPlayer(EventType::airPistol10m);
    openMatch(MatchMode::kxAcademy, player);
    shootMany(5, 9.5);
    shoot(3.0);
    hooks->onDialogTimer();
    const std::string gameId = trainer.session()->id;
    auto stored = [&] { return row("SELECT * FROM kx_trainer_sessions WHERE id = ?", {gameId}); };
    const sql::Row ended = stored();
    EXPECT_EQ(ended["totalShots"], 6);
    EXPECT_NE(ended["endTime"], ended["startTime"]);
    shootMany(3, 3.0);
    EXPECT_EQ(stored(), ended);
    EXPECT_EQ(trainer.session()->totalShots, 6);

    trainer.clearSession();
    resume(MatchMode::kxAcademy);
    shootMany(51, 9.5);
    session->onCompletionFallback();
    EXPECT_EQ(stored(), ended);
    const sql::Row p = row("SELECT * FROM kx_trainer_progress");
    EXPECT_EQ(p["totalLosses"], 1);
    EXPECT_EQ(p["totalSessions"], 1);
}

// A lost game never opens the ordinary match certificate, whether it was lost before the last
// shot or on it; a won match of the same games shows its own result instead.
TEST_F(ConsistencyTest, ALostGameOpensNoMatchCertificate) {
    struct Case {
        MatchMode mode;
        int goodBefore;  // shots within the game before the losing one
        double losing;
    } cases[] = {
        {MatchMode::kxSpread, 1, 10.0},   // the group opens on the 2nd shot
        {MatchMode::kxSpread, 59, 10.0},  // ... on the 60th
        {MatchMode::kxAcademy, 1, 2.0},  {MatchMode::kxAcademy, 59, 2.0},
        {MatchMode::catchMe, 0, 0.0},
    };
    player = storedPlayer(EventType::airPistol10m);
    randoms = {0.99};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(enumName(c.mode)) + " " + std::to_string(c.goodBefore));
        dialogs.matchCertificates.clear();
        trainer.clearSession();
        spread.clearSession();
        openMatch(c.mode, player);
        if (c.mode == MatchMode::catchMe)
            playHeadStart();
        shootMany(c.goodBefore, 10.0);
        while (session->currentPhase() != MatchPhase::complete)
            shoot(c.losing, 40.0, -40.0);
        session->onCompletionFallback();
        hooks->onDialogTimer();
        // The match's own certificate timer, had it started, runs out.
        if (session->isTimerActive(MatchSession::Timer::certificate))
            session->onCertificateTimer();
        EXPECT_TRUE(dialogs.matchCertificates.empty());
    }
}

}  // namespace
}  // namespace korvex::test
