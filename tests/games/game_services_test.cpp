/*
 * Drives the trainer, spread and catch-me services directly, without a match session, and checks
 * progress, game sessions and certificates against the database. The usual path is storedPlayer,
 * initializeForPlayer, startSession with a fresh match row, processShot for the shots and
 * finishSession. A service keeps its progress in memory, so a test that edits a progress table has
 * to call initializeForPlayer again, or build a new service, before the edit counts. Other tests
 * break a table, a row or a write on purpose and check that the service reports failure and keeps
 * the stored progress.
 */
#include <gtest/gtest.h>

#include "games_test_support.h"

namespace korvex::test {
namespace {

class ServicesTest : public GamesFixture {
public:
    // Only ever counts up, so the ids m1, m2 and so on stay unique within a test, even when
    // several players share the database.
    int matches = 0;
    std::string player = "p1";
    std::string newMatchRow() { return newMatchRow(player); }
    std::string newMatchRow(const std::string& playerId) {
        const std::string id = "m" + std::to_string(++matches);
        const std::string t = clock.now().toIso8601String();
        sql::execute(db->database(),
                     "INSERT INTO sessions (id, playerId, matchType, eventType, status, "
                     "totalScore, totalDecimalScore, "
                     "startTime, currentPhase, lastUpdated, createdAt, updatedAt) VALUES (?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {id, playerId, "MatchMode.kxAcademy", "airPistol10m", "in_progress", 0, 0.0, t,
                      "MatchPhase.match", t, t, t});
        return id;
    }
    // Has no WHERE clause, so it changes the row of every player in the table. The unlock dates
    // name beginner and amateur only, which leaves the later stages locked. The service does not
    // see the change until initializeForPlayer runs again.
    void setProgress(const char* table, GameStage stage, long long streak) {
        sql::execute(
            db->database(),
            std::string("UPDATE ") + table +
                " SET currentStage = ?, currentStreak = ?, stageUnlockDates = ?",
            {std::string(stages::name(stage)), streak,
             R"({"beginner":"2024-01-01T00:00:00.000","amateur":"2024-02-01T00:00:00.000"})"});
    }

    // One DU Ruzezuredo game at the progress's stage: 60 shots, the last one RED for a loss.
    std::optional<KXTrainerCertificate> playTrainer(bool win) {
        // Needs an initialized trainer, because currentStage is dereferenced here. The stage is
        // read anew for each game, so a win that advanced the progress makes the next game start
        // at the new stage.
        EXPECT_TRUE(trainer.startSession(newMatchRow(), *trainer.currentStage()));
        for (int i = 0; i < 60; ++i) {
            clock.advance(std::chrono::seconds(30));
            // The losing game has 59 shots of 10.9 and a last one of 1.0. Its sum is still 644.1,
            // so the loss has to come from the single low shot and not from a poor total.
            trainer.processShot(Shot{.decimalScore = (!win && i == 59) ? 1.0 : 10.9});
        }
        const GameCompletion c = trainer.finishSession();
        EXPECT_EQ(c.won, win);
        EXPECT_TRUE(c.saved);
        return c.certificate;
    }
    std::optional<KXTrainerCertificate> playSpread(bool win) {
        EXPECT_TRUE(spread.startSession(newMatchRow(), spread.progress()->currentStage));
        for (int i = 0; i < 60; ++i) {
            clock.advance(std::chrono::seconds(30));
            // Winning shots alternate between x = 0 and x = 0.1, a group 0.1 wide. The losing game
            // puts its last shot at x = 500.
            const KXSpreadShotResult r =
                spread.processShot(Shot{.x = (!win && i == 59) ? 500.0 : 0.1 * (i % 2)});
            // The shot that breaks the limit has already recorded the loss, so finishSession is
            // not called, and a lost game gives no certificate.
            if (r.gameOver)
                return std::nullopt;
        }
        const GameCompletion c = spread.finishSession();
        EXPECT_TRUE(c.ok());
        return c.certificate;
    }
    std::optional<KXTrainerCertificate> playCatchMe(bool win) {
        const auto virtualShots = catchMe.startSession(newMatchRow(), *catchMe.currentStage());
        EXPECT_TRUE(virtualShots);
        // The virtual shots go in first, marked with true, before the shooter fires.
        for (const Shot& v : *virtualShots)
            catchMe.processShot(v, true);
        // Virtual shots are part of the 60: with seven of them the shooter has 53 left. A losing
        // game scores only zeros and leaves the loop early, once the target is out of reach.
        while (catchMe.session()->totalShots < 60) {
            clock.advance(std::chrono::seconds(30));
            if (catchMe
                    .processShot(Shot{.score = win ? 10 : 0, .decimalScore = win ? 10.0 : 0.0},
                                 false)
                    .gameOver)
                break;
        }
        const GameCompletion c = catchMe.finishSession();
        EXPECT_EQ(c.won, win);
        EXPECT_TRUE(c.saved);
        return c.certificate;
    }
};

using Certs = std::vector<std::string>;

// Gives each certificate as "type:streak", for example "stageCompletion:3", for all players
// together. Rows are ordered by type alone, so two rows of the same type would have no fixed
// order; no case below expects such a pair.
Certs certificateTypes(DatabaseHelper& db) {
    Certs out;
    for (const sql::Row& r : sql::query(db.database(),
                                        "SELECT certificateType, currentStreak FROM "
                                        "kx_trainer_certificates ORDER BY certificateType"))
        out.push_back(r["certificateType"].get<std::string>() + ":" +
                      std::to_string(r["currentStreak"].get<long long>()));
    return out;
}

// Win/loss sequences, the same table for the three games: the stage advances on the streak, and
// the stage and champion-unlock certificates come with that advance only.
TEST_F(ServicesTest, SequencesGiveProgressAndCertificates) {
    // In WLWW the loss resets the streak, so it ends at 2 and the stage stays. One more win makes
    // three in a row: the player moves to pro, the streak returns to 0 and the certificate keeps
    // the 3. Pro takes five wins. Champion has no further stage, so its streak runs on, with a
    // certificate at 10 and at 20 but none at 11; the one at 20 also carries the number 10.
    struct Case {
        const char* name;
        GameStage stage;
        long long streak;
        std::string results;  // W or L per game
        GameStage endStage;
        long long endStreak;
        std::vector<std::string> trainerCerts;
    } cases[] = {
        {"WLWW at amateur", GameStage::amateur, 0, "WLWW", GameStage::amateur, 2, {}},
        {"WLWWW at amateur",
         GameStage::amateur,
         0,
         "WLWWW",
         GameStage::pro,
         0,
         {"stageCompletion:3"}},
        {"five pro wins",
         GameStage::pro,
         0,
         "WWWWW",
         GameStage::champion,
         0,
         {"championUnlock:0", "stageCompletion:5"}},
        {"champion 9 to 10",
         GameStage::champion,
         9,
         "W",
         GameStage::champion,
         10,
         {"olympicCompletion:10"}},
        {"champion 10 to 11", GameStage::champion, 10, "W", GameStage::champion, 11, {}},
        {"champion 19 to 20",
         GameStage::champion,
         19,
         "W",
         GameStage::champion,
         20,
         {"olympicCompletion:10"}},
        {"champion loss", GameStage::champion, 11, "L", GameStage::champion, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index becomes the player id, p0, p1 and so on, which works only while c is a
        // reference into the array. A new player per case starts with fresh progress, so
        // totalSessions counts this case's games alone.
        player = "p" + std::to_string(&c - cases);
        storedPlayer(EventType::airPistol10m, player);
        ASSERT_TRUE(trainer.initializeForPlayer(player, EventType::airPistol10m));
        ASSERT_TRUE(spread.initializeForPlayer(player, EventType::airPistol10m));
        ASSERT_TRUE(catchMe.initializeForPlayer(player, EventType::airPistol10m));
        // certificateTypes reads the whole table, so certificates from earlier cases must go
        // first.
        sql::execute(db->database(), "DELETE FROM kx_trainer_certificates");
        for (const char* table : {"kx_trainer_progress", "kx_spread_progress", "catch_me_progress"})
            sql::execute(
                db->database(),
                std::string("UPDATE ") + table +
                    " SET currentStage = ?, currentStreak = ?, stageUnlockDates = ? WHERE playerId "
                    "= ?",
                {std::string(stages::name(c.stage)), c.streak,
                 R"({"beginner":"2024-01-01T00:00:00.000","amateur":"2024-02-01T00:00:00.000","pro":"2024-03-01T00:00:00.000","champion":"2024-04-01T00:00:00.000"})",
                 player});
        // The first initialization made the rows; this one loads the edited stage and streak into
        // the services, which would otherwise play on with their old progress.
        ASSERT_TRUE(trainer.initializeForPlayer(player, EventType::airPistol10m));
        ASSERT_TRUE(spread.initializeForPlayer(player, EventType::airPistol10m));
        ASSERT_TRUE(catchMe.initializeForPlayer(player, EventType::airPistol10m));
        for (char r : c.results) {
            playTrainer(r == 'W');
            playSpread(r == 'W');
            randoms = {0.0};
            playCatchMe(r == 'W');
        }
        auto progressOf = [&](const char* table) {
            return row(std::string("SELECT * FROM ") + table + " WHERE playerId = ?", {player});
        };
        for (const char* table :
             {"kx_trainer_progress", "kx_spread_progress", "catch_me_progress"}) {
            const sql::Row p = progressOf(table);
            EXPECT_EQ(p["currentStage"], std::string(stages::name(c.endStage))) << table;
            EXPECT_EQ(p["currentStreak"], c.endStreak) << table;
            EXPECT_EQ(p["totalSessions"], static_cast<long long>(c.results.size())) << table;
        }
        // Each game made the same certificates under its own names.
        Certs expected;
        // The table lists the trainer's names. "stageCompletion:3" also yields
        // "catchMeStageCompletion:3" and "kxSpreadStageCompletion:3", so one entry expects three
        // certificates. Sorting afterwards matches the order of the query.
        for (const std::string& t : c.trainerCerts) {
            expected.push_back(t);
            const std::string cap =
                std::string(1, static_cast<char>(std::toupper(t[0]))) + t.substr(1);
            expected.push_back("catchMe" + cap);
            expected.push_back("kxSpread" + cap);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(certificateTypes(*db), expected);
    }
}

TEST_F(ServicesTest, AFailedReadFailsTheStartAndOverwritesNothing) {
    storedPlayer(EventType::airPistol10m);
    ASSERT_TRUE(trainer.initializeForPlayer("p1", EventType::airPistol10m));
    ASSERT_TRUE(catchMe.initializeForPlayer("p1", EventType::airPistol10m));
    sql::execute(db->database(),
                 "UPDATE kx_trainer_progress SET currentStreak = 7, totalWins = 30");
    sql::execute(db->database(), "UPDATE catch_me_progress SET currentStreak = 4");
    // The tables cannot be read for a moment (a busy or damaged file answers the same way).
    sql::execute(db->database(), "ALTER TABLE kx_trainer_progress RENAME TO held_trainer");
    sql::execute(db->database(), "ALTER TABLE catch_me_progress RENAME TO held_catch_me");
    // New services are needed, since the existing ones already hold their progress in memory. A
    // failed read must not be taken for a player without progress, or a new row with streak 0
    // could replace the stored 7 and 4.
    KXTrainerService fresh(*db, &clock);
    CatchMeService freshCatchMe(*db, &clock);
    EXPECT_FALSE(fresh.initializeForPlayer("p1", EventType::airPistol10m));
    EXPECT_FALSE(fresh.progress());
    EXPECT_FALSE(freshCatchMe.initializeForPlayer("p1", EventType::airPistol10m));
    EXPECT_EQ(freshCatchMe.status().message.rfind("Initialization failed: ", 0), 0u);
    sql::execute(db->database(), "ALTER TABLE held_trainer RENAME TO kx_trainer_progress");
    sql::execute(db->database(), "ALTER TABLE held_catch_me RENAME TO catch_me_progress");
    EXPECT_EQ(row("SELECT * FROM kx_trainer_progress")["currentStreak"], 7);
    EXPECT_EQ(row("SELECT * FROM kx_trainer_progress")["totalWins"], 30);
    EXPECT_EQ(row("SELECT * FROM catch_me_progress")["currentStreak"], 4);
    // The same service object can be initialized again once the table is readable, and it then
    // picks up the stored streak.
    EXPECT_TRUE(fresh.initializeForPlayer("p1", EventType::airPistol10m));
    EXPECT_EQ(fresh.progress()->currentStreak, 7);
}

TEST_F(ServicesTest, ADamagedProgressRowFailsTheStartAndWritesNothing) {
    storedPlayer(EventType::airPistol10m);
    ASSERT_TRUE(spread.initializeForPlayer("p1", EventType::airPistol10m));
    // The text in lastPlayed is not a date, so the row is found but cannot be turned into
    // progress. Without progress startSession must refuse too, leave no session row and keep the
    // streak of 3.
    sql::execute(db->database(),
                 "UPDATE kx_spread_progress SET lastPlayed = 'broken', currentStreak = 3");
    KXSpreadService fresh(*db, &clock);
    EXPECT_FALSE(fresh.initializeForPlayer("p1", EventType::airPistol10m));
    EXPECT_FALSE(fresh.startSession(newMatchRow(), GameStage::beginner));
    EXPECT_EQ(count("kx_spread_sessions"), 0);
    EXPECT_EQ(row("SELECT * FROM kx_spread_progress")["currentStreak"], 3);
}

TEST_F(ServicesTest, AGameSessionCompletesOnce) {
    storedPlayer(EventType::airPistol10m);
    ASSERT_TRUE(trainer.initializeForPlayer("p1", EventType::airPistol10m));
    ASSERT_TRUE(trainer.startSession(newMatchRow(), GameStage::beginner));
    trainer.processShot(Shot{.decimalScore = 3.0});
    EXPECT_FALSE(trainer.finishSession().won);
    // Once a session has ended, a second finish, a completion and a time-expired loss must all be
    // turned away. Otherwise one game would add more than one loss and one session to the
    // progress.
    const GameCompletion again = trainer.finishSession();
    EXPECT_TRUE(again.alreadyEnded);
    EXPECT_FALSE(trainer.completeSession());
    EXPECT_FALSE(trainer.recordTimeExpiredLoss());
    EXPECT_EQ(row("SELECT * FROM kx_trainer_progress")["totalLosses"], 1);
    EXPECT_EQ(row("SELECT * FROM kx_trainer_progress")["totalSessions"], 1);
}

TEST_F(ServicesTest, TrainerShotsAgainstTheThreshold) {
    storedPlayer(EventType::airPistol10m);
    ASSERT_TRUE(trainer.initializeForPlayer("p1", EventType::airPistol10m));
    setProgress("kx_trainer_progress", GameStage::amateur, 0);
    ASSERT_TRUE(trainer.initializeForPlayer("p1", EventType::airPistol10m));
    ASSERT_TRUE(trainer.startSession(newMatchRow(), GameStage::amateur));
    // The amateur limit is inclusive: 8.0 passes and 7.9 ends the game.
    EXPECT_TRUE(trainer.processShot(Shot{.decimalScore = 8.0}).success);
    const KXTrainerShotResult first = trainer.processShot(Shot{.decimalScore = 7.9});
    EXPECT_TRUE(first.gameOver && first.showDialog);
    EXPECT_EQ(trainer.session()->failureReason, "Shot 2: 7.9 < 8.0");
    // Any comparison with NaN is false, so a plain "score < 8.0" test would let this shot pass. It
    // has to count as a failed one, and since the game is already lost it gets its own message.
    const KXTrainerShotResult nan = trainer.processShot(Shot{.decimalScore = std::nan("")});
    EXPECT_FALSE(nan.success);
    EXPECT_EQ(nan.message, "Additional failed shot");
    EXPECT_FALSE(trainer.startSession(newMatchRow(), GameStage::champion));  // locked
}

TEST_F(ServicesTest, ChampionTotals) {
    // The air pistol cases show that whole points count: 60 shots of 9.9 sum to 594 but are worth
    // 60 x 9 = 540 and lose, while 45 x 10 + 15 x 9 = 585 wins. For the air rifle decimals count:
    // 60 x 10.5 = 630 loses and 60 x 10.6 = 636 wins, though both are 600 in whole points.
    struct Case {
        EventType event;
        std::vector<std::pair<int, double>> shots;  // count, score
        bool win;
    } cases[] = {
        {EventType::airPistol10m, {{60, 9.9}}, false},
        {EventType::airPistol10m, {{45, 10.0}, {15, 9.0}}, true},
        {EventType::airRifle10m, {{60, 10.5}}, false},
        {EventType::airRifle10m, {{60, 10.6}}, true},
    };
    for (const Case& c : cases) {
        const std::string player = "c" + std::to_string(&c - cases);
        storedPlayer(c.event, player);
        ASSERT_TRUE(trainer.initializeForPlayer(player, c.event));
        sql::execute(db->database(),
                     "UPDATE kx_trainer_progress SET currentStage = 'champion', stageUnlockDates = "
                     "? WHERE playerId = ?",
                     {R"({"champion":"2024-01-01T00:00:00.000"})", player});
        ASSERT_TRUE(trainer.initializeForPlayer(player, c.event));
        ASSERT_TRUE(trainer.startSession(newMatchRow(player), GameStage::champion));
        for (const auto& [n, v] : c.shots)
            for (int i = 0; i < n; ++i)
                trainer.processShot(Shot{.decimalScore = v});
        EXPECT_EQ(trainer.finishSession().won, c.win) << player;
    }
}

TEST_F(ServicesTest, AReadBackThatDiffersFailsTheCompletionButKeepsTheNewProgress) {
    storedPlayer(EventType::airPistol10m);
    ASSERT_TRUE(spread.initializeForPlayer("p1", EventType::airPistol10m));
    ASSERT_TRUE(spread.startSession(newMatchRow(), GameStage::beginner));
    for (int i = 0; i < 60; ++i)
        spread.processShot(Shot{});
    // The trigger is created after the shots, so it meets the progress update made by
    // finishSession. It turns the stored totalWins into 99, and the value read back no longer
    // equals the 1 just written. The totalWins <> 99 condition keeps the trigger's own update from
    // repeating without end.
    sql::execute(
        db->database(),
        "CREATE TRIGGER meddle AFTER UPDATE ON kx_spread_progress BEGIN "
        "UPDATE kx_spread_progress SET totalWins = 99 WHERE id = NEW.id AND totalWins <> 99; END");
    const GameCompletion c = spread.finishSession();
    EXPECT_TRUE(c.won);
    EXPECT_FALSE(c.saved);
    // The service keeps its own count of 1, and the session stays ended although the save was not
    // confirmed, so the win cannot be counted a second time.
    EXPECT_EQ(spread.progress()->totalWins, 1);
    EXPECT_FALSE(spread.completeSession());
}

TEST_F(ServicesTest, SpreadGameOverAndSeries) {
    storedPlayer(EventType::airRifle10m);
    ASSERT_TRUE(spread.initializeForPlayer("p1", EventType::airRifle10m));
    ASSERT_TRUE(spread.startSession(newMatchRow(), GameStage::beginner));
    EXPECT_EQ(spread.processShot(Shot{.x = 0}).spread, 0);
    // A spread of exactly 15 is still allowed; 15.01 further down is over.
    const KXSpreadShotResult within = spread.processShot(Shot{.x = 15});
    EXPECT_DOUBLE_EQ(within.spread, 15.0);
    EXPECT_FALSE(within.gameOver);
    // Two shots plus these eight make the first series of ten, so misses count as shots of the
    // series.
    for (int i = 0; i < 8; ++i)
        spread.processShot(Shot{.x = 5, .score = 0, .miss = true});
    EXPECT_EQ(spread.session()->seriesPassed, 1);
    EXPECT_EQ(spread.session()->toMap()["seriesResults"], "true");
    // This is the eleventh shot, alone in its series, yet it ends the game: the spread runs across
    // series, from x = 0 in the first to 15.01 here. seriesIndex counts from 0 and shotInSeries
    // from 1.
    const KXSpreadShotResult over = spread.processShot(Shot{.x = 15.01});
    EXPECT_TRUE(over.gameOver);
    EXPECT_EQ(over.seriesIndex, 1);
    EXPECT_EQ(over.shotInSeries, 1);
    const sql::Row stored = row("SELECT * FROM kx_spread_sessions");
    EXPECT_EQ(stored["failedSeriesIndex"], 1);
    EXPECT_EQ(stored["failedAtShot"], 1);
    EXPECT_EQ(stored["isSuccess"], 0);
    // A group that cannot be measured is over the limit.
    ASSERT_TRUE(spread.startSession(newMatchRow(), GameStage::beginner));
    spread.processShot(Shot{.x = 0});
    EXPECT_TRUE(spread.processShot(Shot{.x = std::nan("")}).exceeded);
}

TEST_F(ServicesTest, CatchMeEliminationAtExactlyTheLargestShot) {
    storedPlayer(EventType::airPistol10m);
    ASSERT_TRUE(catchMe.initializeForPlayer("p1", EventType::airPistol10m));
    randoms = {0.0};
    const auto shots = catchMe.startSession(newMatchRow(), GameStage::beginner);
    ASSERT_TRUE(shots);
    ASSERT_EQ(shots->size(), 7u);
    EXPECT_EQ(catchMe.session()->targetScore, 475);
    for (const Shot& v : *shots) {
        const CatchMeShotResult r = catchMe.processShot(v, true);
        EXPECT_FALSE(r.gameOver || r.targetReached || r.matchComplete);
    }
    EXPECT_EQ(catchMe.session()->shooterShots, 0);
    // Shooter shots of 0 until exactly 10.0 a shot is needed: not out; one more zero: out.
    const double deficit = 475 - catchMe.session()->combinedTotal();
    // The first shot scores the odd points q and the rest score zero, so that after k shots the
    // need is exactly 10 for each shot left. If the virtual shots made 62, the deficit is 413, q
    // is 3 and k is 53 - 41 = 12: 41 shots remain for 410 points. One more zero leaves 40 shots
    // for 410, an average of 10.25, which cannot be reached.
    const int q = static_cast<int>(deficit) % 10;
    const int k = 53 - static_cast<int>(deficit) / 10;
    ASSERT_GT(k, 1);
    for (int i = 1; i <= k; ++i) {
        const CatchMeShotResult r = catchMe.processShot(Shot{.score = i == 1 ? q : 0}, false);
        ASSERT_FALSE(r.gameOver) << i;
        if (i == k) {
            EXPECT_EQ(r.neededAverage, 10.0);
        }
    }
    const CatchMeShotResult out = catchMe.processShot(Shot{.score = 0}, false);
    EXPECT_TRUE(out.gameOver && out.matchComplete);
    EXPECT_EQ(catchMe.session()->failureReason,
              "Mathematically eliminated after " + std::to_string(7 + k + 1) + " shots");
}

TEST_F(ServicesTest, CertificatesOfOtherGamesAndAnUnreadableRow) {
    storedPlayer(EventType::airPistol10m);
    ASSERT_TRUE(trainer.initializeForPlayer("p1", EventType::airPistol10m));
    // A spread certificate is put straight into the table and the trainer service still lists it,
    // so the list is not limited to the trainer's own certificates.
    db->insertKXTrainerCertificate(
        KXTrainerCertificate::kxSpreadOlympicCompletion("p1", EventType::airPistol10m, {}, 20,
                                                        std::nullopt, clock.now())
            .toMap());
    EXPECT_EQ(trainer.getCertificates().size(), 1u);
    // The text 'many' makes the only row unreadable; the call must then return an empty list
    // instead of throwing.
    sql::execute(db->database(), "UPDATE kx_trainer_certificates SET korvex = 'many'");
    EXPECT_TRUE(trainer.getCertificates().empty());
}

}  // namespace
}  // namespace korvex::test
