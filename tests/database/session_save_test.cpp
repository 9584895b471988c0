// The autosave writes only what a session gained since its last save. What it stores must be
// exactly what writing the session whole stores, whatever happened between the saves.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/clock.h"
#include "database/sql.h"
#include "database_test_support.h"

namespace korvex::test {
namespace {

using Dump = std::map<std::string, std::vector<std::string>>;

// Every row of every table, in a stable order. The shot tables' own ids are left out: SQLite
// numbers shots as they are inserted, and a whole rewrite numbers them anew each time.
Dump dumpAll(SQLite::Database& db) {
    Dump dump;
    for (const auto& table : tableNames(db)) {
        if (table == "sqlite_sequence")
            continue;
        auto& rows = dump[table];
        for (auto row : sql::query(db, "SELECT * FROM " + sql::quoteIdentifier(table))) {
            if (table == "shots" || table == "sighting_shots")
                row.erase("id");
            rows.push_back(json::dump(row));
        }
        std::sort(rows.begin(), rows.end());
    }
    return dump;
}

// The tables a session save writes.
Dump sessionTables(SQLite::Database& db) {
    Dump dump = dumpAll(db);
    std::erase_if(dump, [](const auto& item) {
        return item.first != "sessions" && item.first != "series" && item.first != "shots" &&
               item.first != "sighting_shots" && item.first != "session_metadata";
    });
    return dump;
}

void expectSameRows(const Dump& actual, const Dump& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [table, rows] : expected) {
        EXPECT_EQ(actual.at(table), rows) << "table " << table;
    }
}

// A match as the match engine keeps it: series of ten match shots, sighting shots in the
// current series, undo of the last shot, a reset that starts over.
class Match {
public:
    Match() {
        session = Session{.id = "s1",
                          .playerId = "p1",
                          .matchType = MatchMode::match60,
                          .startTime = DateTime::local(2024, 6, 1, 11)};
        session.currentPhase = MatchPhase::sighting;
        newSeries();
    }

    void sighting(double decimal) {
        auto& series = session.series.back();
        series.sightingShots.push_back(
            shot(decimal, static_cast<int>(series.sightingShots.size()), ShotType::sighting));
        ++fired_;
    }

    void fire(double decimal) {
        session.currentPhase = MatchPhase::match;
        if (session.series.back().shots.size() == 10)
            newSeries();
        auto& series = session.series.back();
        const Shot s = shot(decimal, static_cast<int>(series.shots.size()), ShotType::match);
        series.shots.push_back(s);
        series.totalScore += s.score;
        series.decimalTotalScore += s.decimalScore;
        session.totalScore += s.score;
        session.totalDecimalScore += s.decimalScore;
        session.shotsRemaining = 60 - ++fired_;
        session.elapsedTime += std::chrono::seconds(40);
    }

    void undo() {
        auto& series = session.series.back();
        const Shot s = series.shots.back();
        series.shots.pop_back();
        series.totalScore -= s.score;
        series.decimalTotalScore -= s.decimalScore;
        session.totalScore -= s.score;
        session.totalDecimalScore -= s.decimalScore;
        session.shotsRemaining = 60 - --fired_;
    }

    void reset() {
        session.series.clear();
        session.totalScore = 0;
        session.totalDecimalScore = 0;
        session.shotsRemaining = 60;
        fired_ = 0;
        newSeries();
    }

    SessionMetadata metadata() const {
        return SessionMetadata{
            .id = "s1_meta",
            .sessionId = "s1",
            .seriesCompleted = static_cast<int>(session.series.size()) - 1,
            .shotsFired = fired_,
            .timeElapsed = static_cast<int>(
                std::chrono::duration_cast<std::chrono::seconds>(session.elapsedTime).count())};
    }

    Session session;

private:
    void newSeries() {
        const int index = static_cast<int>(session.series.size());
        session.series.push_back(
            Series{.id = "s1-" + std::to_string(series_++), .sessionId = "s1", .index = index});
    }

    Shot shot(double decimal, int index, ShotType type) {
        ++clockTicks_;
        return Shot{
            .x = 0.37 * clockTicks_,
            .y = -1.1 + 0.05 * clockTicks_,
            .score = static_cast<int>(decimal),
            .decimalScore = decimal,
            .isInnerTen = decimal >= 10.2,
            .timestamp = DateTime::fromMillisecondsSinceEpoch(1717236000000 + 1000LL * clockTicks_),
            .type = type,
            .shotIndex = index,
            .focusLevel = clockTicks_ % 4 == 0 ? std::optional<double>(0.5 + clockTicks_ / 100.0)
                                               : std::nullopt,
            .eyeBlinkDetected = clockTicks_ % 5 == 0};
    }

    int fired_ = 0;
    int series_ = 0;
    int clockTicks_ = 0;
};

class SessionSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        addPlayer(incremental.db(), "p1");
        addPlayer(whole.db(), "p1");
    }

    // Saves the match into both files, one the autosave's way and one whole, and compares.
    void saveBoth(const Match& match) {
        const SessionSaveOptions options{.metadata = match.metadata()};
        incremental.helper().saveSessionOnce(match.session, options);
        whole.helper().saveSessionOnce(match.session,
                                       {.metadata = match.metadata(), .forceFullRewrite = true});
        expectSameRows(dumpAll(incremental.db()), dumpAll(whole.db()));
    }

    // The stored row id of the first match shot of the session: kept by a save that only adds.
    long long firstShotId() {
        return sql::queryValue(incremental.db(), "SELECT MIN(id) FROM shots").get<long long>();
    }

    FakeClock clock{DateTime::local(2024, 6, 1, 12)};
    ScopedClock scoped{clock};
    DatabaseFixture incremental;
    DatabaseFixture whole;
};

TEST_F(SessionSaveTest, SavingAfterEveryChangeStoresWhatAWholeRewriteStores) {
    Match match;
    saveBoth(match);  // the empty first series
    for (double d : {8.7, 9.9, 10.4}) {
        match.sighting(d);
        saveBoth(match);
    }
    for (int i = 0; i < 12; ++i) {  // past the first series of ten
        match.fire(9.0 + (i % 17) / 10.0);
        saveBoth(match);
        if (i == 2)
            match.sighting(10.1);  // a sighting shot amid match shots
    }
    const long long firstId = firstShotId();
    match.fire(10.6);
    saveBoth(match);
    EXPECT_EQ(firstShotId(), firstId) << "a save that only adds shots keeps the stored ones";

    match.undo();
    saveBoth(match);
    match.undo();
    match.fire(7.3);  // the same number of shots as stored, the last one another
    saveBoth(match);
    EXPECT_NE(firstShotId(), firstId) << "after an undo the session is written whole";

    // A shot the tables cannot hold is left out the same way.
    match.fire(9.5);
    match.session.series.back().shots.back().x = std::numeric_limits<double>::quiet_NaN();
    saveBoth(match);
    match.fire(9.6);
    saveBoth(match);

    // Totals change without a new shot (a penalty), then the range officer resets the match.
    match.session.series[0].totalScore -= 2;
    match.session.totalScore -= 2;
    saveBoth(match);
    match.reset();
    saveBoth(match);
    for (double d : {10.0, 9.8}) {
        match.fire(d);
        saveBoth(match);
    }
    match.session.status = "complete";
    match.session.currentPhase = MatchPhase::complete;
    saveBoth(match);

    EXPECT_EQ(count(incremental.db(), "shots"), 2);
    EXPECT_EQ(count(incremental.db(), "series"), 1);
    EXPECT_EQ(sql::queryValue(incremental.db(), "SELECT shotsFired FROM session_metadata"), 2);
}

TEST_F(SessionSaveTest, ForcedFullRewriteWritesTheSessionWhole) {
    Match match;
    for (int i = 0; i < 3; ++i)
        match.fire(9.5);
    saveBoth(match);
    const long long firstId = firstShotId();
    match.fire(9.6);
    incremental.helper().saveSessionOnce(match.session, {.metadata = std::nullopt, .forceFullRewrite = true});
    EXPECT_NE(firstShotId(), firstId);
}

// Whatever changed the stored rows since the last save, the next save stores the session as a
// whole rewrite does.
struct Interference {
    const char* name;
    std::function<void(DatabaseFixture&)> apply;
};

class StaleRowsTest : public SessionSaveTest, public ::testing::WithParamInterface<Interference> {};

TEST_P(StaleRowsTest, TheNextSaveStoresTheWholeSession) {
    Match match;
    match.sighting(9.1);
    for (int i = 0; i < 4; ++i) {
        match.fire(9.0 + i / 10.0);
        saveBoth(match);
    }
    GetParam().apply(incremental);
    match.fire(10.3);
    incremental.helper().saveSessionOnce(match.session, {.metadata = match.metadata()});
    whole.helper().saveSessionOnce(match.session,
                                   {.metadata = match.metadata(), .forceFullRewrite = true});
    // (The opening of the file fills in the player's defaults: only the session's tables compare.)
    expectSameRows(sessionTables(incremental.db()), sessionTables(whole.db()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleRowsTest,
    ::testing::Values(
        Interference{"anotherProgramDeletedShots",
                     [](DatabaseFixture& f) {
                         SQLite::Database other(f.dbPath(), SQLite::OPEN_READWRITE);
                         other.exec("DELETE FROM shots WHERE shotIndex = 1");
                     }},
        Interference{"aStatementOfThisProgramChangedAShot",
                     [](DatabaseFixture& f) {
                         sql::execute(f.db(), "UPDATE shots SET score = 3 WHERE shotIndex = 0");
                     }},
        Interference{"theSessionWasDeleted",
                     [](DatabaseFixture& f) { f.helper().deleteSession("s1"); }},
        Interference{"theFileWasClosed", [](DatabaseFixture& f) { f.helper().close(); }},
        Interference{"theProgramRestarted", [](DatabaseFixture& f) { f.reopen(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The session and its metadata are written together or not at all.
struct InjectedFailure {
    const char* name;
    const char* trigger;
};

class KillSafeSaveTest : public SessionSaveTest,
                         public ::testing::WithParamInterface<InjectedFailure> {};

TEST_P(KillSafeSaveTest, AFailureInsideTheSaveLeavesTheLastSaveWhole) {
    Match match;
    for (int i = 0; i < 3; ++i) {
        match.fire(9.5 + i / 10.0);
        saveBoth(match);
    }
    const Dump before = dumpAll(incremental.db());

    match.fire(10.2);
    incremental.db().exec(GetParam().trigger);
    EXPECT_THROW(
        incremental.helper().saveSessionOnce(match.session, {.metadata = match.metadata()}),
        DatabaseException);
    incremental.db().exec("DROP TRIGGER injected");
    expectSameRows(dumpAll(incremental.db()), before);
    EXPECT_TRUE(incremental.helper().openTransactionNames().empty());

    // The next save, after a failed one, stores the session whole.
    match.fire(10.4);
    saveBoth(match);
    EXPECT_EQ(sql::queryValue(incremental.db(), "SELECT shotsFired FROM session_metadata"), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KillSafeSaveTest,
    ::testing::Values(InjectedFailure{"metadataWrite",
                                      "CREATE TRIGGER injected BEFORE UPDATE ON session_metadata "
                                      "BEGIN SELECT RAISE(ABORT, 'injected'); END"},
                      InjectedFailure{"shotInsert",
                                      "CREATE TRIGGER injected BEFORE INSERT ON shots "
                                      "BEGIN SELECT RAISE(ABORT, 'injected'); END"},
                      InjectedFailure{"seriesUpdate",
                                      "CREATE TRIGGER injected BEFORE UPDATE ON series "
                                      "BEGIN SELECT RAISE(ABORT, 'injected'); END"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionSaveTest, MetadataOfAnUnsavableSessionIsNotWritten) {
    Match match;
    match.session.playerId = "nobody";
    match.fire(9.9);
    EXPECT_THROW(
        incremental.helper().saveSessionOnce(match.session, {.metadata = match.metadata()}),
        DatabaseException);
    EXPECT_EQ(count(incremental.db(), "sessions"), 0);
    EXPECT_EQ(count(incremental.db(), "session_metadata"), 0);
}

TEST_F(SessionSaveTest, TheRetriedSaveCarriesItsMetadata) {
    incremental.db().setBusyTimeout(0);
    SQLite::Database other(incremental.dbPath(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN IMMEDIATE");
    Match match;
    match.fire(9.9);
    auto pending = incremental.helper().saveSession(match.session, {.metadata = match.metadata()});
    ASSERT_FALSE(pending->isFinished());
    other.exec("COMMIT");
    ASSERT_TRUE(waitUntil([&] { return pending->isFinished(); }, 3000));
    EXPECT_TRUE(pending->succeeded());
    EXPECT_EQ(sql::queryValue(incremental.db(),
                              "SELECT shotsFired FROM session_metadata WHERE id = 's1_meta'"),
              1);
}

TEST(ConnectionSettingsTest, CommitsReachTheDiskBeforeTheyReturn) {
    DatabaseFixture f;
    EXPECT_EQ(sql::queryValue(f.db(), "PRAGMA synchronous"), 2);  // FULL
}

}  // namespace
}  // namespace korvex::test
