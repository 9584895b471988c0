/*
 * Checks the game records without a database: sessions, progress and certificates are made by
 * their factories, turned into rows by toMap and read back by fromMap. The tests start from a
 * valid row and damage one column at a time, which shows where a read throws and where it falls
 * back to a default. Others check figures worked out from the records, such as stage advances,
 * target scores, averages and certificate texts. Times are passed in, so dates and ids can be
 * compared exactly.
 */
#include <gtest/gtest.h>

#include "games/game_progress.h"
#include "games/game_sessions.h"
#include "games/kx_trainer_certificate.h"

namespace korvex::test {
namespace {

const DateTime kNow = DateTime::local(2025, 3, 1, 14, 5, 9);

Json trainerSessionRow() {
    return KXTrainerSession::create("p1", "m1", EventType::airPistol10m, GameStage::pro, kNow)
        .toMap();
}

// The tests also give this trainer row to the readers of the other two games, so it has to hold
// every column that they require.
Json progressRow() {
    return KXTrainerProgress::newPlayer("42", EventType::airRifle10m, kNow).toMap();
}

TEST(KXTrainerRecords, ANewSessionsRowAndItsReadBack) {
    const Json m = trainerSessionRow();
    EXPECT_EQ(m["id"], "m1_kx_trainer");
    EXPECT_EQ(m["isSuccess"], 0);
    EXPECT_EQ(m["shotScores"], "");
    EXPECT_EQ(m["shotResults"], "");
    // A trainer session that has not ended stores its start as its end, with a duration of 0. An
    // equal pair therefore does not mean that a game was finished.
    EXPECT_EQ(m["endTime"], m["startTime"]);
    EXPECT_EQ(m["duration"], 0);
    EXPECT_TRUE(m["failureReason"].is_null());
    EXPECT_EQ(m["metadata"], "{}");
    const KXTrainerSession back = KXTrainerSession::fromMap(m);
    EXPECT_EQ(back.stage, GameStage::pro);
    EXPECT_EQ(back.scoreThreshold(), 9.0);

    KXTrainerSession s = back;
    // Scores are written with one decimal, so the row loses precision: 9.96 is stored as 10.0 and
    // 10.44 as 10.4.
    s.shotScores = {9.96, 10.44};
    s.shotResults = {true, false};
    EXPECT_EQ(s.toMap()["shotScores"], "10.0,10.4");
    EXPECT_EQ(s.toMap()["shotResults"], "true,false");
}

TEST(KXTrainerRecords, StoredListsAndFlagsReadAsWritten) {
    // An unreadable score becomes 0.0 but keeps its place, so later scores still match their
    // shots. The text "[]" is therefore one unreadable score, not an empty list; only an empty
    // column gives no scores. Results ignore case and surrounding spaces, and other words read as
    // false. For isSuccess, 1 is true and 2 is not.
    struct Case {
        const char* key;
        Json value;
        std::vector<double> scores;
        std::vector<bool> results;
        bool success;
    } cases[] = {
        {"shotScores", "[]", {0.0}, {}, false},
        {"shotScores", "9.6, x ,10.2", {9.6, 0.0, 10.2}, {}, false},
        {"shotResults", "true, TRUE ,x", {}, {true, true, false}, false},
        {"isSuccess", 2, {}, {}, false},
        {"isSuccess", 1, {}, {}, true},
    };
    for (const Case& c : cases) {
        Json row = trainerSessionRow();
        row[c.key] = c.value;
        const KXTrainerSession s = KXTrainerSession::fromMap(row);
        EXPECT_EQ(s.shotScores, c.scores) << c.key << " " << c.value;
        EXPECT_EQ(s.shotResults, c.results) << c.key;
        EXPECT_EQ(s.isSuccess, c.success) << c.key;
    }
    // A missing end is not an error, unlike the columns in the next test: it reads as kNow, the
    // session's start.
    Json noEnd = trainerSessionRow();
    noEnd.erase("endTime");
    EXPECT_EQ(KXTrainerSession::fromMap(noEnd).endTime, kNow);
}

TEST(KXTrainerRecords, AMissingOrMistypedScalarFailsTheRead) {
    const char* sessionKeys[] = {"id",        "playerId",   "sessionId", "startTime",
                                 "isSuccess", "totalShots", "duration"};
    for (const char* key : sessionKeys) {
        Json missing = trainerSessionRow();
        missing.erase(key);
        EXPECT_THROW(KXTrainerSession::fromMap(missing), std::invalid_argument) << key;
        Json mistyped = trainerSessionRow();
        // An array is a wrong type for each of these columns, whether it holds text or a number.
        mistyped[key] = Json::array();
        EXPECT_THROW(KXTrainerSession::fromMap(mistyped), std::invalid_argument) << key;
    }
    // The three games share these required columns. A missing key is tried on the trainer and
    // catch-me readers, a null on the spread reader.
    const char* progressKeys[] = {"id",         "playerId",      "lastPlayed",    "createdAt",
                                  "updatedAt",  "currentStreak", "totalSessions", "totalWins",
                                  "totalLosses"};
    for (const char* key : progressKeys) {
        Json missing = progressRow();
        missing.erase(key);
        EXPECT_THROW(KXTrainerProgress::fromMap(missing, kNow), std::invalid_argument) << key;
        EXPECT_THROW(CatchMeProgress::fromMap(missing, kNow), std::invalid_argument) << key;
        Json mistyped = progressRow();
        mistyped[key] = nullptr;
        EXPECT_THROW(KXSpreadProgress::fromMap(mistyped, kNow), std::invalid_argument) << key;
    }
    Json badDate = progressRow();
    badDate["createdAt"] = "yesterday";
    EXPECT_THROW(KXTrainerProgress::fromMap(badDate, kNow), std::invalid_argument);
}

TEST(GameProgressRecords, ANewPlayersRowOfEachGame) {
    const Json trainer = progressRow();
    // The trainer's id carries the "EventType." prefix while its eventType column holds the bare
    // name. The other two games use the bare name in the id and add their own suffix, so ids
    // cannot be built the same way for all three.
    EXPECT_EQ(trainer["id"], "42_EventType.airRifle10m");
    EXPECT_EQ(trainer["eventType"], "airRifle10m");
    EXPECT_EQ(trainer["stageWins"], R"({"beginner":0,"amateur":0,"pro":0,"champion":0})");
    EXPECT_EQ(trainer["stageUnlockDates"], R"({"beginner":")" + kNow.toIso8601String() +
                                               R"(","amateur":null,"pro":null,"champion":null})");
    EXPECT_EQ(trainer["bestStreakDates"],
              R"({"beginner":null,"amateur":null,"pro":null,"champion":null})");
    EXPECT_EQ(KXSpreadProgress::newPlayer(EventType::airRifle10m, "42", kNow).id,
              "42_airRifle10m_spread");
    EXPECT_EQ(CatchMeProgress::newPlayer(EventType::airPistol10m, "42", kNow).id,
              "42_airPistol10m_catchme");
    EXPECT_FALSE(KXSpreadProgress::newPlayer(EventType::airRifle10m, "42", kNow)
                     .isStageUnlocked(GameStage::amateur));
}

// Damaged per-stage columns take the whole map's default; the newer games refuse a column that
// is not text at all.
TEST(GameProgressRecords, DamagedStageColumnsTakeTheWholeMapsDefault) {
    // Differs from kNow, so a beginner date shows whether it came from the stored row or was
    // filled in while reading.
    const DateTime readAt = DateTime::local(2025, 6, 1);
    // One bad value discards its whole column: with beginner 2.5, the valid amateur count of 1 is
    // lost too, and with amateur "soon", the valid beginner date is replaced by readAt. A stage
    // that is merely absent costs nothing else: {"beginner":2} reads as 2, 0, 0, 0, and a lone
    // amateur date is kept while beginner gets readAt.
    struct Case {
        const char* key;
        Json value;
        StageCounts wins;
        std::optional<DateTime> amateurUnlock;
        std::optional<DateTime> beginnerUnlock;
    } cases[] = {
        {"stageWins", R"({"beginner":2})", {2, 0, 0, 0}, {}, kNow},
        {"stageWins", R"({"beginner":"2"})", {0, 0, 0, 0}, {}, kNow},
        {"stageWins", R"({"beginner":2.5,"amateur":1})", {0, 0, 0, 0}, {}, kNow},
        {"stageWins", "not json", {0, 0, 0, 0}, {}, kNow},
        {"stageWins", "{}", {0, 0, 0, 0}, {}, kNow},
        {"stageUnlockDates", "", {0, 0, 0, 0}, {}, readAt},
        {"stageUnlockDates",
         R"({"amateur":"2025-01-02T00:00:00.000"})",
         {0, 0, 0, 0},
         DateTime::local(2025, 1, 2),
         readAt},
        {"stageUnlockDates",
         R"({"beginner":"2025-01-01T00:00:00.000","amateur":"soon"})",
         {0, 0, 0, 0},
         {},
         readAt},
    };
    for (const Case& c : cases) {
        Json row = progressRow();
        row[c.key] = c.value;
        const KXTrainerProgress p = KXTrainerProgress::fromMap(row, readAt);
        EXPECT_EQ(p.stageWins, c.wins) << c.key << " " << c.value;
        EXPECT_EQ(p.stageUnlockedAt[1], c.amateurUnlock) << c.key << " " << c.value;
        EXPECT_EQ(p.stageUnlockedAt[0], c.beginnerUnlock) << c.key << " " << c.value;
    }
    Json bestDates = progressRow();
    // The unreadable pro date also drops the valid beginner date, so no stage keeps one.
    bestDates["bestStreakDates"] = R"({"beginner":"2025-01-01T00:00:00.000","pro":"x"})";
    for (const auto& d : KXTrainerProgress::fromMap(bestDates, readAt).bestStreakAchievedAt)
        EXPECT_FALSE(d.has_value());

    Json notText = progressRow();
    notText["stageWins"] = 3;
    EXPECT_EQ(KXTrainerProgress::fromMap(notText, readAt).stageWins, (StageCounts{0, 0, 0, 0}));
    EXPECT_THROW(CatchMeProgress::fromMap(notText, readAt), std::invalid_argument);

    Json unknown = progressRow();
    // The prefixed form is valid inside the trainer's id but not in this column. Unknown names do
    // not throw: the event falls back to airPistol10m and the stage to beginner.
    unknown["eventType"] = "EventType.airRifle10m";
    unknown["currentStage"] = "legend";
    const CatchMeProgress p = CatchMeProgress::fromMap(unknown, readAt);
    EXPECT_EQ(p.eventType, EventType::airPistol10m);
    EXPECT_EQ(p.currentStage, GameStage::beginner);
}

TEST(GameProgressRecords, EqualityAndTextForms) {
    KXTrainerProgress a = KXTrainerProgress::newPlayer("42", EventType::airRifle10m, kNow);
    KXTrainerProgress b = a;
    // Two records that differ in a total still compare equal, so == cannot be used to detect
    // changed figures.
    b.totalLosses = 3;
    EXPECT_EQ(a, b);
    EXPECT_NE(a.toString().find("winPercentage: 0.0%)"), std::string::npos);
    KXSpreadProgress s = KXSpreadProgress::newPlayer(EventType::airRifle10m, "42", kNow);
    s.totalWins = 3;
    s.totalSessions = 4;
    EXPECT_NE(s.toString().find("winPercentage: 75.0%)"), std::string::npos);
    // 23 of 80 is 28.75 %, which 23.0 / 80 * 100 puts just below the half.
    s.totalWins = 23;
    s.totalSessions = 80;
    EXPECT_NE(s.toString().find("winPercentage: 28.8%)"), std::string::npos);
}

TEST(GameProgressRecords, TheProgressionRule) {
    // stage, streak before, win?, expected stage, streak after
    struct Case {
        // A win adds one to the streak, and reaching the stage's goal moves the player up and sets
        // the streak to 0: beginner needs 1 win, amateur 3 in a row. Champion has no stage above
        // it, so its streak runs on past 10. A loss resets the streak but keeps the stage.
        GameStage current;
        GameStage played;
        long long streak;
        bool win;
        GameStage stage;
        long long after;
    } cases[] = {
        {GameStage::beginner, GameStage::beginner, 0, true, GameStage::amateur, 0},
        {GameStage::amateur, GameStage::amateur, 1, true, GameStage::amateur, 2},
        {GameStage::amateur, GameStage::amateur, 2, true, GameStage::pro, 0},
        {GameStage::pro, GameStage::beginner, 4, true, GameStage::pro,
         5},  // a replayed stage never advances
        {GameStage::champion, GameStage::champion, 9, true, GameStage::champion, 10},
        {GameStage::champion, GameStage::champion, 10, true, GameStage::champion, 11},
        {GameStage::champion, GameStage::champion, 11, false, GameStage::champion, 0},
    };
    for (const Case& c : cases) {
        GameProgress p = KXTrainerProgress::newPlayer("p", EventType::airPistol10m, kNow);
        p.currentStage = c.current;
        p.currentStreak = c.streak;
        const GameProgress q = c.win ? p.afterWin(c.played, kNow, true) : p.afterLoss(kNow, true);
        EXPECT_EQ(q.currentStage, c.stage);
        EXPECT_EQ(q.currentStreak, c.after);
        EXPECT_EQ(q.totalSessions, 1);
    }
}

TEST(CatchMeRecords, DerivedFiguresAndRow) {
    CatchMeSession s =
        CatchMeSession::create(EventType::airPistol10m, "p", "m", GameStage::beginner,
                               {{1, 2}, {3, 4}}, 475, {7, 6}, kNow);
    EXPECT_EQ(s.virtualShotsPlayed(), 0);
    // Only virtual shots already played count towards virtualTotal: after one shot that is 7,
    // while virtualTotalAll adds the whole list, 7 + 6 = 13.
    s.totalShots = 1;
    EXPECT_EQ(s.virtualTotal(), 7);
    EXPECT_EQ(s.virtualTotalAll(), 13);
    // Four shots, two of them the shooter's, leave two virtual ones played. The current total is
    // then 7 + 6 + 9 + 10 = 32, and the 443 points missing to 475 are spread over the 56 shots
    // left.
    s.totalShots = 4;
    s.shooterShots = 2;
    s.shotScores = {9, 10};
    const Json m = s.toMap();
    EXPECT_EQ(m["shotScores"], "9.0,10.0");
    EXPECT_EQ(m["virtualShotCoordinates"], R"([{"x":1.0,"y":2.0},{"x":3.0,"y":4.0}])");
    EXPECT_EQ(m["currentTotal"], 32.0);
    EXPECT_TRUE(m["endTime"].is_null());
    // Pistol scores are cut to whole points, so 579.96 shows as 579. Rifle scores are rounded to
    // one decimal, which gives 580.0.
    EXPECT_EQ(s.formatScore(579.96), "579");
    s.eventType = EventType::airRifle10m;
    EXPECT_EQ(s.formatScore(579.96), "580.0");
    EXPECT_DOUBLE_EQ(s.requiredAverage(), (475.0 - 32.0) / 56.0);
    // A target of 0 gives 0 progress instead of a division by zero.
    s.targetScore = 0;
    EXPECT_EQ(s.progressPercentage(), 0);
}

TEST(CatchMeRules, TargetsByVirtualShotCount) {
    // n is the number of virtual shots; for a pistol beginner, 12 of them give a target ten points
    // below that for 7. avg is the target spread over 60 shots less a margin that varies by event
    // and stage: 475 / 60 - 1 is about 6.92.
    struct Case {
        EventType event;
        GameStage stage;
        int n;
        double target;
        double avg;
    } cases[] = {
        {EventType::airPistol10m, GameStage::beginner, 7, 475, 475.0 / 60 - 1},
        {EventType::airPistol10m, GameStage::beginner, 12, 465, 465.0 / 60 - 1},
        {EventType::airPistol10m, GameStage::pro, 4, 563, 563.0 / 60 - 0.7},
        {EventType::airRifle10m, GameStage::champion, 3, 632, 632.0 / 60 - 0.2},
        {EventType::airRifle10m, GameStage::pro, 4, 611, 611.0 / 60 - 0.3},
        {EventType::rapidFire25m, GameStage::champion, 7, 465, 465.0 / 60 - 1},
    };
    for (const Case& c : cases) {
        const double t = catch_me_rules::proRataTargetScore(c.event, c.stage, c.n);
        EXPECT_EQ(t, c.target) << c.n;
        EXPECT_DOUBLE_EQ(catch_me_rules::virtualShotAvg(c.event, c.stage, t), c.avg);
    }
}

TEST(KXTrainerCertificates, StoredRowsReadBack) {
    // Amateur and champion have no date here. They are written as empty strings, so the four keys
    // stay in the column, and read back as no date.
    const KXTrainerCertificate olympic = KXTrainerCertificate::olympicCompletion(
        "42", EventType::airPistol10m, journeyFrom({kNow, std::nullopt, kNow, std::nullopt}), 9.0,
        std::nullopt, kNow);
    const Json m = olympic.toMap();
    EXPECT_EQ(m["id"], "42_airPistol10m_olympic_" + std::to_string(kNow.millisecondsSinceEpoch()));
    // The streak of 10 and the 600 shots are not passed in: the factory sets them for ten matches
    // of 60 shots. The id has "olympic" where a stage certificate has its stage name.
    EXPECT_EQ(m["currentStreak"], 10);
    EXPECT_EQ(m["totalShots"], 600);
    EXPECT_EQ(m["korvex"], 600);
    EXPECT_EQ(m["sessionDurationSeconds"], 0);
    EXPECT_TRUE(m["playerPhotoPath"].is_null());
    EXPECT_EQ(m["journeyDates"], R"({"beginner":")" + kNow.toIso8601String() +
                                     R"(","amateur":"","pro":")" + kNow.toIso8601String() +
                                     R"(","champion":""})");
    const KXTrainerCertificate back = KXTrainerCertificate::fromMap(m);
    ASSERT_TRUE(back.journeyDates);
    EXPECT_EQ((*back.journeyDates)[0].second, kNow);
    EXPECT_FALSE((*back.journeyDates)[1].second);

    const KXTrainerCertificate stage =
        KXTrainerCertificate::stageCompletion("42", EventType::airPistol10m, GameStage::pro, 60, 60,
                                              std::chrono::seconds(90), 9.0, "/p.png", kNow);
    EXPECT_TRUE(stage.toMap()["journeyDates"].is_null());
    EXPECT_EQ(stage.id, "42_airPistol10m_pro_" + std::to_string(kNow.millisecondsSinceEpoch()));

    // Some damage is tolerated: a whole-number threshold reads as 8.0, an unknown type becomes
    // stageCompletion, and journey text that cannot be parsed gives an empty list. A journey
    // column that is not text, a fractional korvex, an unreadable achievement date or a null id
    // makes the read fail.
    struct Case {
        const char* key;
        Json value;
        bool throws;
    } cases[] = {{"threshold", 8, false},
                 {"certificateType", "kxSpreadStageCompletion", false},
                 {"certificateType", "nope", false},
                 {"journeyDates", "not json", false},
                 {"journeyDates", R"({"amateur":"","pro":"x"})", false},
                 {"journeyDates", 5, true},
                 {"korvex", 1.5, true},
                 {"achievementDate", "x", true},
                 {"id", nullptr, true}};
    for (const Case& c : cases) {
        Json row = m;
        row[c.key] = c.value;
        if (c.throws) {
            EXPECT_THROW(KXTrainerCertificate::fromMap(row), std::invalid_argument) << c.key;
            continue;
        }
        const KXTrainerCertificate r = KXTrainerCertificate::fromMap(row);
        if (std::string(c.key) == "threshold")
            EXPECT_EQ(r.threshold, 8.0);
        if (std::string(c.key) == "certificateType")
            EXPECT_EQ(r.certificateType, c.value == "nope"
                                             ? KXTrainerCertificateType::stageCompletion
                                             : KXTrainerCertificateType::kxSpreadStageCompletion);
        if (std::string(c.key) == "journeyDates" && c.value == "not json")
            EXPECT_TRUE(r.journeyDates && r.journeyDates->empty());
        // Once the text parses, the list has all four stages even though the row names two; the
        // empty, unreadable and absent dates all read as none.
        if (std::string(c.key) == "journeyDates" && c.value != "not json") {
            ASSERT_EQ(r.journeyDates->size(), 4u);
            for (const auto& [s, d] : *r.journeyDates)
                EXPECT_FALSE(d);
        }
    }
}

TEST(KXTrainerCertificates, Texts) {
    // Sets only the three fields that the texts are checked against; the others keep their
    // defaults.
    auto make = [](KXTrainerCertificateType type, GameStage stage, EventType event) {
        KXTrainerCertificate c;
        c.certificateType = type;
        c.stage = stage;
        c.eventType = event;
        return c;
    };
    using T = KXTrainerCertificateType;
    // A completed stage announces the next one, with that stage's wins and limit for the event:
    // after amateur, the spread limit is 4mm for airRifle10m but 30mm for rifleProne50m. The
    // olympic certificate has nothing after it, so next must be absent, not an empty text.
    struct Case {
        KXTrainerCertificate c;
        std::string title;
        std::optional<std::string> next;
    } cases[] = {
        {make(T::catchMeStageCompletion, GameStage::amateur, EventType::airPistol10m),
         "RORID IV: AMATEUR COMPLETED",
         "PRO LEVEL UNLOCKED!\n\nChallenge awaits: Pro level requires 5 consecutive wins with "
         "target score ~560±5"},
        {make(T::kxSpreadStageCompletion, GameStage::amateur, EventType::airRifle10m),
         "ZA ZEVORE: AMATEUR COMPLETED",
         "PRO LEVEL UNLOCKED!\n\nChallenge awaits: Pro level requires 5 consecutive wins with max "
         "spread ≤4mm"},
        {make(T::kxSpreadStageCompletion, GameStage::amateur, EventType::rifleProne50m),
         "ZA ZEVORE: AMATEUR COMPLETED",
         "PRO LEVEL UNLOCKED!\n\nChallenge awaits: Pro level requires 5 consecutive wins with max "
         "spread ≤30mm"},
        {make(T::stageCompletion, GameStage::beginner, EventType::rapidFire25m),
         "BEGINNER LEVEL COMPLETED",
         "AMATEUR LEVEL UNLOCKED!\n\nChallenge awaits: Amateur level requires 3 consecutive "
         "perfect sessions with "
         "threshold ≥6.0"},
        {make(T::catchMeChampionUnlock, GameStage::champion, EventType::airPistol10m),
         "RORID IV: CHAMPION UNLOCKED",
         "OLYMPIC CHALLENGE AVAILABLE: Achieve 10 consecutive Champion recovery wins to earn "
         "OLYMPIC RECOVERY "
         "MASTER status!"},
        {make(T::kxSpreadOlympicCompletion, GameStage::champion, EventType::airPistol10m),
         "ZA ZEVORE: OLYMPIC GROUPER CERTIFIED", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.c.getTitle(), c.title);
        EXPECT_EQ(c.c.getNextStageInfo(), c.next) << c.title;
        EXPECT_FALSE(c.c.getMotivationalMessage().empty());
    }
}

}  // namespace
}  // namespace korvex::test
