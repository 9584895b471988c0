// Athlete-results conversion, automatic backups and restore, and the session CSV.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/scoring/target_scorer.h"
#include "database/pin_hash.h"
#include "files_test_support.h"
#include "players/auto_backup_service.h"
#include "players/csv_export.h"
#include "players/player_data_file.h"
#include "players/player_data_service.h"
#include "players/player_file_names.h"
#include "players/zidaro_import.h"
#include "support/log_capture.h"

namespace korvex {
namespace {

using test::FilesEnv;
using test::testSession;

// A file that cannot be opened reads as empty. A test that compares two reads should therefore
// first check that the earlier one holds something, or two missing files would pass as unchanged.
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// ---- Athlete-results conversion ------------------------------------------------------------

// The distance (mm) at which the event's own scorer gives `decimal`.
double distanceFor(EventType event, double decimal) {
    const auto scorer = TargetScorerFactory::createScorer(event);
    // The scan runs outwards in steps of 0.005, so the smallest matching distance on that grid is
    // returned. The comparison has a tolerance because tenths such as 10.3 have no exact binary
    // form.
    for (double d = 0; d < scorer->getOuterRadius(); d += 0.005) {
        if (std::abs(scoreDistance(*scorer, d).decimalScore - decimal) < 1e-9)
            return d;
    }
    ADD_FAILURE() << "no distance for " << decimal;
    return 0;
}

// The coordinates are in metres, while the converted shots are in millimetres, so callers holding
// millimetres divide by 1000 first.
Json athleteShot(double xm, double ym, const std::string& time = "2024-03-05T09:00:00") {
    return Json{{"x", xm}, {"y", ym}, {"timestamp", time}};
}

// All events go into a single competition, so several sessions in a converted file come from its
// events and not from several competitions.
Json athleteFile(const std::vector<Json>& events) {
    Json competition = {{"date", "2024-03-05"}, {"events", events}};
    return Json{{"athlete", {{"name", "Ada Shooter"}, {"nation", "XYZ"}}},
                {"competitions", Json::array({competition})}};
}

// A null subevent or number of shots leaves its key out of the event altogether, which is how a
// test asks for an event that does not state it. The shots are identical, 1 mm and 2 mm off the
// centre.
Json athleteEvent(const std::string& code, int shots, const Json& subevent = nullptr,
                  const Json& numShots = nullptr) {
    Json list = Json::array();
    for (int i = 0; i < shots; ++i)
        list.push_back(athleteShot(0.001, 0.002));
    Json e = {{"event_code", code}, {"shots", list}};
    if (!subevent.is_null())
        e["subevent"] = subevent;
    if (!numShots.is_null())
        e["num_shots"] = numShots;
    return e;
}

TEST(AthleteResults, CodesGenderAndPrimaryEvent) {
    // A code is accepted bare or with a W or M at its end, and both lead to the same kind of
    // event. Lower case, another last letter and the empty code give no event.
    struct CodeCase {
        const char* code;
        std::optional<EventType> event;
    } codes[] = {{"APW", EventType::airPistol10m},
                 {"AR", EventType::airRifle10m},
                 {"SPW", EventType::sportsPistol25m},
                 {"RFPM", EventType::rapidFire25m},
                 {"STP", EventType::standardPistol25m},
                 {"CFPM", EventType::centreFire25m},
                 {"FPM", EventType::freePistol50m},
                 {"FR", EventType::rifleProne50m},
                 {"R3PW", EventType::rifle3P50m},
                 {"apw", std::nullopt},
                 {"APX", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : codes)
        EXPECT_EQ(ZidaroImportService::eventForCode(c.code), c.event) << c.code;

    // These competitions hold nothing but event codes, so gender and primary event must be found
    // without shots, dates or names.
    auto competitions = [](std::vector<const char*> list) {
        Json events = Json::array();
        for (const char* code : list)
            events.push_back(Json{{"event_code", code}});
        return Json::array({Json{{"events", events}}});
    };
    // The first code ending in W or M sets the gender, even an unknown one such as XYZM, and
    // without such an ending it is male. The primary event is the most frequent known one: R3PW
    // and R3PM count together and beat FR by 2 to 1. The tie of two AP and two AR goes to air
    // pistol, which is also the result when no code is known.
    struct GenderCase {
        std::vector<const char*> codes;
        const char* gender;
        EventType primary;
    } cases[] = {
        {{"AP", "AR", "AR", "AP"}, "male", EventType::airPistol10m},
        {{"APW", "ARM"}, "female", EventType::airPistol10m},
        {{"XYZM", "APW"}, "male", EventType::airPistol10m},
        {{"FR", "R3PW", "R3PM"}, "female", EventType::rifle3P50m},
        {{"QQ"}, "male", EventType::airPistol10m},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZidaroImportService::inferGender(competitions(c.codes)), c.gender);
        EXPECT_EQ(ZidaroImportService::determinePrimaryEventType(competitions(c.codes)), c.primary);
    }
}

TEST(AthleteResults, SeriesSplits) {
    const Json three = Json::array({1, 2, 3});
    // An air rifle final of 24 splits into two fives and then pairs, 10 + 7 x 2. The prone final
    // stays with fives and a rest of 4. Qualification goes by tens, and another subevent by fives
    // unless the file lists its series. Then the length of the list counts and not its values:
    // three entries share 12 shots as 4, 4, 4.
    struct Case {
        int shots;
        const char* subevent;
        EventType event;
        const Json* series;
        std::vector<int> sizes;
    } cases[] = {
        {24, "Final", EventType::airRifle10m, nullptr, {5, 5, 2, 2, 2, 2, 2, 2, 2}},
        {24, "Final", EventType::rifleProne50m, nullptr, {5, 5, 5, 5, 4}},
        {60, "Qualification", EventType::airPistol10m, nullptr, {10, 10, 10, 10, 10, 10}},
        {12, "Relay", EventType::airPistol10m, &three, {4, 4, 4}},
        {7, "Relay", EventType::airPistol10m, nullptr, {5, 2}},
        {0, "Final", EventType::airPistol10m, nullptr, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZidaroImportService::seriesSizes(c.shots, c.subevent, c.event, c.series), c.sizes)
            << c.shots;
}

TEST(AthleteResults, ConversionModesPositionsAndRapidStage) {
    // The converted player's id is the time of the conversion in milliseconds, so the clock is
    // held still for the comparison at the end.
    FakeClock clock(DateTime::local(2024, 6, 1, 12));
    ScopedClock scoped(clock);
    // Shot 31 of the sports pistol at a distance that the precision face scores and the
    // rapid-fire face (which scores only above 5.0) does not score the same.
    const double d = 100.0;
    Json sp = athleteEvent("SPW", 60);
    for (auto& s : sp["shots"])
        s = athleteShot(d / 1000, 0);
    // Five events go in and four sessions come out, as the unknown ZZZ is dropped. The stated
    // number of shots decides the mode: 58 shots with 60 stated still make a match of 60, while 30
    // with 30 stated are practice.
    const Json file =
        athleteFile({athleteEvent("AR", 24, "Final"), athleteEvent("AP", 58, nullptr, 60),
                     athleteEvent("AP", 30, nullptr, 30), sp, athleteEvent("ZZZ", 5)});
    const Json out = ZidaroImportService::convertToKxplayerFormat(file, "1234");
    const Json& sessions = out["sessions"];
    ASSERT_EQ(sessions.size(), 4u);
    EXPECT_EQ(sessions[0]["matchType"], "MatchMode.finals");
    EXPECT_EQ(sessions[0]["series"].size(), 9u);
    EXPECT_EQ(sessions[1]["matchType"], "MatchMode.match60");
    EXPECT_EQ(sessions[2]["matchType"], "MatchMode.practice");
    EXPECT_EQ(sessions[3]["targetType"], "TargetType.custom");
    // The source shot is at 0.001 and 0.002 metres. Scaling gives 1 and 2 millimetres, and the
    // vertical axis turns over, so y comes out as -2.
    const Json& shot = sessions[1]["series"][0]["shots"][0];
    EXPECT_DOUBLE_EQ(shot["x"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(shot["y"].get<double>(), -2.0);
    const auto own =
        scoreDistance(*TargetScorerFactory::createScorer(EventType::sportsPistol25m), d);
    const auto rapid = scoreDistance(RapidFirePistol25mScorer(5.6), d);
    // If both faces gave this distance the same score, the two checks below would pass whichever
    // scorer was used.
    ASSERT_NE(own.decimalScore, rapid.decimalScore);
    // In series of ten, shot 9 of series 2 is the 30th, the last on the precision face, and shot 0
    // of series 3 is the 31st, the first on the rapid-fire face. The index starts again at 0 in
    // each series, so the stage cannot be told from it.
    EXPECT_DOUBLE_EQ(sessions[3]["series"][2]["shots"][9]["decimalScore"].get<double>(),
                     own.decimalScore);
    EXPECT_DOUBLE_EQ(sessions[3]["series"][3]["shots"][0]["decimalScore"].get<double>(),
                     rapid.decimalScore);
    EXPECT_EQ(sessions[3]["series"][3]["shots"][0]["index"], 0);
    EXPECT_EQ(out["player"]["name"], "Ada Shooter");
    EXPECT_EQ(out["player"]["gender"], "female");
    EXPECT_EQ(out["player"]["totalSessions"], 4);
    EXPECT_EQ(out["player"]["id"], std::to_string(clock.now().millisecondsSinceEpoch()));
}

TEST(AthleteResults, TotalsAddWholeTenths) {
    // In tenths these are 103, 105, 87, 98, 83, 108, 90 and three times 80, together 914, hence
    // 91.4. Adding them as doubles could leave a tiny remainder.
    const std::vector<double> decimals{10.3, 10.5, 8.7, 9.8, 8.3, 10.8, 9.0, 8.0, 8.0, 8.0};
    Json e = {{"event_code", "AP"}, {"shots", Json::array()}};
    for (double v : decimals)
        e["shots"].push_back(athleteShot(distanceFor(EventType::airPistol10m, v) / 1000, 0));
    const Json out = ZidaroImportService::convertToKxplayerFormat(athleteFile({e}), "1234");
    // The written text is compared, not the number, because a comparison with a tolerance would
    // hide a stray digit far behind the decimal point.
    EXPECT_EQ(json::dump(out["sessions"][0]["series"][0]["decimalTotalScore"]), "91.4");
    EXPECT_EQ(json::dump(out["sessions"][0]["totalDecimalScore"]), "91.4");
    EXPECT_EQ(json::dump(out["playerEvents"][0]["bestScore"]), "91.4");
}

// The fuzzer's file (kept in its seed corpus as year_beyond_range): a shot stamped in a year too
// far out for a time overflowed while being read; it reads as a shot without a time.
TEST(AthleteResults, AShotTimeBeyondTheRangeOfDatesReadsAsNone) {
    // Two conversions are compared below. With the clock standing still, a time taken from the
    // present would be the same in both.
    FakeClock clock(DateTime::local(2024, 6, 1, 12));
    ScopedClock scoped(clock);
    // Without a timestamp the key is left out of the shot, so the result for such a shot serves as
    // the yardstick for the one that is out of range.
    auto file = [](std::optional<const char*> timestamp) {
        Json shot = {{"x", 0.001}, {"y", 0.002}};
        if (timestamp)
            shot["timestamp"] = *timestamp;
        return Json{{"athlete", {{"name", "Ada Shooter"}, {"nation", "XYZ"}}},
                    {"competitions",
                     Json::array({{{"dtae", "7776-3z0-05"},
                                   {"events", Json::array({{{"event_code", "APW"},
                                                            {"shots", Json::array({shot})}}})}}})}};
    };
    auto shotTime = [&](std::optional<const char*> timestamp) {
        return ZidaroImportService::convertToKxplayerFormat(file(timestamp), "1234")
            ["sessions"][0]["series"][0]["shots"][0]["timestamp"];
    };
    EXPECT_EQ(shotTime("404800-03-05T09:00:00"), shotTime(std::nullopt));
    // A time within the range is kept and only gains its milliseconds, so the reader does not
    // simply discard every time.
    EXPECT_EQ(shotTime("2024-03-05T09:00:00"), "2024-03-05T09:00:00.000");
}

TEST(AthleteResults, BrokenStructureIsAParseFailureAndGoodFilesImportWithTheImportPin) {
    FilesEnv env;
    // A single iteration keeps the hashing quick. The import PIN is set with the same count.
    env.helper().setPinHashIterations(1);
    // The settings object is a temporary that is gone after this statement, so the PIN must be
    // held in the store behind it for the later import to find it.
    ASSERT_TRUE(setImportPin(*std::make_unique<SettingsService>(env.settings()), "4321", 1));
    PlayerDataService files(env.helper(), env.settingsFn());
    const QString bad = env.root() + "/bad.json";
    {
        // The block closes the file at its end, so its content is complete on disk before the
        // import reads it.
        QFile f(bad);
        f.open(QIODevice::WriteOnly);
        // This is well-formed JSON with a number where the event code should be text. The import
        // has to turn that into its message for a broken file and let no exception out.
        f.write(
            R"({"athlete":{"name":"X"},"competitions":[{"events":[{"event_code":5,"shots":[{"x":0,"y":0}]}]}]})");
    }
    EXPECT_EQ(files.importPlayerWithDuplicateHandling(bad),
              "Error parsing file. The file format is invalid or corrupted.");
    const QString good = env.root() + "/good.json";
    {
        QFile f(good);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(json::dump(athleteFile({athleteEvent("ARW", 10)}))));
    }
    EXPECT_EQ(files.importPlayerWithDuplicateHandling(good),
              "Player Ada Shooter imported successfully.");
    const auto players = env.helper().getAllPlayers();
    ASSERT_EQ(players.size(), 1u);
    // The source file carries no PIN, so the one set for imports at the start of the test must
    // open the new player.
    EXPECT_TRUE(env.helper().verifyPlayerPin(players[0].id, "4321"));
    EXPECT_EQ(env.helper().getAllPlayerSessions(players[0].id).size(), 1u);
}

// ---- Automatic backups ---------------------------------------------------------------------

struct BackupEnv : FilesEnv {
    FakeClock clock{DateTime::local(2024, 6, 1, 12)};
    // Members are built in the order of their declaration, so the clock exists before it is put in
    // force here, and both are ready before the backup service below is built.
    ScopedClock scoped{clock};
    AutoBackupService backups{helper(), settingsFn()};
    test::LogCapture log;

    // The trigger only starts the work, so the event loop has to run until the service is idle.
    // When a backup is not due, the service is idle already and the wait ends at once.
    void runBackup(const std::vector<Player>& players) {
        backups.triggerBackupIfNeeded(players);
        test::waitUntil([&] { return !backups.isRunning(); });
    }
    // The list is sorted by name, so tests can compare it with a fixed list. It also holds photos
    // saved beside the backups, which count in the totals.
    QStringList backupFiles() const {
        return QDir(backupFolder()).entryList(QDir::Files, QDir::Name);
    }
};

TEST(AutoBackup, RunsOnlyWhenTheLastIsThirtyMinutesOldOrInTheFuture) {
    // The limit of 30 minutes is inclusive: 29 is too early and 30 runs. A last time in the
    // future, as after the clock was set back, also runs, since waiting for the clock to catch up
    // could block backups for long.
    struct Case {
        std::optional<int> lastMinutesAgo;
        bool runs;
    } cases[] = {{std::nullopt, true}, {29, false}, {30, true}, {-60, true}};
    for (const auto& c : cases) {
        // Each case gets its own environment, because a file or a time stored by one case would
        // decide the result of the next.
        BackupEnv env;
        const Player p = env.store(test::completePlayer("42", "Ann-Marie O'Neil"));
        if (c.lastMinutesAgo)
            env.settings().setLastAutoBackupTime(
                env.clock.now().subtract(std::chrono::minutes(*c.lastMinutesAgo)));
        env.runBackup({p});
        // The hyphen and the apostrophe become underscores, the space stays, and the id follows
        // the name.
        EXPECT_EQ(env.backupFiles().contains("Ann_Marie O_Neil_42.kxplayer"), c.runs);
        if (c.runs) {
            EXPECT_EQ(env.settings().getLastAutoBackupTime()->millisecondsSinceEpoch(),
                      env.clock.now().millisecondsSinceEpoch());
            EXPECT_NE(env.log.read().find("Auto-backup completed for 1 player(s)"),
                      std::string::npos);
        }
    }
    // With no players there is nothing to write, and the time stays unset, so a later call that
    // does have players is not held back for half an hour.
    BackupEnv empty;
    empty.runBackup({});
    EXPECT_FALSE(empty.settings().getLastAutoBackupTime());
}

TEST(AutoBackup, WithoutAHomeNothingIsWrittenAndTheTimeStaysUnset) {
    BackupEnv env;
    const Player p = env.store(test::completePlayer("1", "A"));
    // Neither a home nor a profile folder is given, so there is no place for backups. As the time
    // stays unset, the next trigger can try again at once.
    setUserFolderEnvOverride(UserFolderEnv{});
    env.runBackup({p});
    EXPECT_FALSE(env.settings().getLastAutoBackupTime());
    EXPECT_NE(env.log.read().find("Auto-backup failed: no backup folder"), std::string::npos);
    EXPECT_EQ(env.log.read().find("Auto-backup completed"), std::string::npos);
}

TEST(AutoBackup, AFailedReadKeepsTheOldFileAndIsNotCountedAsWritten) {
    BackupEnv env;
    const Player good = env.store(test::completePlayer("1", "Good"));
    const Player bad = env.store(test::completePlayer("2", "Bad"));
    ASSERT_NO_THROW(env.helper().saveSessionOnce(testSession("s2", "2")));
    // The first run writes both files and gives the bad player an intact backup, which the second
    // run must leave as it is.
    env.runBackup({good, bad});
    const QString badFile = env.backupFolder() + "/Bad_2.kxplayer";
    const QByteArray before = readAll(badFile);
    ASSERT_FALSE(before.isEmpty());
    // The start time is spoilt directly in the database, behind the helper, so the player still
    // reads well and only the reading of the session fails.
    sql::execute(env.db(), "UPDATE sessions SET startTime = 'broken' WHERE id = 's2'");
    env.clock.advance(std::chrono::minutes(31));
    env.runBackup({good, bad});
    EXPECT_EQ(readAll(badFile), before);
    const std::string log = env.log.read();
    EXPECT_NE(log.find("Failed to back up player Bad: "), std::string::npos);
    // The first run reported two players, so a line with 1 can only come from the second, in which
    // Good was written and Bad was not.
    EXPECT_NE(log.find("Auto-backup completed for 1 player(s)"), std::string::npos);
}

TEST(AutoBackup, OneBackupAtATimeAndTheWindowKeepsRunning) {
    BackupEnv env;
    std::vector<Player> players;
    for (int i = 0; i < 3; ++i)
        players.push_back(
            env.store(test::completePlayer(std::to_string(i), "P" + std::to_string(i))));
    env.backups.triggerBackupIfNeeded(players);
    EXPECT_TRUE(env.backups.isRunning());
    EXPECT_TRUE(env.backupFiles().isEmpty());    // nothing happens inside the trigger itself
    env.backups.triggerBackupIfNeeded(players);  // dropped
    int finished = 0;
    // The signal is connected after both triggers and still catches the end, because the work
    // waits for the event loop that the next line runs.
    QObject::connect(&env.backups, &AutoBackupService::backupFinished,
                     [&](int n) { finished = n; });
    test::waitUntil([&] { return !env.backups.isRunning(); });
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(env.backupFiles().size(), 3);
}

TEST(AutoBackup, RenamedPlayerIsRestoredOnceFromItsLatestFile) {
    BackupEnv env;
    Player p = test::completePlayer("7", "Old Name");
    const QString photo = env.docs() + "/me.jpg";
    {
        QFile f(photo);
        f.open(QIODevice::WriteOnly);
        f.write("PHOTO");
    }
    p.photoPath = photo.toStdString();
    p = env.store(p);
    ASSERT_NO_THROW(env.helper().saveSessionOnce(testSession("s7", "7")));
    env.runBackup({p});
    // The name is changed directly in the database. File names are built from the name, so the
    // next backup goes to a new file and the old one remains: two files for player 7.
    sql::execute(env.db(), "UPDATE players SET name = 'New Name' WHERE id = '7'");
    env.clock.advance(std::chrono::minutes(45));
    // The player is read again because p still carries the old name.
    env.runBackup({*env.helper().getPlayerById("7")});
    {
        QFile f(env.backupFolder() + "/Broken_9.KXPLAYER");
        f.open(QIODevice::WriteOnly);
        f.write("not json");
    }
    QDir().mkpath(env.backupFolder() + "/sub");
    QFile::copy(env.backupFolder() + "/New Name_7.kxplayer",
                env.backupFolder() + "/sub/Other_8.kxplayer");
    QFile::remove(env.exportFolder() +
                  "/player_7_photo.jpg");  // the photo beside the backup is used

    const auto files = env.backups.findBackupFiles();
    EXPECT_EQ(files.size(), 3u);  // capital extension found, subfolder not
    // The two files of player 7 count as one and the broken file stands for another player, which
    // makes 2. Whether a file can be read does not matter at this stage.
    const auto latest = env.backups.latestFilePerPlayer(files);
    ASSERT_EQ(latest.size(), 2u);

    FilesEnv fresh;
    // The second environment has an empty database. The override is set after it is built and
    // names the first home, where the backups and the photo are.
    setUserFolderEnvOverride(UserFolderEnv{env.home(), std::nullopt});
    AutoBackupService restorer(fresh.helper(), fresh.settingsFn());
    // All three files are handed over, not the list of the latest, so the restore has to do its
    // own choosing. It counts player 7 once, under the new name, and the broken file is logged and
    // left out.
    EXPECT_EQ(restorer.restoreFromBackupFiles(files), 1);
    const auto restored = fresh.helper().getPlayerById("7");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->name, "New Name");
    EXPECT_EQ(fresh.helper().getAllPlayerSessions("7").size(), 1u);
    ASSERT_TRUE(restored->photoPath);
    EXPECT_EQ(readAll(QString::fromStdString(*restored->photoPath)), "PHOTO");
    EXPECT_NE(env.log.read().find("Failed to restore from " +
                                  (env.backupFolder() + "/Broken_9.KXPLAYER").toStdString()),
              std::string::npos);
}

// The fuzz input that found it: a backup whose player is named "Terror Squad". The restore
// took any result mentioning "error" for a failure, so it stored the player, logged a failed
// restore and did not count it.
TEST(AutoBackup, APlayerWhoseNameHoldsErrorIsRestoredAndCounted) {
    BackupEnv env;
    const Player p = env.store(test::completePlayer("7", "Terror Squad"));
    env.runBackup({p});
    const auto files = env.backups.findBackupFiles();
    ASSERT_EQ(files.size(), 1u);

    FilesEnv fresh;
    setUserFolderEnvOverride(UserFolderEnv{env.home(), std::nullopt});
    AutoBackupService restorer(fresh.helper(), fresh.settingsFn());
    EXPECT_EQ(restorer.restoreFromBackupFiles(files), 1);
    ASSERT_TRUE(fresh.helper().getPlayerById("7"));
    EXPECT_EQ(env.log.read().find("Failed to restore"), std::string::npos);
}

TEST(AutoBackup, DeleteAndMergeRemoveThePlayersBackups) {
    BackupEnv env;
    Player a = test::completePlayer("1", "Ann");
    const QString photo = env.docs() + "/a.jpg";
    {
        QFile f(photo);
        f.open(QIODevice::WriteOnly);
        f.write("A");
    }
    a.photoPath = photo.toStdString();
    a = env.store(a);
    const Player b = env.store(test::completePlayer("2", "Bea"));
    const Player c =
        env.store(test::completePlayer("21", "Cy_1"));  // its file name also ends in "_1"
    env.runBackup({a, b, c});
    sql::execute(env.db(), "UPDATE players SET name = 'Ann Two' WHERE id = '1'");
    env.clock.advance(std::chrono::minutes(31));
    // Only Ann is backed up again, after a change of name, so she has two backup files and a photo
    // while the other two players keep one file each.
    env.runBackup({*env.helper().getPlayerById("1")});
    ASSERT_EQ(env.backupFiles().size(), 5);  // two of Ann, Bea, Cy and Ann's photo

    // Files are matched by the id at the end of the name, not by any part of it: Cy_1_21 contains
    // "_1" but belongs to player 21 and must stay.
    EXPECT_EQ(AutoBackupService::removePlayerFiles("1"), 3);
    EXPECT_EQ(env.backupFiles(), QStringList({"Bea_2.kxplayer", "Cy_1_21.kxplayer"}));
    // The merge leaves the backup files alone, so Bea's is still there for the next call to count.
    // That call must also pass over Cy_1_21, whose id merely begins with 2.
    env.helper().mergeProfiles("21", "2");
    EXPECT_EQ(AutoBackupService::removePlayerFiles("2"), 1);
    EXPECT_EQ(env.backupFiles(), QStringList({"Cy_1_21.kxplayer"}));
}

// ---- Session CSV ---------------------------------------------------------------------------

TEST(SessionCsv, ClockPositions) {
    // Y grows downwards, so a negative y is 12 o'clock. An hour covers 30 degrees and a half goes
    // up: (1, -1) lies at 45 degrees, 1.5 hours, and gives 2. The centre has no direction and
    // gives 3, like a point straight to the right.
    struct Case {
        double x, y;
        int clock;
    } cases[] = {{0, -5, 12}, {5, 0, 3},  {0, 5, 6}, {-5, 0, 9},
                 {0, 0, 3},   {1, -1, 2}, {1, 1, 5}, {-1, -1, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(CsvExport::clockPosition(c.x, c.y), c.clock) << c.x << "," << c.y;
}

TEST(SessionCsv, DurationsAndTimestamps) {
    using namespace std::chrono;
    // Minutes do not turn into hours, so 5400 seconds are 90:00. Fractions are cut and not
    // rounded, 62.9 seconds giving 1:02, and a negative duration loses its sign.
    struct Case {
        Duration d;
        const char* text;
    } cases[] = {{seconds(900), "15:00"},
                 {seconds(5400), "90:00"},
                 {milliseconds(62900), "1:02"},
                 {seconds(-30), "0:30"},
                 {milliseconds(75 * 60000 + 3600), "75:03"},
                 {Duration{}, "0:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(CsvExport::formatDuration(c.d), c.text);
    EXPECT_EQ(CsvExport::formatTimestamp(DateTime::local(2024, 3, 5, 9, 7, 2)),
              "2024-03-05 09:07:02");
}

TEST(SessionCsv, TextFieldsAreQuotedAndGuardedNumbersUntouched) {
    // A spreadsheet can take a text starting with =, +, -, @, a tab or a carriage return for a
    // formula, so an apostrophe goes in front. Quoting comes after that and is used for commas,
    // quotes and line breaks, which puts the apostrophe inside the quotes: "=a,b" becomes "'=a,b"
    // in quotes.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"Anna Lee", "Anna Lee"},
                 {"Lee, Anna", "\"Lee, Anna\""},
                 {"say \"hi\"", "\"say \"\"hi\"\"\""},
                 {"a\nb", "\"a\nb\""},
                 {"=HYPERLINK(1)", "'=HYPERLINK(1)"},
                 {"+1", "'+1"},
                 {"-2", "'-2"},
                 {"@SUM", "'@SUM"},
                 {"\tx", "'\tx"},
                 {"\rx", "\"'\rx\""},
                 {"=a,b", "\"'=a,b\""}};
    for (const auto& c : cases)
        EXPECT_EQ(CsvExport::textField(c.in), c.out) << c.in;

    CsvSessionInfo info;
    info.startTime = DateTime::local(2024, 3, 5, 9, 0, 0);
    info.matchType = "Match 60";
    info.playerName = "=cmd|' /C calc'!A0";
    info.playerCategory = "Men, Senior";
    info.prepDuration = std::chrono::seconds(900);
    info.requiredShots = 60;
    Series empty{.id = "e", .index = 1};
    Series third{.id = "t", .index = 2};
    // The first shot's x is negative and must reach the file as -3.25, without the apostrophe that
    // a text starting with a minus gets. The shot after it has an earlier time, and the rows keep
    // the order of the list.
    third.shots.push_back(Shot{.x = -3.25,
                               .y = 9,
                               .score = 9,
                               .decimalScore = 9.0,
                               .timestamp = DateTime::local(2024, 3, 5, 10, 15, 3, 600)});
    third.shots.push_back(Shot{.x = 1e-7,
                               .y = 0,
                               .score = 10,
                               .decimalScore = 10.4,
                               .timestamp = DateTime::local(2024, 3, 5, 9, 0, 1)});
    Series first{.id = "f", .index = 0};
    // A sighting shot gives no row. The first series has nothing else and the second is empty, yet
    // the rows of the last are numbered 3, from its index 2 plus one.
    first.sightingShots.push_back(third.shots[0]);
    info.series = {first, empty, third};
    // The first shot is at 10:15:03.6 and the start at 09:00:00, so the time from the start is
    // 75:03 with the fraction cut. Its point lies about 200 degrees round from 12 o'clock, 6.7
    // hours, hence clock position 7.
    EXPECT_EQ(
        CsvExport::generateCsvContent(info),
        "Match Information\n"
        "Date,2024-03-05 09:00:00\n"
        "Match Type,Match 60\n"
        "Player Name,'=cmd|' /C calc'!A0\n"
        "Player Category,\"Men, Senior\"\n"
        "Match Duration,0:00\n"
        "Required Shots,60\n"
        "Prep Time Included,false\n"
        "Sighting Time Included,false\n"
        "Prep Time,15:00\n"
        "Sighting Time,0:00\n"
        "\n"
        "Series,Shot Number,Score,Decimal Score,X,Y,Clock Position,Timestamp,Time from Start\n"
        "3,1,9,9.0,-3.25,9.0,7,2024-03-05 10:15:03,75:03\n"
        "3,2,10,10.4,1e-7,0.0,3,2024-03-05 09:00:01,0:01\n");
}

TEST(SessionCsv, FileNamesAndTheWrittenBytes) {
    const DateTime date = DateTime::local(2024, 3, 5);
    // The date is day, month and year without padding, so 5 March 2024 is 532024. Spaces and
    // characters that file names cannot hold become underscores. An empty event drops its part
    // together with the hyphen, while a missing name is replaced by "Player".
    struct Case {
        std::optional<std::string> name;
        std::string event;
        std::string type;
        QString file;
    } cases[] = {{"Anna Lee", "AP 10mW", "Match 60", "Anna_Lee-AP_10mW-Match_60-532024.csv"},
                 {"Anna Lee", "", "Match 60", "Anna_Lee-Match_60-532024.csv"},
                 {std::nullopt, "AP 10mW", "Match 60", "Player-AP_10mW-Match_60-532024.csv"},
                 {"A/B:C*D?", "", "x<y>", "A_B_C_D_-x_y_-532024.csv"}};
    for (const auto& c : cases)
        EXPECT_EQ(CsvExport::suggestedFileName(date, c.type, c.event, c.name), c.file);

    FilesEnv env;
    std::optional<QString> path;
    QString error;
    // An empty answer stands for a cancelled dialog. The callback still runs, with no path and a
    // message, so the caller always hears how this export ended.
    env.dialogs().saveAnswer.reset();
    CsvExport::saveCsvToFile(nullptr, "x", date, "Match 60", "", std::string("Anna Lee"),
                             [&](auto p, QString e) { path = p, error = e; });
    EXPECT_FALSE(path);
    EXPECT_EQ(error, "Export cancelled");
    EXPECT_EQ(env.dialogs().requests.back().title, "Export CSV");
    EXPECT_EQ(env.dialogs().requests.back().filterExtensions, QStringList{"csv"});

    env.dialogs().saveAnswer = env.root() + "/s.csv";
    CsvExport::saveCsvToFile(nullptr, "Player Name,Jos\xC3\xA9\n", date, "Match 60", "",
                             std::nullopt, [&](auto p, QString e) { path = p, error = e; });
    ASSERT_TRUE(path);
    // The three bytes in front are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding and show the accented name correctly. The text after it is written
    // unchanged.
    EXPECT_EQ(readAll(*path), QByteArray("\xEF\xBB\xBFPlayer Name,Jos\xC3\xA9\n"));
}

}  // namespace
}  // namespace korvex
