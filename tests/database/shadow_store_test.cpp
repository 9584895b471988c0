/*
 * Checks how the database helper stores shadow finals results, sums them up into a player's track
 * record and keeps favourite opponents. Each test gets a new fixture with the players p1 and p2
 * and a fake clock, so stored times can be compared exactly. Results go in through store(), which
 * adds the session row, moves the clock and then inserts the result; they are read back through
 * the helper.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/clock.h"
#include "database/sql.h"
#include "database_test_support.h"

namespace korvex::test {
namespace {

class ShadowStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        addPlayer(f.db(), "p1");
        addPlayer(f.db(), "p2");
    }

    // Stores one result a minute after the previous one.
    std::string store(const std::string& sessionId, double margin, bool tied = false,
                      const std::string& eventCode = "10m AP", const std::string& playerId = "p1") {
        // The session row goes in before the result that names it. The clock then moves on, so no
        // two stored results share a creation time and "newest" has one clear answer.
        addSession(f.db(), sessionId, playerId);
        clock.advance(std::chrono::minutes(1));
        ShadowFinalsSessionInput r;
        r.sessionId = sessionId;
        r.playerId = playerId;
        r.eventType = "airPistol10m";
        r.eventCode = eventCode;
        r.opponentName = "Opponent " + sessionId;
        r.opponentNation = "XYZ";
        r.competitionName = "World Cup";
        r.competitionTier = "worldCup";
        // The total is built from the margin so that the two agree: a margin of -0.4 gives 239.6
        // against 240.0.
        r.userTotal = 240.0 + margin;
        r.opponentTotal = 240.0;
        r.margin = margin;
        r.isTied = tied;
        // The tie flag overrides the sign of the margin, so a tied result is never stored as a
        // win.
        r.isWin = !tied && margin > 0;
        r.closestMargin = 0.1;
        r.stageResultsJson = R"([{"stageIndex":0,"shotCount":5,"userScore":50.1,"opponentScore":49.8}])";
        return f.helper().insertShadowFinalsSession(r);
    }

    DatabaseFixture f;
    FakeClock clock;
    // Refers to clock, so it must be declared after it and is destroyed before it.
    ScopedClock scoped{clock};
};

TEST_F(ShadowStoreTest, ResultIsStoredWithItsOwnIdAndTimes) {
    const std::string id = store("s1", 1.2);
    EXPECT_EQ(id.size(), 36u);
    // In the 8-4-4-4-12 layout the third group starts at 8 + 1 + 4 + 1 = 14, and its first
    // character carries the version.
    EXPECT_EQ(id[14], '4') << "a version-4 UUID";
    const auto rows = f.helper().getShadowFinalsSessionsForPlayer("p1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["id"], id);
    EXPECT_EQ(rows[0]["isWin"], 1);
    EXPECT_EQ(rows[0]["margin"], 1.2);
    // Nothing has moved the clock since store() advanced it, so now() is still the time of the
    // insert.
    EXPECT_EQ(rows[0]["createdAt"], clock.now().millisecondsSinceEpoch());
    EXPECT_EQ(rows[0]["updatedAt"], rows[0]["createdAt"]);
    EXPECT_TRUE(rows[0]["competitionCity"].is_null());
    EXPECT_EQ(rows[0]["stageResultsJson"], R"([{"stageIndex":0,"shotCount":5,"userScore":50.1,"opponentScore":49.8}])");
}

TEST_F(ShadowStoreTest, SecondResultForTheSameSessionFailsAndKeepsTheFirst) {
    store("s1", 1.2);
    ShadowFinalsSessionInput again;
    again.sessionId = "s1";
    again.playerId = "p1";
    EXPECT_ANY_THROW(f.helper().insertShadowFinalsSession(again));
    EXPECT_EQ(f.helper().getShadowFinalsSessionsForPlayer("p1").size(), 1u);
}

TEST_F(ShadowStoreTest, EmptyTrackRecord) {
    const Json record = f.helper().getShadowFinalsTrackRecord("p1");
    // With no results the rate is 0.0 rather than a division by zero, and both picks are null
    // rather than empty objects.
    EXPECT_EQ(record, Json::parse(R"({"total":0,"wins":0,"ties":0,"losses":0,"winRate":0.0,"perEvent":{},
                                      "closestLoss":null,"bestWin":null})"));
}

TEST_F(ShadowStoreTest, TrackRecordCountsAndPicksClosestLossAndBestWin) {
    store("win", 1.2);
    store("tie", 0.0, true, "10m AR");
    const std::string loss = store("loss", -0.4);
    // This win by 3.0 belongs to p2. If the player filter were lost, it would show in the total
    // and take over bestWin.
    store("other", 3.0, false, "10m AP", "p2");
    const Json record = f.helper().getShadowFinalsTrackRecord("p1");
    EXPECT_EQ(record["total"], 3);
    EXPECT_EQ(record["wins"], 1);
    EXPECT_EQ(record["ties"], 1);
    EXPECT_EQ(record["losses"], 1);
    // Ties stay in the divisor: one win out of three results, not one out of two decided ones.
    EXPECT_DOUBLE_EQ(record["winRate"].get<double>(), 1.0 / 3.0);
    EXPECT_EQ(record["perEvent"], Json::parse(R"({"10m AP":{"total":2,"wins":1},"10m AR":{"total":1,"wins":0}})"));
    EXPECT_EQ(record["closestLoss"]["id"], loss);
    EXPECT_EQ(record["bestWin"]["sessionId"], "win");
}

TEST_F(ShadowStoreTest, EqualLossesKeepTheNewestAndACloserLossReplacesIt) {
    store("older", -0.3);
    const std::string newer = store("newer", -0.3);
    // A margin of 0.0 is nearer to zero than either loss, yet a tie must not be picked as the
    // closest loss.
    store("tie", 0.0, true);
    EXPECT_EQ(f.helper().getShadowFinalsTrackRecord("p1")["closestLoss"]["id"], newer);
    const std::string closer = store("closer", -0.2);
    EXPECT_EQ(f.helper().getShadowFinalsTrackRecord("p1")["closestLoss"]["id"], closer);
}

TEST_F(ShadowStoreTest, FavouritesAreKeptPerEventAndLevel) {
    auto& h = f.helper();
    h.addFavoriteOpponent("p1", "Athlete A", "10m AP", "shadow_finals:worldCup");
    // The same four values again must neither fail nor add a second entry.
    h.addFavoriteOpponent("p1", "Athlete A", "10m AP", "shadow_finals:worldCup");
    h.addFavoriteOpponent("p1", "Athlete A", "10m AP", "elite");
    h.addFavoriteOpponent("p1", "Athlete B", "10m AP", "elite");
    EXPECT_EQ(h.getFavoriteOpponents("p1", "10m AP", "shadow_finals:worldCup"), std::vector<std::string>{"Athlete A"});
    EXPECT_EQ(h.getFavoriteOpponents("p1", "10m AP", "elite"), (std::vector<std::string>{"Athlete A", "Athlete B"}));
    // The clock stands still in this test, so every row has the same time and it doesn't matter
    // which one LIMIT 1 returns.
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT added_at FROM favorite_opponents LIMIT 1"), clock.now().toIso8601String());

    h.removeFavoriteOpponent("p1", "Athlete A", "10m AP", "elite");
    h.removeFavoriteOpponent("p1", "Nobody", "10m AP", "elite");
    EXPECT_EQ(h.getFavoriteOpponents("p1", "10m AP", "elite"), std::vector<std::string>{"Athlete B"});
    // Four adds with one repeat make three rows, and one removal leaves two. Removing a name that
    // isn't stored changes nothing.
    EXPECT_EQ(count(f.db(), "favorite_opponents"), 2);
}

}  // namespace
}  // namespace korvex::test
