/*
 * Pins down the stored form of a coaching record: PlayerRag::toDbMap turns it into a row whose
 * nested parts are JSON text, and PlayerRag::fromDbMap reads such a row back. Writing is compared
 * with literal text, so key order and the float or integer form of each number count. Reading is
 * tried through a real upsert and query, with null columns, and with a table of odd or malformed
 * values. The reader either fills in a default or throws RagFormatError for the row as a whole. A
 * fake clock installed by the fixture fixes the timestamps that new records carry.
 */
#include <gtest/gtest.h>

#include <functional>

#include "coach/rag_updater.h"
#include "coach_test_support.h"

namespace korvex::coach {
namespace {

using test::CoachDatabase;

// The clock is declared before the ScopedClock that refers to it. Members are destroyed in reverse
// order, so the scope ends while the clock still exists; swapping the two would hand over a clock
// not yet constructed.
class RagModelsTest : public ::testing::Test {
protected:
    FakeClock clock_{DateTime::local(2025, 3, 14, 9, 26, 53, 589, 412)};
    ScopedClock scoped_{clock_};
};

TEST_F(RagModelsTest, EmptyRecordWritesEveryKeyWithFloatsAndNulls) {
    const Json row = PlayerRag::empty("p1", "airRifle10m", "match60").toDbMap();
    // Text is compared instead of parsed values because 0 and 0.0 would compare equal as JSON
    // numbers. Counts such as sessionCount must print as 0 and measurements such as average as
    // 0.0, in exactly this key order.
    EXPECT_EQ(
        row["universal_stats"].get<std::string>(),
        R"({"sessionCount":0,"totalShots":0,"lastSessionDate":null,"score":{"average":0.0,"best":0.0,)"
        R"("worst":0.0,"stdDev":0.0,"trend":"stable","trendSlope":0.0},"groupSizeAvgMm":0.0,)"
        R"("groupSizeBestMm":0.0,"groupSizeTrend":"stable","mpiAvgOffsetMm":0.0,"mpiTendencyX":"centered",)"
        R"("mpiTendencyY":"centered","innerTenRatePct":0.0,"innerTenTrend":"stable","rhythmAvgSec":0.0,)"
        R"("rhythmStdDevSec":0.0,"fatigueSeriesAvgs":[],"fatigueWorstSeriesIndex":0,)"
        R"("fatigueDropMagnitude":0.0,"consistencySeriesStdDev":0.0,"flyerRatePct":0.0,"tensPct":0.0,)"
        R"("ninesPct":0.0,"belowNinePct":0.0})");
    EXPECT_EQ(row["mode_stats"].get<std::string>(), "{}");
    EXPECT_EQ(row["recent_sessions"].get<std::string>(), "[]");
    EXPECT_EQ(row["lifetime_stats"].get<std::string>(),
              R"({"totalSessions":0,"totalShots":0,"firstSessionDate":null,"scoreAllTimeAvg":0.0,)"
              R"("scoreAllTimeBest":0.0,"scoreAllTimeWorst":0.0,"improvementRatePerMonth":0.0})");
    EXPECT_EQ(
        row["expected_target"].get<std::string>(),
        R"({"nextScore":0,"basis":"trend","confidence":"low","setAfterSession":null,"setAt":null,)"
        R"("subTargets":null,"history":[],"hitRate":0.0,"avgGap":0.0})");
    EXPECT_EQ(row["milestones"].get<std::string>(),
              R"({"personalBests":[],"currentTargetHitStreak":0,"bestTargetHitStreak":0})");
    EXPECT_EQ(row["version"], 1);
    // Milliseconds and microseconds are joined into six fractional digits: 589 and 412 give
    // .589412.
    EXPECT_EQ(row["updated_at"], "2025-03-14T09:26:53.589412");
    std::vector<std::string> keys;
    for (const auto& [k, v] : row.items())
        keys.push_back(k);
    // The expected order is not alphabetical, so this also relies on Json keeping keys in the
    // order they were inserted.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"player_id", "event_type", "match_mode", "universal_stats",
                                        "mode_stats", "recent_sessions", "lifetime_stats",
                                        "expected_target", "milestones", "version", "updated_at"}));
}

TEST_F(RagModelsTest, SummaryWithoutMeasurementsWritesTheirKeysAsNull) {
    RagSessionSummary s = test::summaryOf(545, "s1", "2025-03-14");
    s.decimalScore = 567.3;
    s.innerTens = 12;
    // One whole and one fractional score: the whole 95 still has to be written as 95.0, so a
    // reader sees floats throughout the list.
    s.seriesScores = {95, 94.5};
    s.durationMin = 52.5;
    EXPECT_EQ(
        json::dump(s.toJson()),
        R"({"sessionId":"s1","date":"2025-03-14","totalScore":545.0,"decimalScore":567.3,"innerTens":12,)"
        R"("totalShots":60,"groupSizeMm":null,"mpiX":null,"mpiY":null,"avgIntervalSec":null,)"
        R"("seriesScores":[95.0,94.5],"durationMin":52.5,"metExpectedTarget":false,"expectedWas":null,)"
        R"("flyerCount":0})");
    // A value that is not finite never reaches the text.
    s.groupSizeMm = std::numeric_limits<double>::quiet_NaN();
    // The two fields fall back differently. groupSizeMm is optional, so NaN turns into null, while
    // totalScore must hold a number, so infinity is written as 0.0.
    s.totalScore = std::numeric_limits<double>::infinity();
    const Json j = s.toJson();
    EXPECT_TRUE(j["groupSizeMm"].is_null());
    EXPECT_EQ(json::dump(j["totalScore"]), "0.0");
}

TEST_F(RagModelsTest, RecordRoundTripsThroughTheDatabase) {
    CoachDatabase database;
    PlayerRag rag = PlayerRag::empty("p1", "airRifle10m", "match60");
    // This session fills the optional measurements and the next one, "b", leaves them empty, so
    // both the value and the null form of each pass through the database.
    RagSessionSummary a = test::summaryOf(548.4, "a", "2025-03-01");
    a.groupSizeMm = 6.25;
    a.mpiX = -1.5;
    a.mpiY = 2.0;
    a.avgIntervalSec = 41.5;
    a.seriesScores = {101.2, 99.8};
    a.expectedWas = 550;
    rag = RagUpdater::updateWithSession(rag, a);
    rag = RagUpdater::updateWithSession(rag, test::summaryOf(552, "b", "2025-03-08"));
    // modeStats is free-form JSON. It gets a float and an integer here, nested one level down, to
    // show that the structure survives being stored as text.
    Json stats = Json::object();
    stats["pressureSensitivity"] = Json::object({{"practiceAvg", 540.0}});
    stats["trainingBalance"] = Json::object({{"match60", 2}});
    rag = rag.copyWith({.modeStats = stats});
    rag.universal.tensPct = 12.5;  // kept as stored, whatever it holds
    rag.expectedTarget.subTargets = Json::object({{"series", 95}});

    database.helper().upsertPlayerRag(rag.toDbMap());
    const sql::Rows rows = database.helper().getPlayerRags("p1", "airRifle10m");
    // A fatal assertion, because the next line indexes rows[0] and would read past the end of an
    // empty result.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(PlayerRag::fromDbMap(rows[0]), rag);
}

TEST_F(RagModelsTest, RowOfNullColumnsReadsAsTheEmptyRecord) {
    Json row = Json::object({{"player_id", "p1"},
                             {"event_type", "airPistol10m"},
                             {"match_mode", "COMMON"},
                             {"universal_stats", nullptr},
                             {"mode_stats", nullptr},
                             {"recent_sessions", nullptr},
                             {"lifetime_stats", nullptr},
                             {"expected_target", nullptr},
                             {"milestones", nullptr},
                             {"version", nullptr},
                             {"updated_at", "2024-01-01T00:00:00.000"}});
    PlayerRag expected = PlayerRag::empty("p1", "airPistol10m", "COMMON");
    // empty() stamps the fake clock's time, but the row brings its own updated_at, which is taken
    // over unchanged as text. The expected record needs the same value before the two can be
    // equal.
    expected.updatedAt = "2024-01-01T00:00:00.000";
    EXPECT_EQ(PlayerRag::fromDbMap(row), expected);
}

// What each reader makes of a stored value: taken, defaulted, or the whole row refused.
struct ReadCase {
    const char* name;
    const char* column;
    const char* text;                             // the column's JSON text
    // The type of check selects the branch in the loop below: a lambda runs on the decoded record,
    // while nullptr makes the std::function empty and therefore false.
    std::function<void(const PlayerRag&)> check;  // empty: the row is refused
};

TEST_F(RagModelsTest, ReadersAreLenientOnlyWhereTheFormatSaysSo) {
    // Each text replaces a whole column and names just the keys under test. The keys left out must
    // take their defaults, or the lenient cases would throw too.
    const std::vector<ReadCase> cases = {
        {"float field takes an integer", "lifetime_stats", R"({"scoreAllTimeAvg":545})",
         [](const PlayerRag& r) { EXPECT_EQ(r.lifetime.scoreAllTimeAvg, 545.0); }},
        {"integer field cuts a float toward zero", "universal_stats",
         R"({"sessionCount":3.9,"totalShots":-2.7})",
         [](const PlayerRag& r) {
             // Truncation, not rounding or flooring: 3.9 becomes 3 where rounding gives 4, and
             // -2.7 becomes -2 where flooring gives -3.
             EXPECT_EQ(r.universal.sessionCount, 3);
             EXPECT_EQ(r.universal.totalShots, -2);
         }},
        {"history entry without result is pending", "expected_target",
         R"({"history":[{"expected":550}]})",
         [](const PlayerRag& r) {
             ASSERT_EQ(r.expectedTarget.history.size(), 1u);
             EXPECT_EQ(r.expectedTarget.history[0].result, "pending");
             EXPECT_FALSE(r.expectedTarget.history[0].actual);
         }},
        {"summary without metExpectedTarget is false", "recent_sessions", R"([{"sessionId":"a"}])",
         [](const PlayerRag& r) {
             ASSERT_EQ(r.recentSessions.size(), 1u);
             EXPECT_FALSE(r.recentSessions[0].metExpectedTarget);
             // A missing date reads as an empty string, unlike optional fields such as actual
             // above, which stay unset.
             EXPECT_EQ(r.recentSessions[0].date, "");
         }},
        {"unknown trend name is stable", "universal_stats",
         R"({"score":{"trend":"Improving"},"groupSizeTrend":"up","innerTenTrend":"declining"})",
         [](const PlayerRag& r) {
             // Names are matched exactly, including case. "Improving" with a capital falls back to
             // stable just as the unknown "up" does, while "declining" is recognised.
             EXPECT_EQ(r.universal.score.trend, TrendDirection::stable);
             EXPECT_EQ(r.universal.groupSizeTrend, TrendDirection::stable);
             EXPECT_EQ(r.universal.innerTenTrend, TrendDirection::declining);
         }},
        {"numeric ids read as their digits", "expected_target", R"({"setAfterSession":1712})",
         [](const PlayerRag& r) { EXPECT_EQ(r.expectedTarget.setAfterSession, "1712"); }},
        {"numeric session id of a summary", "recent_sessions", R"([{"sessionId":42}])",
         [](const PlayerRag& r) { EXPECT_EQ(r.recentSessions[0].sessionId, "42"); }},
        {"numeric personal best session", "milestones",
         R"({"personalBests":[{"type":"score","sessionId":7}]})",
         [](const PlayerRag& r) { EXPECT_EQ(r.milestones.personalBests[0].sessionId, "7"); }},
        {"null keys take defaults", "universal_stats",
         R"({"mpiTendencyX":null,"lastSessionDate":null})",
         [](const PlayerRag& r) {
             // An explicit null acts like a missing key: text with a default gets that default,
             // and an optional field stays empty.
             EXPECT_EQ(r.universal.mpiTendencyX, "centered");
             EXPECT_FALSE(r.universal.lastSessionDate);
         }},
        {"text where a number belongs", "lifetime_stats", R"({"scoreAllTimeAvg":"545"})", nullptr},
        {"number where an object belongs", "universal_stats", R"({"score":5})", nullptr},
        {"array where an object column belongs", "milestones", R"([1,2])", nullptr},
        {"object where the summaries belong", "recent_sessions", R"({"a":1})", nullptr},
        {"column that is not JSON", "expected_target", R"({"nextScore":)", nullptr},
        {"number where a boolean belongs", "recent_sessions", R"([{"metExpectedTarget":1}])",
         nullptr},
        {"number in the series scores list of text", "recent_sessions",
         R"([{"seriesScores":["95"]}])", nullptr},
        {"text where a date or null belongs", "lifetime_stats", R"({"firstSessionDate":20250301})",
         nullptr},
    };
    for (const ReadCase& c : cases) {
        // Adds the case name to failure messages until the iteration ends, since all cases share
        // the same assertion lines.
        SCOPED_TRACE(c.name);
        // A fresh valid row for each case, so the replaced column is the sole cause of a refusal.
        Json row = PlayerRag::empty("p1", "airRifle10m", "match60").toDbMap();
        row[c.column] = c.text;
        if (c.check) {
            c.check(PlayerRag::fromDbMap(row));
        } else {
            // The exception type matters: even text that cannot be parsed, such as the cut-off
            // nextScore case, has to surface as RagFormatError and not as the JSON library's own
            // error.
            EXPECT_THROW(PlayerRag::fromDbMap(row), RagFormatError);
        }
    }
}

TEST_F(RagModelsTest, RowColumnsOfTheWrongKindAreRefused) {
    Json row = PlayerRag::empty("p1", "airRifle10m", "match60").toDbMap();
    row["universal_stats"] = 5;  // an integer column value where JSON text belongs
    EXPECT_THROW(PlayerRag::fromDbMap(row), RagFormatError);
    // Rebuilt from a valid row, otherwise the bad universal_stats above would cause the throw and
    // match_mode would go untested.
    row = PlayerRag::empty("p1", "airRifle10m", "match60").toDbMap();
    row["match_mode"] = 3;
    EXPECT_THROW(PlayerRag::fromDbMap(row), RagFormatError);
    // Decoded values are taken as they are; a numeric player id reads as its digits.
    row = PlayerRag::empty("p1", "airRifle10m", "match60").toDbMap();
    // An object in place of JSON text is accepted, so a column may arrive already decoded; the
    // integer 5 above is neither and is refused.
    row["universal_stats"] = Json::object({{"sessionCount", 4}});
    row["player_id"] = 17;
    // A float version is converted to an integer, giving 2.
    row["version"] = 2.0;
    const PlayerRag rag = PlayerRag::fromDbMap(row);
    EXPECT_EQ(rag.universal.sessionCount, 4);
    EXPECT_EQ(rag.playerId, "17");
    EXPECT_EQ(rag.version, 2);
}

}  // namespace
}  // namespace korvex::coach
