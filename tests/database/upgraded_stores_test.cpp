#include <gtest/gtest.h>

#include "database/pin_hash.h"
#include "database/sql.h"
#include "database_test_support.h"

namespace korvex::test {
namespace {

// The stores on a file written by an older version and brought up to date when opened.
TEST(UpgradedStoresTest, PlayersSessionsAndPinsOfAVersion28FileServeAsNewOnes) {
    DatabaseFixture f;
    f.loadFixture("v28.sql");
    f.helper().setPinHashIterations(1000);

    const auto players = f.helper().getAllPlayers();
    ASSERT_EQ(players.size(), 2u);
    const auto kiran = f.helper().getPlayerById("pA");
    ASSERT_TRUE(kiran);
    EXPECT_EQ(kiran->name, "Kiran");

    // PINs of the old file were kept in clear: they still open the profile and are hashed.
    EXPECT_EQ(f.helper().hashPlainStoredPins(), 2);
    EXPECT_TRUE(f.helper().verifyPlayerPin("pA", "1111"));
    EXPECT_FALSE(f.helper().verifyPlayerPin("pA", "2222"));

    const auto sessions = f.helper().getAllPlayerSessions("pA");
    ASSERT_EQ(sessions.size(), 5u);
    EXPECT_EQ(sessions.back().id, "a1");
    ASSERT_EQ(sessions.back().series.size(), 1u);
    ASSERT_EQ(sessions.back().series[0].shots.size(), 1u);
    EXPECT_DOUBLE_EQ(sessions.back().series[0].shots[0].decimalScore, 10.7);
    EXPECT_EQ(f.helper().getAllSessionsByMatchType("pA", MatchMode::match60).size(), 5u);

    // A resumed old session saves again over its own row.
    Session resumed = sessions.back();
    resumed.series[0].shots.push_back(resumed.series[0].shots[0]);
    resumed.series[0].shots.back().shotIndex = 1;
    f.helper().saveSessionOnce(resumed);
    EXPECT_EQ(f.helper().getSessionById("a1")->series[0].shots.size(), 2u);
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT eventType FROM sessions WHERE id = 'a1'"), "airRifle10m");

    f.helper().mergeProfiles("pA", "pB");
    EXPECT_EQ(f.helper().getAllPlayerSessions("pA").size(), 5u);
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT playerId FROM catch_me_progress WHERE id = 'cm1'"), "pA");
    EXPECT_EQ(f.helper().getAllPlayers().size(), 1u);
}

}  // namespace
}  // namespace korvex::test
