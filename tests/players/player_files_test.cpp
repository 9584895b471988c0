// Player data files: names, the file's form, export flows, the import and its hostile files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include "core/jobs/background_job.h"
#include "database/pin_hash.h"
#include "files_test_support.h"
#include "players/batch_export_flow.h"
#include "players/player_data_file.h"
#include "players/player_data_service.h"
#include "players/player_file_names.h"
#include "support/background_jobs.h"

namespace korvex {
namespace {

using test::FilesEnv;
using test::testSession;

// Checks how a player's data leaves the database as a .kxplayer file and comes back, from file
// names and the JSON form to the stored rows, photos and PIN hashes. Tests that touch storage
// build a FilesEnv, which supplies a database, folders and prepared dialog answers, and pass its
// helper and settings to a PlayerDataService. Exports through exportPlayer and
// exportMultiplePlayers run as background jobs, so the test waits for the jobs before it reads
// what the callback stored, while the import calls have their result on return. Many expectations
// are exact texts or key orders, so rewording a message or moving a JSON key fails here.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

// Whether a comma is needed is decided by out still being empty, so the keys {"a", "b"} give "a,b"
// and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& k : keys)
        out += (out.empty() ? "" : ",") + k;
    return out;
}

// A file that cannot be opened reads as empty bytes, so comparing the result with expected content
// fails the test without a separate existence check.
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Missing parent folders are created first, because opening a file for writing does not create
// them. The failed assertion leaves only this helper, not the calling test. The bytes are flushed
// when f goes out of scope, so the file can be read as soon as the call returns.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// ---- Names ---------------------------------------------------------------------------------

TEST(PlayerFileNames, FileNameFormKeepsOnlyLettersDigitsUnderscoreAndBlank) {
    // A run of characters outside the kept set becomes a single underscore: the leading "../../"
    // of the path turns into one "_", and so do the two Japanese characters. Tab and newline are
    // replaced too, as only the plain blank is kept. A blank at the end is dropped, and an empty
    // name still gives "_", so the form is never empty.
    struct Case {
        std::string in;
        QString out;
    } cases[] = {
        {"José O'Neil", "Jos_ O_Neil"},
        {"Ann-Marie O'Neil", "Ann_Marie O_Neil"},
        {"a\tb\nc", "a_b_c"},
        {"../../etc/passwd", "_etc_passwd"},
        {"1700000000000_import_1", "1700000000000_import_1"},
        {"名前", "_"},
        {"", "_"},
        {"trailing ", "trailing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player_files::fileNameForm(c.in), c.out) << c.in;
    // All 500 characters are allowed ones, so only the length cap can shorten this name, and the
    // result must have exactly the maximum length.
    const QString longName = player_files::fileNameForm(std::string(500, 'x'));
    EXPECT_EQ(longName.size(), player_files::kMaxNameChars);
}

TEST(PlayerFileNames, ExportAndBackupNames) {
    // The export name is built as name, event display and id joined by underscores, while the
    // backup name leaves the event out.
    Player p{.id = "42",
             .name = "José O'Neil",
             .age = 19,
             .isAirPistol = true,
             .pin = "1234",
             .eventType = EventType::airPistol10m};
    // The event display text is part of the file name checked next, so the test stops here if that
    // text changes instead of blaming the file name code.
    ASSERT_EQ(p.eventDisplay(), "AP 10mMJ");
    EXPECT_EQ(player_files::exportFileName(p), "Jos_ O_Neil_AP 10mMJ_42.kxplayer");
    p.name = "Ann-Marie O'Neil";
    EXPECT_EQ(player_files::backupFileName(p), "Ann_Marie O_Neil_42.kxplayer");
    // The id goes through the same replacement as a name: "../x" becomes "_x", and between
    // "player_" and "_photo.jpg" that gives the double underscore. No path separator survives.
    EXPECT_EQ(player_files::photoCopyName("../x"), "player__x_photo.jpg");
    // The cap applies to the name part, so even 300 letters leave room for the event, the id and
    // the extension below 200 characters.
    p.name = std::string(300, 'N');
    EXPECT_LT(player_files::exportFileName(p).size(), 200);
}

// ---- The file's form -----------------------------------------------------------------------

TEST(PlayerFileForm, KeyOrdersAndValueForms) {
    FilesEnv env;
    // The export date is taken from the clock, so a fixed time is needed for the exact exportDate
    // text at the end of this test.
    FakeClock clock(DateTime::local(2024, 6, 1, 12, 0, 0));
    ScopedClock scoped(clock);
    env.store(test::completePlayer("p1", "Ana"));
    // Five shots of score 9 in a finals match: this is where the 45.0 total and the complete
    // series expected below come from.
    Session finals = testSession("s1", "p1", 1, 5, 1, MatchMode::finals);
    ASSERT_NO_THROW(env.helper().saveSessionOnce(finals));
    PlayerDataService files(env.helper(), env.settingsFn());
    const Json data = files.createPlayerExportData(*env.helper().getPlayerById("p1"));

    // Keys are compared as one string in the order the object holds them, so a missing, an added
    // or a moved key each fails the test.
    EXPECT_EQ(joined(keysOf(data)), "exportVersion,exportDate,player,playerEvents,sessions");
    EXPECT_EQ(
        joined(keysOf(data["player"])),
        "id,name,age,isAirPistol,eventType,gender,photoPath,lastActive,createdAt,updatedAt,"
        "totalSessions,"
        "bestScore,averageScore,totalTrainingTime,pin,trainingPreferences,announcementPreferences,"
        "hardwarePreferences,dob,mobile,email,club,coachName,state,country,profileVersion,"
        "isRightHanded,"
        "undo_system_enabled,undo_system_enabled_date,undo_system_reason");
    // The average is called avgScore in an event but averageScore in the player, and the two names
    // must not be unified without breaking existing files.
    EXPECT_EQ(joined(keysOf(data["playerEvents"][0])),
              "eventType,isPrimary,bestScore,avgScore,totalSessions,lastUsedAt");
    const Json& s = data["sessions"][0];
    EXPECT_EQ(joined(keysOf(s)),
              "id,playerId,matchType,targetType,status,totalScore,totalDecimalScore,startTime,"
              "lastUpdated,duration,"
              "includedPrepTime,includedSightingTime,currentPhase,remainingTime,shotsRemaining,"
              "isPaused,series");
    EXPECT_EQ(joined(keysOf(s["series"][0])),
              "id,sessionId,index,totalScore,decimalTotalScore,isComplete,startTime,endTime,shots,"
              "sightingShots");
    // Comparing the dumped text pins the number forms as well as the values: score is the integer
    // 9, decimalScore is the real 9.0, and the timestamp has milliseconds but no zone.
    EXPECT_EQ(
        json::dump(s["series"][0]["shots"][0]),
        R"({"x":0.5,"y":-1.25,"score":9,"decimalScore":9.0,"timestamp":"2024-05-01T10:01:00.125",)"
        R"("isInnerTen":false,"type":"ShotType.match","index":0})");
    EXPECT_EQ(json::dump(s["series"][0]["sightingShots"][0]["type"]), R"("ShotType.sighting")");
    // A final's 5-shot series is complete; whole totals are reals; the PIN travels hashed.
    EXPECT_TRUE(s["series"][0]["isComplete"].get<bool>());
    // The text is compared because a numeric comparison would accept 45 as well as 45.0.
    EXPECT_EQ(json::dump(s["totalScore"]), "45.0");
    // Enum values are written with their type name in front, as with ShotType.match in the shots,
    // and not as a bare "finals" or a number.
    EXPECT_EQ(s["matchType"], "MatchMode.finals");
    EXPECT_TRUE(pin::isHash(data["player"]["pin"].get<std::string>()));
    EXPECT_EQ(data["exportDate"], "2024-06-01T12:00:00.000");
}

TEST(PlayerFileForm, AFailingReadFailsTheExportInsteadOfWritingAnEmptyHistory) {
    FilesEnv env;
    env.store(test::completePlayer("p1", "Ana"));
    ASSERT_NO_THROW(env.helper().saveSessionOnce(testSession("s1", "p1")));
    // The helper would not store such a time, so plain SQL puts it there. Reading the session back
    // then fails, and the export has to pass that failure on.
    sql::execute(env.db(), "UPDATE sessions SET startTime = 'not a time' WHERE id = 's1'");
    PlayerDataService files(env.helper(), env.settingsFn());
    const QString path = env.root() + "/out.kxplayer";
    // An earlier export already stands at the target path. It must survive the failed one, so
    // nothing may be truncated before all the data has been read.
    writeAll(path, "old");
    const QString result = files.writePlayerFile(*env.helper().getPlayerById("p1"), path);
    EXPECT_TRUE(result.startsWith("Error: ")) << result.toStdString();
    EXPECT_EQ(readAll(path), "old");
}

// ---- Round trip ----------------------------------------------------------------------------

TEST(PlayerFileRoundTrip, ExportThenImportIntoANewDatabaseGivesTheSameHistoryAndPin) {
    FilesEnv source;
    source.store(
        test::completePlayer("p1", "Ana", {EventType::airPistol10m, EventType::airRifle10m}));
    // The totals are set directly in the table, so the values expected after the import do not
    // depend on how saving a session updates them. The import has to carry them over from the
    // file.
    sql::execute(source.db(),
                 "UPDATE players SET totalSessions = 2, bestScore = 97.5, averageScore = 95.25 "
                 "WHERE id = 'p1'");
    for (const char* id : {"s1", "s2"})
        ASSERT_NO_THROW(source.helper().saveSessionOnce(testSession(id, "p1")));
    source.dialogs().saveAnswer = source.root() + "/Ana.kxplayer";
    PlayerDataService files(source.helper(), source.settingsFn());
    QString written;
    files.exportPlayer(nullptr, *source.helper().getPlayerById("p1"),
                       [&](QString r) { written = r; });
    // The callback fills written only when the job has finished; before this wait the string is
    // still empty.
    ASSERT_TRUE(test::waitForBackgroundJobs());
    ASSERT_EQ(written, source.root() + "/Ana.kxplayer");
    EXPECT_EQ(source.dialogs().requests.back().title, "Export Player Data");
    EXPECT_EQ(source.dialogs().requests.back().suggestedName.toStdString(),
              player_files::exportFileName(*source.helper().getPlayerById("p1")).toStdString());

    // The second environment has its own database without p1, so the import creates the player and
    // nothing from the source can make the checks below pass by accident.
    FilesEnv target;
    PlayerDataService importer(target.helper(), target.settingsFn());
    EXPECT_EQ(importer.importPlayerWithDuplicateHandling(written),
              "Player Ana imported successfully.");
    // The two sessions start at the same moment: which of them lists first is not part of the
    // history, so both lists are compared in the order of their ids.
    auto byId = [](std::vector<Session> sessions) {
        // Ids are unique within a player's sessions, so sorting by them gives one definite order
        // on both sides.
        std::sort(sessions.begin(), sessions.end(), [](const Session& a, const Session& b) { return a.id < b.id; });
        return sessions;
    };
    const auto before = byId(source.helper().getAllPlayerSessions("p1"));
    const auto after = byId(target.helper().getAllPlayerSessions("p1"));
    // Equal sizes are asserted before the loop, because it indexes both lists with the bounds of
    // the first.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Both sessions are turned back into their file form and compared as text, which covers
        // every field the file carries, including series and shots, without naming each one.
        EXPECT_EQ(json::dump(player_file::sessionToMap(after[i])),
                  json::dump(player_file::sessionToMap(before[i])));
    }
    // The file holds only the hash of the PIN, so the hash alone must be enough to check the
    // digits in another database. The wrong PIN on the next line shows that the check does not
    // simply accept everything.
    EXPECT_TRUE(target.helper().verifyPlayerPin("p1", "1234"));
    EXPECT_FALSE(target.helper().verifyPlayerPin("p1", "9999"));
    // The file's totals are kept: a restored profile does not start at zero.
    const auto player = target.helper().getPlayerById("p1");
    EXPECT_EQ(player->totalSessions, 2);
    EXPECT_DOUBLE_EQ(player->bestScore, 97.5);
    EXPECT_EQ(target.helper().getPlayerEvents("p1").size(), 2u);
}

// ---- Export flows and the companion photo --------------------------------------------------

TEST(PlayerExport, PhotoTravelsBesideTheFileAndCancelLeavesTheCopy) {
    FilesEnv env;
    Player p = test::completePlayer("p1", "Ana");
    const QString photo = env.docs() + "/player_photo_1.jpg";
    writeAll(photo, "JPEGDATA");
    p.photoPath = photo.toStdString();
    env.store(p);
    PlayerDataService files(env.helper(), env.settingsFn());
    // The export first puts a copy of the photo into the export folder, under a name built from
    // the player's id. The steps below follow what happens to that copy.
    const QString copy = env.exportFolder() + "/player_p1_photo.jpg";

    QString result;
    // An empty answer stands for a save dialog closed without a choice. The photo copy was made
    // before the dialog, and cancelling leaves it where it is.
    env.dialogs().saveAnswer.reset();
    files.exportPlayer(nullptr, p, [&](QString r) { result = r; });
    ASSERT_TRUE(test::waitForBackgroundJobs());
    EXPECT_EQ(result, "Export cancelled");
    EXPECT_TRUE(QFileInfo::exists(copy));

    QDir().mkpath(env.root() + "/chosen");
    env.dialogs().saveAnswer = env.root() + "/chosen/Ana.kxplayer";
    files.exportPlayer(nullptr, p, [&](QString r) { result = r; });
    ASSERT_TRUE(test::waitForBackgroundJobs());
    EXPECT_EQ(result, env.root() + "/chosen/Ana.kxplayer");
    // After a successful export the photo stands beside the chosen file, and the copy in the
    // export folder is gone, so the photo has been moved and not left in two places.
    EXPECT_EQ(readAll(env.root() + "/chosen/player_p1_photo.jpg"), "JPEGDATA");
    EXPECT_FALSE(QFileInfo::exists(copy));
    const auto object = player_file::decodeObject(readAll(result));
    // The file names the photo without any folder, so the pair can be carried to another computer
    // and still be found together.
    EXPECT_EQ((*object)["player"]["photoPath"], "player_p1_photo.jpg");

    // Into the export folder itself: the photo is both source and target and must stay.
    env.dialogs().saveAnswer = env.exportFolder() + "/Ana.kxplayer";
    files.exportPlayer(nullptr, p, [&](QString r) { result = r; });
    ASSERT_TRUE(test::waitForBackgroundJobs());
    // The previous export removed this copy, so finding it here shows that the third export made
    // it again and did not delete it as a leftover.
    EXPECT_EQ(readAll(copy), "JPEGDATA");
}

TEST(PlayerExport, BatchExportWritesOneFilePerPlayerAndReportsEach) {
    FilesEnv env;
    const Player a = env.store(test::completePlayer("a1", "Ann Lee"));
    // The slash in the name would point into a subfolder "Bo" if it reached the path unchanged.
    // The count of two files directly in the folder shows that it was replaced.
    const Player b = env.store(test::completePlayer("b2", "Bo/Ra"));
    PlayerDataService files(env.helper(), env.settingsFn());
    PlayerDataService::BatchExport out;
    // Without a folder the whole batch ends with one error text, as no player can be written.
    env.dialogs().folderAnswer.reset();
    files.exportMultiplePlayers(nullptr, {a, b}, [&](auto r) { out = r; });
    ASSERT_TRUE(test::waitForBackgroundJobs());
    EXPECT_EQ(out.error, QString("Export cancelled"));

    const QString folder = env.root() + "/batch";
    QDir().mkpath(folder);
    env.dialogs().folderAnswer = folder;
    files.exportMultiplePlayers(nullptr, {a, b}, [&](auto r) { out = r; });
    ASSERT_TRUE(test::waitForBackgroundJobs());
    ASSERT_FALSE(out.error);
    ASSERT_EQ(out.results.size(), 2u);
    // The results keep the order of the players passed in. Each pair holds the player's id and, on
    // success, the full path of the written file.
    EXPECT_EQ(out.results[0].first, "a1");
    EXPECT_EQ(out.results[1].second, folder + "/" + player_files::exportFileName(b));
    EXPECT_TRUE(QFileInfo::exists(out.results[1].second));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST(PlayerExport, ExportsRunAsJobsThatCountThePlayersAndCanBeCancelled) {
    FilesEnv env;
    const Player a = env.store(test::completePlayer("a1", "Ann Lee"));
    const Player b = env.store(test::completePlayer("b2", "Bo Ra"));
    ASSERT_NO_THROW(env.helper().saveSessionOnce(testSession("s1", "a1")));
    PlayerDataService files(env.helper(), env.settingsFn());
    const QString folder = env.root() + "/batch";
    QDir().mkpath(folder);
    env.dialogs().folderAnswer = folder;

    // The bar counts the players.
    std::vector<std::pair<int, int>> steps;
    PlayerDataService::BatchExport out;
    bool done = false;
    files.exportMultiplePlayers(
        nullptr, {a, b},
        [&](auto r) {
            out = r;
            done = true;
        },
        [&](BackgroundJob* job) {
            // The job is handed over before it reports anything, so connecting here still catches
            // the first step, 0 of 2. Two players give three reports, because the start is
            // reported as well as each finished player.
            QObject::connect(job, &BackgroundJob::progressChanged,
                             [&](int d, int t) { steps.emplace_back(d, t); });
        });
    EXPECT_FALSE(done);  // told later, once the worker is through
    ASSERT_TRUE(test::waitForBackgroundJobs());
    ASSERT_TRUE(done);
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    ASSERT_EQ(out.results.size(), 2u);
    EXPECT_EQ(out.results[0].second, folder + "/" + player_files::exportFileName(a));

    // Cancelled as it starts: each player is either written whole or told it was cancelled
    // (the worker stops before its next player), and every player is answered.
    const QString other = env.root() + "/other";
    QDir().mkpath(other);
    env.dialogs().folderAnswer = other;
    files.exportMultiplePlayers(
        nullptr, {a, b}, [&](auto r) { out = r; }, [](BackgroundJob* job) { job->cancel(); });
    ASSERT_TRUE(test::waitForBackgroundJobs());
    ASSERT_EQ(out.results.size(), 2u);
    for (const Player& p : {a, b}) {
        const QString path = other + "/" + player_files::exportFileName(p);
        const auto it = std::find_if(out.results.begin(), out.results.end(),
                                     [&](const auto& r) { return r.first == p.id; });
        ASSERT_NE(it, out.results.end());
        // How far the worker gets before it sees the cancel is a matter of timing, so neither
        // outcome is fixed. What must agree is the file and the answer: the path is reported
        // exactly when the file exists.
        EXPECT_EQ(QFileInfo::exists(path), it->second == path) << p.id;
    }

    // One player's export cancelled while its data is read: no dialog, no file.
    const auto asked = env.dialogs().requests.size();
    env.dialogs().saveAnswer = env.root() + "/one.kxplayer";
    QString result;
    files.exportPlayer(
        nullptr, a, [&](QString r) { result = r; }, [](BackgroundJob* job) { job->cancel(); });
    ASSERT_TRUE(test::waitForBackgroundJobs());
    // Cancelling the job gives the same text as closing the dialog. The unchanged number of dialog
    // requests is what tells the two cases apart.
    EXPECT_EQ(result, "Export cancelled");
    EXPECT_EQ(env.dialogs().requests.size(), asked);
    EXPECT_FALSE(QFileInfo::exists(env.root() + "/one.kxplayer"));
}

TEST(PlayerExport, BatchPinsAskEachPlayerAndCancelStopsAll) {
    std::vector<Player> players{Player{.id = "a", .name = "A", .pin = "1"},
                                Player{.id = "b", .name = "B", .pin = "1"},
                                Player{.id = "c", .name = "C", .pin = "1"}};
    using Answer = BatchExportPins::Answer;
    std::vector<std::string> asked;
    BatchExportPins::Outcome outcome;
    // The asking callbacks read this map by reference, so changing one entry further down is
    // enough to script the second run.
    auto answers = std::map<std::string, Answer>{
        {"a", Answer::matched}, {"b", Answer::wrong}, {"c", Answer::matched}};
    BatchExportPins::run(
        players, true,
        [&](const Player& p, auto reply) {
            asked.push_back(p.id);
            reply(answers[p.id]);
        },
        [&](BatchExportPins::Outcome o) { outcome = o; });
    // A wrong PIN refuses only its own player, and the run goes on to ask the next. With b wrong,
    // a and c are exported and b is listed with its error text.
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(outcome.toExport.size(), 2u);
    ASSERT_EQ(outcome.refused.size(), 1u);
    EXPECT_EQ(outcome.refused[0].second, "Error: PIN not verified");

    // Cancelling ends the whole run: c is not asked any more, which leaves two questions, and a is
    // not exported although its PIN already matched.
    answers["b"] = Answer::cancelled;
    asked.clear();
    BatchExportPins::run(
        players, true,
        [&](const Player& p, auto reply) {
            asked.push_back(p.id);
            reply(answers[p.id]);
        },
        [&](BatchExportPins::Outcome o) { outcome = o; });
    EXPECT_EQ(outcome.error, QString("Export cancelled"));
    EXPECT_TRUE(outcome.toExport.empty());
    EXPECT_EQ(asked.size(), 2u);

    asked.clear();
    // With the second argument false, no PIN is required and all three players pass. The callback
    // gives no reply here, so the outcome arrives only because it is not called.
    BatchExportPins::run(
        players, false, [&](const Player& p, auto) { asked.push_back(p.id); },
        [&](BatchExportPins::Outcome o) { outcome = o; });
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(outcome.toExport.size(), 3u);
}

// ---- Import --------------------------------------------------------------------------------

Json exportObject(FilesEnv& env, const std::string& id) {
    // Builds the export in memory, without a file or a dialog, so that tests can change single
    // keys before importing it. The player must exist, as the lookup result is dereferenced
    // unchecked.
    PlayerDataService files(env.helper(), env.settingsFn());
    return files.createPlayerExportData(*env.helper().getPlayerById(id));
}

TEST(PlayerImport, AnOldFileNeverTakesSessionsFromAnotherPlayer) {
    FilesEnv env;
    env.store(test::completePlayer("A", "Ann"));
    env.store(test::completePlayer("B", "Bea"));
    ASSERT_NO_THROW(env.helper().saveSessionOnce(testSession("sa", "A")));
    ASSERT_NO_THROW(env.helper().saveSessionOnce(testSession("sb", "B")));
    const Json fileOfA = exportObject(env, "A");
    // The merge moves session "sa" from A to B after A's file was made. The file now names a
    // session id that belongs to somebody else.
    env.helper().mergeProfiles("B", "A");
    ASSERT_EQ(env.helper().getAllPlayerSessions("B").size(), 2u);

    PlayerDataService files(env.helper(), env.settingsFn());
    EXPECT_EQ(files.importPlayerData(fileOfA, "keep_both"), "Player Ann imported successfully.");
    const auto ofB = env.helper().getAllPlayerSessions("B");
    ASSERT_EQ(ofB.size(), 2u);
    // Counting sessions alone would miss a session that kept its row but lost its content, so the
    // series of both are checked too.
    for (const Session& s : ofB)
        EXPECT_EQ(s.series.size(), 2u) << s.id;
    const auto ofA = env.helper().getAllPlayerSessions("A");
    ASSERT_EQ(ofA.size(), 1u);
    // As "sa" is taken by B, the imported session gets a new id. Keeping the old one would
    // overwrite B's session or take it away.
    EXPECT_NE(ofA[0].id, "sa");
    EXPECT_EQ(ofA[0].series.size(), 2u);
}

TEST(PlayerImport, ARestoreOfTheSamePlayerUpdatesItsSessionsInPlace) {
    FilesEnv env;
    env.store(test::completePlayer("A", "Ann"));
    ASSERT_NO_THROW(env.helper().saveSessionOnce(testSession("sa", "A")));
    const Json file = exportObject(env, "A");
    PlayerDataService files(env.helper(), env.settingsFn());
    EXPECT_EQ(files.importPlayerData(file, "replace"), "Player Ann imported successfully.");
    const auto sessions = env.helper().getAllPlayerSessions("A");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].id, "sa");
    // Six is one copy of the session's shots. A higher number would mean that the restore added
    // the shots again beside the existing ones.
    EXPECT_EQ(test::count(env.db(), "shots"), 6);
    // The same file with "skip" leaves the existing player alone and says so.
    EXPECT_EQ(files.importPlayerData(file, "skip"), "Player already exists. Import skipped.");
}

TEST(PlayerImport, UnreadableSessionsAreLeftOutAndNamed) {
    FilesEnv env;
    env.store(test::completePlayer("A", "Ann"));
    for (const char* id : {"s1", "s2", "s3"})
        ASSERT_NO_THROW(env.helper().saveSessionOnce(testSession(id, "A")));
    Json file = exportObject(env, "A");
    // With the player deleted, the sessions in the file are the only source for what is counted at
    // the end.
    env.helper().deletePlayer("A");
    file["sessions"][0].erase("startTime");
    // One unreadable shot costs its whole session, as a session without that shot would show a
    // history that never happened. The other sessions are still imported.
    file["sessions"][2]["series"][0]["shots"][0].erase("x");
    // The ids are taken from the file and not written as "s1" and "s3", because sessions with the
    // same start time have no fixed order in it.
    const std::string firstId = file["sessions"][0]["id"];
    const std::string thirdId = file["sessions"][2]["id"];
    PlayerDataService files(env.helper(), env.settingsFn());
    EXPECT_EQ(files.importPlayerData(file, "keep_both").toStdString(),
              "Imported Ann: 1 of 3 sessions; 2 could not be read: " + firstId + ", " + thirdId);
    EXPECT_EQ(env.helper().getAllPlayerSessions("A").size(), 1u);
}

TEST(PlayerImport, AFailureWhileWritingStoresNothing) {
    FilesEnv env;
    env.store(test::completePlayer("A", "Ann"));
    ASSERT_NO_THROW(env.helper().saveSessionOnce(testSession("sa", "A")));
    Json file = exportObject(env, "A");
    env.helper().deletePlayer("A");
    // Counted after the delete and before the import, so the comparison at the end shows whether
    // any row of the failed import remained.
    const auto before = env.counts();
    // The trigger makes each insert into shots fail. Rows the import wrote before reaching the
    // shots, such as the player, must be rolled back with it.
    sql::execute(env.db(),
                 "CREATE TRIGGER no_shots BEFORE INSERT ON shots BEGIN SELECT RAISE(ABORT, 'disk "
                 "full'); END");
    PlayerDataService files(env.helper(), env.settingsFn());
    const QString result = files.importPlayerData(file, "keep_both");
    EXPECT_TRUE(result.startsWith("Error importing player data: ")) << result.toStdString();
    EXPECT_EQ(env.counts(), before);
}

TEST(PlayerImport, VersionOneFileGetsOneEventFromThePlayer) {
    FilesEnv env;
    PlayerDataService files(env.helper(), env.settingsFn());
    auto object =
        player_file::decodeObject(readAll(KORVEX_PLAYERS_FIXTURES_DIR "/good_player.kxplayer"));
    ASSERT_TRUE(object);
    // A file without exportVersion counts as version one, which had no event list either. One
    // event is then derived from the player's own eventType, and it is not marked as primary.
    object->erase("exportVersion");
    object->erase("playerEvents");
    EXPECT_EQ(files.importPlayerData(*object, "keep_both"),
              "Player Good Shooter imported successfully.");
    const auto events = env.helper().getPlayerEvents("h1");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventType, EventType::airPistol10m);
    EXPECT_FALSE(events[0].isPrimary);
    // A plain PIN of an older file is stored hashed.
    const auto stored = sql::queryValue(env.db(), "SELECT pin FROM players WHERE id = 'h1'");
    EXPECT_TRUE(pin::isHash(stored.get<std::string>()));
}

TEST(PlayerImport, PhotoIsOnlyABareNameLookedUpBesideTheFileThenInTheExportFolder) {
    FilesEnv env;
    auto object =
        *player_file::decodeObject(readAll(KORVEX_PLAYERS_FIXTURES_DIR "/good_player.kxplayer"));
    object["player"]["photoPath"] = "player_h1_photo.jpg";
    const QString backup = env.root() + "/restore";
    // The two photos have different content, so reading the stored one shows which folder it was
    // taken from.
    writeAll(backup + "/player_h1_photo.jpg", "BESIDE");
    writeAll(env.exportFolder() + "/player_h1_photo.jpg", "EXPORTED");
    writeAll(backup + "/h1.kxplayer", QByteArray::fromStdString(json::dump(object)));
    PlayerDataService files(env.helper(), env.settingsFn());
    EXPECT_EQ(files.importPlayerWithDuplicateHandling(backup + "/h1.kxplayer"),
              "Player Good Shooter imported successfully.");
    const auto photo = env.helper().getPlayerById("h1")->photoPath;
    ASSERT_TRUE(photo);
    // The stored path points to a copy under the documents folder, so the player keeps the photo
    // when the backup folder is removed.
    EXPECT_TRUE(
        QString::fromStdString(*photo).startsWith(env.docs() + "/player_photos/player_h1_photo_"));
    EXPECT_EQ(readAll(QString::fromStdString(*photo)), "BESIDE");

    // Not beside it: the export folder's copy.
    QFile::remove(backup + "/player_h1_photo.jpg");
    // Player h1 exists by now, and this import replaces it. The batch import refuses an existing
    // id instead.
    EXPECT_EQ(files.importPlayerWithDuplicateHandling(backup + "/h1.kxplayer"),
              "Player Good Shooter imported successfully.");
    EXPECT_EQ(readAll(QString::fromStdString(*env.helper().getPlayerById("h1")->photoPath)),
              "EXPORTED");

    // A full path from another machine is never opened.
    object["player"]["photoPath"] = (env.exportFolder() + "/player_h1_photo.jpg").toStdString();
    // The path names a file that really exists, so the missing photo shows that the path was
    // refused and not merely that nothing was found. The player itself is still imported.
    EXPECT_EQ(files.importPlayerData(object, "replace"),
              "Player Good Shooter imported successfully.");
    EXPECT_FALSE(env.helper().getPlayerById("h1")->photoPath);
}

// Every hostile file is refused with its clear text; the database, the backup folder and every
// folder but <documents>/player_photos stay as they were.
TEST(PlayerImport, HostileFilesChangeNothing) {
    struct Case {
        const char* file;
        const char* textStart;
    } cases[] = {
        {"bad_id_slash.kxplayer", "Error importing player data: the player id"},
        {"bad_id_long.kxplayer", "Error importing player data: the player id"},
        {"empty_name.kxplayer", "Error importing player data: the player has no name"},
        {"name_wrong_type.kxplayer", "Error importing player data: the player has no name"},
        {"pin_too_long.kxplayer", "Error importing player data: the PIN is longer"},
        {"pin_hash_rounds.kxplayer",
         "Error importing player data: the PIN hash names too many rounds"},
        // The parser itself refuses a number beyond the range of a double.
        {"shot_x_infinite.kxplayer",
         "Error parsing file. The file format is invalid or corrupted."},
        {"shot_score_11.kxplayer", "Error importing player data: a shot score is outside"},
        {"shot_score_negative.kxplayer", "Error importing player data: a shot score is outside"},
        {"shot_decimal_11.kxplayer",
         "Error importing player data: a shot decimal score is outside"},
        {"sessions_not_list.kxplayer", "Error importing player data: \"sessions\" must be a list"},
        // Totals, bests and averages no sum of scores reaches (an average of 5e16 once overflowed
        // the profile's figure built from it).
        {"average_unreachable.kxplayer",
         "Error importing player data: the player's \"averageScore\" must lie between 0 and "
         "1090000"},
        {"event_average_unreachable.kxplayer",
         "Error importing player data: an event's \"avgScore\" must lie between 0 and 1090000"},
        {"session_total_negative.kxplayer",
         "Error importing player data: a session's \"totalDecimalScore\" must lie between 0"},
        {"series_total_unreachable.kxplayer",
         "Error importing player data: a series' \"decimalTotalScore\" must lie between 0"},
        {"deep_nesting.kxplayer", "Error parsing file. The file format is invalid or corrupted."},
        {"bad_utf8.kxplayer", "Error parsing file. The file format is invalid or corrupted."},
    };
    FilesEnv env;
    // A player, a backup and a file outside the import folder are put in place first, so that a
    // change or a loss would show in the counts and listings below.
    env.store(test::completePlayer("keep", "Kept"));
    QDir().mkpath(env.backupFolder());
    writeAll(env.backupFolder() + "/Kept_keep.kxplayer", "backup");
    writeAll(env.root() + "/outside/secret.jpg", "secret");
    PlayerDataService files(env.helper(), env.settingsFn());
    // No case may change a row, so one count taken before the loop serves all of them.
    const auto rows = env.counts();
    for (const auto& c : cases) {
        const QString source = env.root() + "/in/" + c.file;
        QFile::remove(source);
        QDir().mkpath(env.root() + "/in");
        // The copy is made before the folders are listed, so the input file itself does not count
        // as a change. QFile::copy does not overwrite, which is why an older copy is removed
        // first.
        QFile::copy(QString(KORVEX_PLAYERS_FIXTURES_DIR "/hostile/") + c.file, source);
        const auto filesBefore = env.files();
        const auto foldersBefore = env.folders();
        const QString result = files.importPlayerWithDuplicateHandling(source);
        EXPECT_TRUE(result.startsWith(c.textStart)) << c.file << ": " << result.toStdString();
        EXPECT_EQ(env.counts(), rows) << c.file;
        EXPECT_EQ(env.files(), filesBefore) << c.file;
        EXPECT_EQ(env.folders(), foldersBefore) << c.file;
        // The batch import refuses the same files, with one row each.
        const auto batch = files.importFiles({source});
        ASSERT_EQ(batch.size(), 1u);
        EXPECT_TRUE(batch[0].second.startsWith("Error"))
            << c.file << ": " << batch[0].second.toStdString();
        EXPECT_EQ(env.counts(), rows) << c.file;
    }
}

TEST(PlayerImport, AnEscapingPhotoPathOpensNothingOutside) {
    // Both ways in: the restore of one file and "Import Players".
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "Import Players" : "restore");
        // Each pass gets a fresh environment. Otherwise h1 from the first pass would exist in the
        // second, and the batch import would refuse it.
        FilesEnv env;
        writeAll(env.root() + "/outside/secret.jpg", "secret");
        QDir().mkpath(env.root() + "/in/a/b");
        const QString source = env.root() + "/in/a/b/photo_path_escape.kxplayer";
        QFile::copy(KORVEX_PLAYERS_FIXTURES_DIR "/hostile/photo_path_escape.kxplayer", source);
        PlayerDataService files(env.helper(), env.settingsFn());
        const QString result = batch ? files.importFiles({source}).at(0).second
                                     : files.importPlayerWithDuplicateHandling(source);
        // An unusable photo path costs only the photo: the player is imported without one, and the
        // folder for stored photos is not even created.
        EXPECT_EQ(result, "Player Hostile imported successfully.");
        EXPECT_FALSE(env.helper().getPlayerById("h1")->photoPath);
        EXPECT_FALSE(QFileInfo::exists(env.docs() + "/player_photos"));
    }
}

// Export Player on one station, Import Players on another: the file and its photo arrive
// together in some folder of their own, and the other station's export folder has no copy.
TEST(PlayerImport, ImportPlayersFindsThePhotoBesideTheFile) {
    FilesEnv env;
    Player p = test::completePlayer("p1", "Ana");
    const QString photo = env.docs() + "/ana.jpg";
    writeAll(photo, "JPEGDATA");
    p.photoPath = photo.toStdString();
    env.store(p);
    PlayerDataService files(env.helper(), env.settingsFn());
    const QString exported = env.root() + "/stationA/Ana.kxplayer";
    QDir().mkpath(env.root() + "/stationA");
    // Called directly, writePlayerFile asks for no path and starts no job. It returns the path on
    // success and puts the photo beside the file.
    ASSERT_EQ(files.writePlayerFile(p, exported), exported);

    // Carried elsewhere; nothing of the first station is left.
    const QString usb = env.root() + "/usb";
    QDir().mkpath(usb);
    ASSERT_TRUE(QFile::rename(exported, usb + "/Ana.kxplayer"));
    ASSERT_TRUE(
        QFile::rename(env.root() + "/stationA/player_p1_photo.jpg", usb + "/player_p1_photo.jpg"));
    // The original photo goes, and the next check makes sure that the export folder has no copy,
    // so the photo beside the file is the only one the import can find.
    QFile::remove(photo);
    ASSERT_FALSE(QFileInfo::exists(env.exportFolder() + "/player_p1_photo.jpg"));
    // The batch import refuses an id that is already stored, so the player must be gone first.
    env.helper().deletePlayer("p1");

    const auto results = files.importFiles({usb + "/Ana.kxplayer"});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].second, "Player Ana imported successfully.");
    const auto stored = env.helper().getPlayerById("p1")->photoPath;
    ASSERT_TRUE(stored);
    EXPECT_TRUE(
        QString::fromStdString(*stored).startsWith(env.docs() + "/player_photos/player_p1_photo_"));
    EXPECT_EQ(readAll(QString::fromStdString(*stored)), "JPEGDATA");
    // The carried copy is only read.
    EXPECT_EQ(readAll(usb + "/player_p1_photo.jpg"), "JPEGDATA");
}

TEST(PlayerImport, OversizedFileIsRefusedUnread) {
    FilesEnv env;
    const QString path = env.root() + "/huge.kxplayer";
    {
        // One byte above the limit is the smallest size that must be refused. The inner block
        // closes the file before the import opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(player_file::kMaxFileBytes + 1));  // sparse: no real disk use
    }
    PlayerDataService files(env.helper(), env.settingsFn());
    EXPECT_EQ(files.importPlayerWithDuplicateHandling(path),
              "Error reading file. The file may be corrupted or inaccessible. Error: File is "
              "larger than 128 MiB");
    EXPECT_EQ(test::count(env.db(), "players"), 0);
}

TEST(PlayerImport, BatchImportGivesOneRowPerPickedFile) {
    FilesEnv env;
    const QString good = KORVEX_PLAYERS_FIXTURES_DIR "/good_player.kxplayer";
    // The upper-case extension must be accepted like .json. The second file has the same name in
    // another folder and still needs its own row, so results cannot be keyed by file name.
    writeAll(env.root() + "/x/team.JSON", readAll(good));
    writeAll(env.root() + "/y/team.JSON", readAll(good));
    writeAll(env.root() + "/notes.txt", "hello");
    // This is valid JSON, but its root is a list and not an object, so it passes the extension
    // check and fails later, when the content is decoded.
    writeAll(env.root() + "/list.json", "[1,2]");
    PlayerDataService files(env.helper(), env.settingsFn());
    PlayerDataService::BatchImport out;
    env.dialogs().openAnswer = {};
    // An empty selection stands for a closed dialog. No wait is needed here, because the callback
    // has run by the time the call returns.
    files.importMultiplePlayers(nullptr, [&](auto r) { out = r; });
    EXPECT_EQ(out.error, QString("No files selected"));

    env.dialogs().openAnswer = {env.root() + "/x/team.JSON", env.root() + "/y/team.JSON",
                                env.root() + "/notes.txt", env.root() + "/list.json"};
    files.importMultiplePlayers(nullptr, [&](auto r) { out = r; });
    ASSERT_EQ(out.results.size(), 4u);
    EXPECT_EQ(out.results[0].second, "Player Good Shooter imported successfully.");
    // The first team.JSON has just stored h1, so the second meets an existing player. Files are
    // handled in the order picked, and a refused one does not stop those after it.
    EXPECT_EQ(out.results[1].second,
              "Player with ID h1 already exists. Use the \"Import with options\" function to "
              "handle duplicates.");
    EXPECT_EQ(out.results[2].second,
              "Invalid file type. Only .kxplayer and .json files are supported.");
    EXPECT_TRUE(out.results[3].second.startsWith("Error: "));
    EXPECT_EQ(env.dialogs().requests.back().title, "Select Player Data Files");
}

// ---- Import PIN setting --------------------------------------------------------------------

TEST(ImportPin, DefaultIsHashedAndOnlyFourDigitsAreAccepted) {
    FilesEnv env;
    SettingsService settings = env.settings();
    EXPECT_TRUE(pin::matches(importPinHash(settings, 1), "5283"));
    // Too short, too long and a letter among the digits are refused. The last entry has four
    // Arabic-Indic digits, which Unicode counts as digits, but only 0 to 9 are accepted.
    for (const char* bad : {"123", "12345", "12a4", "١٢٣٤"})
        EXPECT_FALSE(setImportPin(settings, bad, 1)) << bad;
    EXPECT_TRUE(setImportPin(settings, "7777", 1));
    EXPECT_TRUE(pin::matches(importPinHash(settings, 1), "7777"));
    // Only a hash is stored, never the digits. (Its random salt and digest are hex, so "7777"
    // may well appear inside them: test the form, not the absence of the substring.)
    EXPECT_TRUE(pin::isHash(*settings.getImportPinHash()));
    // A stored value that is not a hash is ignored and the default PIN applies again, so a damaged
    // setting does not lock the import for good.
    settings.setImportPinHash("garbage");
    EXPECT_TRUE(pin::matches(importPinHash(settings, 1), "5283"));
}

}  // namespace
}  // namespace korvex
