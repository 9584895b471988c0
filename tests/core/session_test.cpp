/*
 * Checks how stored JSON rows become Session and SessionMetadata values, and what those values
 * then report about themselves. Both readers split their fields into lenient ones, where an odd
 * value falls back to a default, and strict ones, where it throws std::invalid_argument. The tests
 * start from one good row and change a key at a time, so a failure points at one field. Console
 * output is captured where a bad value must also be reported. Equality gets its own checks because
 * it leaves out part of the state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>

#include "console_capture.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/models/series.h"
#include "core/models/session.h"
#include "core/models/session_metadata.h"

using namespace korvex;
using korvex::test::ConsoleCapture;

namespace {

// The good row that the Session tests vary. Enums are stored with their type name in front, apart
// from eventType, which is a bare name; flags are numbers and times of day carry no zone.
Json sessionRow() {
    return json::parse(
        R"({"id":"s1","playerId":"p1","matchType":"MatchMode.match60",)"
        R"("targetType":"TargetType.airRifle","status":"in_progress",)"
        R"("totalScore":95,"totalDecimalScore":101.3,)"
        R"("startTime":"2025-01-02T10:00:00.000","lastUpdated":"2025-01-02T10:30:00.500",)"
        R"("duration":1800,"remainingTime":2700,"shotsRemaining":50,)"
        R"("currentPhase":"MatchPhase.match","isPaused":0,"eventType":"airRifle10m",)"
        R"("createdAt":"x","updatedAt":"y"})");
}

// Takes the row by value, so the shared base row stays as it was and calls can be nested to change
// several keys.
Json with(Json row, const char* key, Json value) {
    row[key] = std::move(value);
    return row;
}

// Removes the key altogether, which is a different case from storing null under it.
Json without(Json row, const char* key) {
    row.erase(key);
    return row;
}

// Default-made shots: the tests that use them look only at how many there are.
std::vector<Shot> shots(int n) {
    return std::vector<Shot>(static_cast<std::size_t>(n));
}

}  // namespace

TEST(SessionTest, ReadsAStoredRow) {
    // The series are not part of the row; the caller loads them and hands them over beside it.
    std::vector<Series> series{
        Series{.id = "a", .sessionId = "s1", .index = 0, .shots = shots(10)}};
    const Session s = Session::fromMap(sessionRow(), series);
    EXPECT_EQ(s.id, "s1");
    EXPECT_EQ(s.playerId, "p1");
    EXPECT_EQ(s.matchType, MatchMode::match60);
    EXPECT_EQ(s.targetType, TargetType::airRifle);
    EXPECT_EQ(s.status, "in_progress");
    EXPECT_EQ(s.totalScore, 95.0);
    EXPECT_EQ(s.totalDecimalScore, 101.3);
    // A time without a zone suffix is read as local time; the lenient table below has the
    // counterpart with a Z, which is read as UTC.
    EXPECT_EQ(s.startTime, DateTime::local(2025, 1, 2, 10));
    EXPECT_EQ(s.lastUpdated, DateTime::local(2025, 1, 2, 10, 30, 0, 500));
    // Both durations are stored as whole seconds, so 1800 is half an hour.
    EXPECT_EQ(s.elapsedTime, std::chrono::seconds(1800));
    EXPECT_EQ(s.remainingTime, std::chrono::seconds(2700));
    EXPECT_EQ(s.shotsRemaining, 50);
    EXPECT_EQ(s.currentPhase, MatchPhase::match);
    EXPECT_FALSE(s.isPaused);
    EXPECT_FALSE(s.includedPrepTime);
    EXPECT_FALSE(s.includedSightingTime);
    EXPECT_EQ(s.eventType, EventType::airRifle10m);
    ASSERT_EQ(s.series.size(), 1u);
    EXPECT_EQ(s.series[0].shots.size(), 10u);
    // The score printed is the decimal total, 101.3, and not the whole-ring total of 95.
    EXPECT_EQ(s.toString(), "Session(id: s1, player: p1, type: MatchMode.match60, score: 101.3)");
}

TEST(SessionTest, LenientFields) {
    const Json row = sessionRow();
    // Each entry pairs a changed row with the one condition it must meet. Totals accept numeric
    // text with blanks around it, but "NaN" and a boolean give 0. A missing lastUpdated takes the
    // start time. Only a numeric 1 sets isPaused, so true and "1" leave it off.
    const struct {
        Json row;
        std::function<bool(const Session&)> check;
        const char* what;
    } cases[] = {
        {with(row, "totalScore", "95.5"), [](auto& s) { return s.totalScore == 95.5; },
         "text total"},
        {with(row, "totalScore", " 95.5 "), [](auto& s) { return s.totalScore == 95.5; }, "blanks"},
        {with(row, "totalScore", "abc"), [](auto& s) { return s.totalScore == 0.0; }, "letters"},
        {with(row, "totalScore", "NaN"), [](auto& s) { return s.totalScore == 0.0; }, "NaN text"},
        {with(row, "totalScore", true), [](auto& s) { return s.totalScore == 0.0; }, "boolean"},
        {without(row, "totalDecimalScore"), [](auto& s) { return s.totalDecimalScore == 0.0; },
         "missing"},
        {with(row, "matchType", "match60"),
         [](auto& s) { return s.matchType == MatchMode::practice; },
         "bare name is not the stored form"},
        {without(row, "matchType"), [](auto& s) { return s.matchType == MatchMode::practice; },
         "no mode"},
        {with(row, "targetType", "TargetType.rifle"),
         [](auto& s) { return s.targetType == TargetType::airPistol; }, "unknown target"},
        {without(row, "targetType"), [](auto& s) { return s.targetType == TargetType::airPistol; },
         "no target"},
        {with(row, "currentPhase", 2),
         [](auto& s) { return s.currentPhase == MatchPhase::preparation; }, "phase number"},
        {without(row, "lastUpdated"),
         [](auto& s) { return s.lastUpdated == DateTime::local(2025, 1, 2, 10); },
         "no lastUpdated"},
        {with(row, "lastUpdated", nullptr), [](auto& s) { return s.lastUpdated == s.startTime; },
         "null lastUpdated"},
        {without(row, "status"), [](auto& s) { return s.status == "in_progress"; }, "no status"},
        {with(row, "isPaused", 1), [](auto& s) { return s.isPaused; }, "paused 1"},
        {with(row, "isPaused", 1.0), [](auto& s) { return s.isPaused; }, "paused 1.0"},
        {with(row, "isPaused", true), [](auto& s) { return !s.isPaused; }, "paused true"},
        {with(row, "isPaused", "1"), [](auto& s) { return !s.isPaused; }, "paused text"},
        {with(with(row, "includedPrepTime", 1), "includedSightingTime", 1),
         [](auto& s) { return s.includedPrepTime && s.includedSightingTime; }, "included"},
        {without(without(row, "duration"), "remainingTime"),
         [](auto& s) { return s.elapsedTime.count() == 0 && s.remainingTime.count() == 0; },
         "no times"},
        {with(row, "eventType", "bogus"), [](auto& s) { return !s.eventType; }, "unknown event"},
        {without(row, "eventType"), [](auto& s) { return !s.eventType; }, "no event"},
        {with(row, "startTime", "2025-01-02 10:00:00Z"),
         [](auto& s) { return s.startTime == DateTime::utc(2025, 1, 2, 10); }, "zone suffix"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.check(Session::fromMap(c.row, {}))) << c.what;
}

TEST(SessionTest, BadRowsFailAndArePrinted) {
    const Json row = sessionRow();
    // Values a session cannot do without, or that have the wrong type. Counts and durations must
    // be JSON integers, so 12.0 is refused although it is whole. The last duration is an integer,
    // but too large to be accepted, and an array is no row at all.
    const Json bad[] = {
        without(row, "id"),
        with(row, "playerId", 5),
        without(row, "startTime"),
        with(row, "startTime", "not a date"),
        with(row, "lastUpdated", "later"),
        with(row, "status", 1),
        with(row, "duration", 12.0),
        with(row, "remainingTime", "60"),
        with(row, "shotsRemaining", 1.5),
        with(row, "duration", 9000000000000000LL),
        Json::array(),
    };
    for (const auto& r : bad) {
        // A new capture for each row, so a message printed for an earlier row cannot satisfy the
        // checks for this one.
        ConsoleCapture console;
        // Three series are passed so that the count in the printed text can be told apart from a
        // fixed 0 or 1.
        EXPECT_THROW(Session::fromMap(r, std::vector<Series>(3)), std::invalid_argument) << r;
        EXPECT_TRUE(console.has("Error creating Session from map: ")) << console.joined();
        EXPECT_TRUE(console.has("Map contents: ")) << console.joined();
        EXPECT_TRUE(console.has("Series count: 3")) << console.joined();
    }
}

TEST(SessionTest, CountsCopyAndEquality) {
    // The finals modes listed here ask for 24 shots, match40 for 40 and the other match modes for
    // 60, while practice answers 999.
    const struct {
        MatchMode mode;
        int shots;
    } required[] = {{MatchMode::practice, 999},    {MatchMode::match40, 40},
                    {MatchMode::finals, 24},       {MatchMode::kxFinalsComp, 24},
                    {MatchMode::shadowFinals, 24}, {MatchMode::rankMe, 60},
                    {MatchMode::match60, 60},      {MatchMode::catchMe, 60}};
    for (const auto& c : required)
        EXPECT_EQ((Session{.matchType = c.mode}).requiredShots(), c.shots) << enumName(c.mode);

    Session s{.id = "s",
              .playerId = "p",
              .status = "complete",
              .lastUpdated = DateTime::local(2024, 1, 1)};
    s.series = {Series{.index = 0, .shots = shots(10), .sightingShots = shots(3)},
                Series{.index = 1, .shots = shots(7)}};
    // 10 and 7 match shots make 17. The 3 sighting shots count only once includedSightingTime is
    // set, which gives 20.
    EXPECT_EQ(s.totalShotsFired(), 17);
    s.includedSightingTime = true;
    EXPECT_EQ(s.totalShotsFired(), 20);
    EXPECT_TRUE(s.isComplete());

    // Only the series are replaced; the other fields checked here, lastUpdated among them, carry
    // over instead of being made afresh.
    const Session copy = s.copyWith({Series{.index = 0}});
    EXPECT_EQ(copy.series.size(), 1u);
    EXPECT_EQ(copy.id, "s");
    EXPECT_EQ(copy.status, "complete");
    EXPECT_EQ(copy.lastUpdated, DateTime::local(2024, 1, 1));
    // The copy has one empty series and the original two filled ones, yet they are equal: series
    // take no part in the comparison. Code that watches for new shots therefore can't rely on ==.
    EXPECT_EQ(copy, s);
    EXPECT_EQ(copy.hashCode(), s.hashCode());
    Session other = s;
    // The status does belong to the identity, unlike the decimal total changed below.
    other.status = "in_progress";
    EXPECT_NE(other, s);
    other = s;
    other.totalDecimalScore = 5;  // not part of the identity
    EXPECT_EQ(other, s);
}

TEST(SessionTest, DefaultIdentifiers) {
    // The clock must be replaced before the objects are made, because the default ids and
    // lastUpdated read it during construction.
    FakeClock clock(DateTime::fromMillisecondsSinceEpoch(1700000000123));
    ScopedClock scoped(clock);
    const Series a{.index = 0};
    const Series b{.index = 1};
    EXPECT_EQ(a.id, "1700000000123");
    EXPECT_EQ(a.id, b.id);  // same millisecond, same id: callers give series UUIDs
    EXPECT_EQ(a.sessionId, "");
    EXPECT_TRUE(a.shots.empty() && a.sightingShots.empty());

    const Session s1, s2;
    // The shape of a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or
    // b.
    static const std::regex v4(
        "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(s1.id, v4)) << s1.id;
    // The clock stands still here, so the ids differ without any help from the time.
    EXPECT_NE(s1.id, s2.id);
    EXPECT_EQ(s1.lastUpdated, clock.now());
    EXPECT_EQ(s1.status, "in_progress");
}

// ---- Session metadata ----

TEST(SessionMetadataTest, ReadsRows) {
    // An empty object is a valid metadata row and gives the defaults, whereas a Session row
    // without an id is refused.
    const SessionMetadata empty = SessionMetadata::fromMap(Json::object());
    EXPECT_EQ(empty, SessionMetadata{});
    EXPECT_FALSE(empty.finalsState);
    EXPECT_FALSE(empty.undoSystemActive);
    EXPECT_FALSE(empty.notes);
    EXPECT_FALSE(empty.simulatedShots);

    // finals_state is JSON text inside the JSON row, so it is decoded a second time. It and the
    // two flags use snake_case keys, the remaining fields camelCase.
    const SessionMetadata full = SessionMetadata::fromMap(json::parse(
        R"({"id":"s1_meta","sessionId":"s1","seriesCompleted":2,"shotsFired":23,)"
        R"("timeElapsed":600,"timeRemaining":2400,"targetSettings":"t","lastSavedPosition":"l",)"
        R"("notes":"n","finals_state":"{\"currentPhase\":\"FinalsPhase.stage1\",\"timeLimit\":250}",)"
        R"("undo_system_active":1,"simulated_shots":1})"));
    // The expected value sets no finals state, undo flag or simulated flag, and still compares
    // equal. Equality passes over those three, so they are checked one by one below.
    EXPECT_EQ(full, (SessionMetadata{.id = "s1_meta",
                                     .sessionId = "s1",
                                     .seriesCompleted = 2,
                                     .shotsFired = 23,
                                     .timeElapsed = 600,
                                     .timeRemaining = 2400,
                                     .targetSettings = "t",
                                     .lastSavedPosition = "l",
                                     .notes = "n"}));
    ASSERT_TRUE(full.finalsState);
    EXPECT_EQ(json::dump(*full.finalsState),
              R"({"currentPhase":"FinalsPhase.stage1","timeLimit":250})");
    EXPECT_TRUE(full.undoSystemActive);
    EXPECT_TRUE(full.simulatedShots);
    EXPECT_EQ(full.toString(),
              "SessionMetadata(id: s1_meta, sessionId: s1, seriesCompleted: 2, shotsFired: 23, "
              "timeElapsed: 600, timeRemaining: 2400)");

    // The four running figures are replaced; the fields left out of the call, including those
    // equality ignores, must survive the copy.
    const SessionMetadata copy = full.copyWith(3, 30, 700, 2300);
    EXPECT_EQ(copy.seriesCompleted, 3);
    EXPECT_EQ(copy.timeRemaining, 2300);
    EXPECT_EQ(copy.finalsState, full.finalsState);
    EXPECT_TRUE(copy.undoSystemActive);
    EXPECT_TRUE(copy.simulatedShots);
    EXPECT_EQ(copy.notes, "n");
}

TEST(SessionMetadataTest, FinalsStateIsReadLeniently) {
    // Empty text and null mean that no state was stored and pass quietly. The text "null" does
    // parse, but not to an object, so it is reported like an array, broken text or a plain number.
    const struct {
        Json value;
        bool printed;
    } cases[] = {
        {"", false},     {nullptr, false},  {"null", true},
        {"[1,2]", true}, {"{broken", true}, {7, true},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        // The neighbouring fields show that an unreadable finals state costs only itself and not
        // the whole row.
        const auto m = SessionMetadata::fromMap(
            Json{{"id", "x_meta"}, {"shotsFired", 4}, {"finals_state", c.value}});
        EXPECT_FALSE(m.finalsState) << c.value;
        EXPECT_EQ(m.shotsFired, 4);
        EXPECT_EQ(m.id, "x_meta");
        EXPECT_EQ(console.has("Error decoding finals state: "), c.printed) << c.value;
    }
}

TEST(SessionMetadataTest, StrictFieldsAndEquality) {
    // One bad field per row: a fractional form, text for a number, a number or boolean for text,
    // and a count beyond 32 bits. The last entry is an array in place of an object.
    for (const char* bad : {R"({"shotsFired":3.0})", R"({"timeElapsed":"60"})", R"({"id":5})",
                            R"({"notes":true})", R"({"seriesCompleted":99999999999})", "[]"})
        EXPECT_THROW(SessionMetadata::fromMap(json::parse(bad)), std::invalid_argument) << bad;

    EXPECT_TRUE(
        SessionMetadata::fromMap(json::parse(R"({"undo_system_active":1})")).undoSystemActive);
    EXPECT_FALSE(
        SessionMetadata::fromMap(json::parse(R"({"undo_system_active":0})")).undoSystemActive);

    // The two differ in the finals state and the undo flag only, so they are equal and must hash
    // alike, as unordered containers require.
    const SessionMetadata a{.id = "m", .finalsState = Json{{"a", 1}}};
    const SessionMetadata b{.id = "m", .undoSystemActive = true};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    // Empty notes are not the same as no notes.
    EXPECT_NE(a, (SessionMetadata{.id = "m", .notes = ""}));
}
