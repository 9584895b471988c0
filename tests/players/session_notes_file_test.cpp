// A session's note and its simulated-shots mark travel in the player data file (export, import,
// backups) and keep their session whatever the import does with its id.
#include <gtest/gtest.h>

#include "files_test_support.h"
#include "players/player_data_file.h"
#include "players/player_data_service.h"

namespace korvex {
namespace {

using test::FilesEnv;
using test::testSession;

SessionMetadata stored(FilesEnv& env, const std::string& sessionId) {
    return SessionMetadata::fromMap(env.helper().getSessionMetadata(sessionId));
}

void mark(FilesEnv& env, const std::string& sessionId, std::optional<std::string> notes,
          bool simulated) {
    SessionMetadata m{.id = sessionId + "_meta", .sessionId = sessionId};
    m.notes = std::move(notes);
    m.simulatedShots = simulated;
    env.helper().updateSessionMetadata(m);
}

const Json* sessionIn(const Json& file, const std::string& id) {
    for (const Json& s : file["sessions"])
        if (s["id"] == id)
            return &s;
    return nullptr;
}

// Ann with three sessions: simulated shots and a note, nothing, a note only.
void fill(FilesEnv& env) {
    env.store(test::completePlayer("A", "Ann"));
    for (const char* id : {"s1", "s2", "s3"})
        ASSERT_NO_THROW(env.helper().saveSessionOnce(testSession(id, "A")));
    mark(env, "s1", "Wind from the left", true);
    mark(env, "s3", "New sights", false);
}

TEST(SessionNotesInPlayerFiles, ExportThenImportKeepsTheNoteAndTheMark) {
    FilesEnv source;
    fill(source);
    PlayerDataService exporter(source.helper(), source.settingsFn());
    const Json file = exporter.createPlayerExportData(*source.helper().getPlayerById("A"));
    ASSERT_TRUE(sessionIn(file, "s1") && sessionIn(file, "s2") && sessionIn(file, "s3"));
    EXPECT_EQ((*sessionIn(file, "s1"))["notes"], "Wind from the left");
    EXPECT_EQ((*sessionIn(file, "s1"))["simulatedShots"], true);
    // A session without either keeps the form older versions read.
    EXPECT_FALSE(sessionIn(file, "s2")->contains("notes"));
    EXPECT_FALSE(sessionIn(file, "s2")->contains("simulatedShots"));
    EXPECT_FALSE(sessionIn(file, "s3")->contains("simulatedShots"));

    FilesEnv target;
    PlayerDataService importer(target.helper(), target.settingsFn());
    ASSERT_EQ(importer.importPlayerData(file, "replace"), "Player Ann imported successfully.");
    EXPECT_TRUE(stored(target, "s1").simulatedShots);
    EXPECT_EQ(stored(target, "s1").notes, "Wind from the left");
    EXPECT_FALSE(stored(target, "s2").simulatedShots);
    EXPECT_FALSE(stored(target, "s2").notes);
    EXPECT_FALSE(stored(target, "s3").simulatedShots);
    EXPECT_EQ(stored(target, "s3").notes, "New sights");
    // Exported again from there: the same sessions, notes and marks.
    const Json again = importer.createPlayerExportData(*target.helper().getPlayerById("A"));
    for (const char* id : {"s1", "s2", "s3"})
        EXPECT_EQ(json::dump(*sessionIn(again, id)), json::dump(*sessionIn(file, id))) << id;
}

TEST(SessionNotesInPlayerFiles, TheMarkFollowsARenewedSessionAndAnOlderFileTakesNothingBack) {
    FilesEnv env;
    fill(env);
    PlayerDataService files(env.helper(), env.settingsFn());
    const Json file = files.createPlayerExportData(*env.helper().getPlayerById("A"));

    // Kept beside the stored player: the sessions get new ids, the mark goes with its session.
    ASSERT_EQ(files.importPlayerData(file, "keep_both"), "Player Ann imported successfully.");
    int marked = 0;
    for (const auto& p : env.helper().getAllPlayers()) {
        if (p.id == "A")
            continue;
        for (const Session& s : env.helper().getAllPlayerSessions(p.id)) {
            EXPECT_NE(s.id, "s1");
            const SessionMetadata m = stored(env, s.id);
            if (m.simulatedShots) {
                ++marked;
                EXPECT_EQ(m.notes, "Wind from the left");
            }
        }
    }
    EXPECT_EQ(marked, 1);

    // A file of an older version (neither key) restores the sessions and keeps both stored.
    Json older = file;
    for (Json& s : older["sessions"]) {
        s.erase("notes");
        s.erase("simulatedShots");
    }
    ASSERT_EQ(files.importPlayerData(older, "replace"), "Player Ann imported successfully.");
    EXPECT_TRUE(stored(env, "s1").simulatedShots);
    EXPECT_EQ(stored(env, "s1").notes, "Wind from the left");
}

TEST(SessionNotesInPlayerFiles, KeysOfTheWrongKindLeaveOnlyTheirSessionOut) {
    FilesEnv env;
    fill(env);
    PlayerDataService files(env.helper(), env.settingsFn());
    Json file = files.createPlayerExportData(*env.helper().getPlayerById("A"));
    for (Json& s : file["sessions"]) {
        if (s["id"] == "s1")
            s["simulatedShots"] = "yes";
        if (s["id"] == "s3")
            s["notes"] = Json::array({"not", "a", "text"});
    }
    const player_file::ParsedFile parsed = player_file::parse(file);
    ASSERT_EQ(parsed.sessions.size(), 1u);
    EXPECT_EQ(parsed.sessions[0].id, "s2");
    ASSERT_EQ(parsed.sessionNotes.size(), 1u);
    EXPECT_TRUE(parsed.sessionNotes[0].empty());
    EXPECT_EQ(parsed.unreadableSessions.size(), 2u);
}

}  // namespace
}  // namespace korvex
