/*
 * Checks the merge preview, the profile state and the resume list against a real store, by
 * comparing what each announces or holds in memory with what a later read of the rows gives. Each
 * test fills its own PlayersDb, acts through the model or helper, then reads the player or
 * sessions back. Several tests put SQL triggers in the way of a write or delete, to see that a
 * failure is reported and leaves the rest as it was.
 */
#include <gtest/gtest.h>

#include "core/logging/app_logger.h"
#include "database/pin_hash.h"
#include "players/merge_preview.h"
#include "players/profile_state.h"
#include "players/resume_formats.h"
#include "players/session_resume_model.h"
#include "players_test_support.h"
#include "store_test_support.h"

namespace korvex::test {
namespace {

// ---- Merge: the preview announces what the store then moves ----

TEST(MergePreview, AnnouncesWhatTheMergeMoves) {
    PlayersDb f;
    Player kept = completePlayer("keep", "Ana", {EventType::airPistol10m});
    // Reset makes both fields missing, which is what lets the merge adopt the other profile's
    // values. Air pistol is on both profiles, so only air rifle counts as a new event.
    kept.mobile.reset();
    kept.club.reset();
    kept.country = "";  // empty, not missing: stays
    kept.totalSessions = 0;
    kept = f.store(kept);
    Player merged =
        completePlayer("merge", "Ana B", {EventType::airRifle10m, EventType::airPistol10m});
    merged.mobile = "0777 123 456";
    merged.club = "Riverside";
    merged.country = "UK";
    // Its profile event is not among its rows: nothing copies it, so nothing announces it.
    merged.eventType = EventType::freePistol50m;
    merged = f.store(merged);
    // The totals are set by SQL after both players are stored, so the copies in memory are stale
    // until they are read again below. The players must be reread before the preview is built.
    sql::execute(f.db(),
                 "UPDATE players SET totalSessions = 5, bestScore = 580, averageScore = 570, "
                 "totalTrainingTime = 30 "
                 "WHERE id = 'merge'");
    sql::execute(f.db(),
                 "UPDATE players SET totalSessions = 3, bestScore = 560, averageScore = 550, "
                 "totalTrainingTime = 20 "
                 "WHERE id = 'keep'");
    save(f.helper(), storedSession("m1", "merge"));
    save(f.helper(), storedSession("m2", "merge", MatchMode::match40));
    kept = *f.helper().getPlayerById("keep");
    merged = *f.helper().getPlayerById("merge");

    // The preview has to be taken before mergeProfiles, which deletes the merged profile. Its
    // count comes from the session rows, so it says 2 although that profile's totalSessions is 5.
    const MergePreview preview =
        MergePreview::of(kept, merged, f.helper().countPlayerSessions("merge"));
    EXPECT_EQ(
        preview.transferLines(kept, merged),
        (std::vector<std::string>{
            "2 session(s) will be reassigned to Ana", "1 new event(s) will be added: 10m Air Rifle",
            "Mobile number will be adopted: 0777 123 456", "Club will be adopted: Riverside",
            "Ana B's profile will be permanently deleted"}));

    f.helper().mergeProfiles("keep", "merge");
    const Player after = *f.helper().getPlayerById("keep");
    // The kept player had no session rows of its own, so its count after the merge is exactly the
    // number moved.
    EXPECT_EQ(f.helper().countPlayerSessions("keep"), preview.mergedSessions);
    EXPECT_EQ(after.mobile, "0777 123 456");
    EXPECT_EQ(after.club, "Riverside");
    EXPECT_EQ(after.country, "");
    ASSERT_EQ(after.events.size(), 2u);
    EXPECT_FALSE(f.helper().getPlayerById("merge"));
    // The kept totals take in the merged ones.
    EXPECT_EQ(after.totalSessions, 8);
    EXPECT_DOUBLE_EQ(after.bestScore, 580);
    // The average is weighted by sessions: (3 * 550 + 5 * 570) / 8 = 562.5, where a plain mean of
    // the two averages would give 560.
    EXPECT_DOUBLE_EQ(after.averageScore, (3 * 550.0 + 5 * 570.0) / 8);
    EXPECT_EQ(after.totalTrainingTime, 50);
    // The column reads the profile's count of completed sessions, not its two unfinished rows.
    EXPECT_EQ(mergeColumnRows(after)[0].second, "8");
}

TEST(MergePreview, NothingAdoptedWhenTheKeptValueIsEmptyText) {
    Player kept = completePlayer("k", "A");
    kept.mobile = "";
    Player merged = completePlayer("m", "B");
    // Adoption depends on the optional being missing, not on its text being blank. The empty
    // mobile therefore counts as a value and is left alone.
    const auto p = MergePreview::of(kept, merged, 0);
    EXPECT_FALSE(p.adoptsMobile);
    EXPECT_EQ(p.transferLines(kept, merged).size(), 2u);
}

// ---- Profile state: a failed write keeps the page's player as it was ----

TEST(ProfileState, FailingWritesAreReported) {
    PlayersDb f;
    Player p = f.store(completePlayer("p1", "Ana"));
    ProfileState state(f.helper(), p);
    // Blocked only after the player is stored and the state is built, so the first write to fail
    // is the contact save.
    f.failPlayerUpdates();
    EXPECT_THROW(
        state.saveContact({.mobile = "0999 999 999", .club = "New", .isRightHanded = false}),
        DatabaseException);
    // The state may take over new values only once the write has succeeded; otherwise the page
    // would show a club the database never got.
    EXPECT_EQ(state.player().club, "Club");
    EXPECT_TRUE(state.player().isRightHanded);
    // The upgrade page's write fails the same way.
    EXPECT_THROW(f.helper().updatePlayerProfile("p1", {.country = "K", .profileVersion = 1}),
                 DatabaseException);
    // A write that finds no row is a failure too.
    sql::execute(f.db(), "DROP TRIGGER no_player_update");
    // With the trigger dropped, the exception can come only from the update matching no row.
    EXPECT_THROW(f.helper().updatePlayerProfile("ghost", {.country = "K"}), DatabaseException);
}

TEST(ProfileState, ContactSaveWritesOnlyWhatWasGiven) {
    PlayersDb f;
    Player p = completePlayer("p1", "Ana");
    p.email.reset();
    p = f.store(p);
    ProfileState state(f.helper(), p);
    // Blank input does not erase: the mobile of spaces keeps the stored number, and the empty
    // email stays missing instead of becoming empty text. The club is trimmed before it is
    // written.
    state.saveContact({.mobile = "  ",
                       .email = "",
                       .club = "  Riverside  ",
                       .state = "Kent",
                       .country = "UK",
                       .isRightHanded = false});
    const Player stored = *f.helper().getPlayerById("p1");
    EXPECT_EQ(stored.mobile, "+44 1234 567890");
    EXPECT_EQ(stored.email, std::nullopt);
    EXPECT_EQ(stored.club, "Riverside");
    EXPECT_FALSE(stored.isRightHanded);
    EXPECT_EQ(state.player().club, "Riverside");
    EXPECT_EQ(state.player().email, std::nullopt);
}

TEST(ProfileState, PhotoSavedAfterAPinChangeKeepsTheNewPin) {
    PlayersDb f;
    Player p = f.store(completePlayer("p1", "Ana"));
    ProfileState state(f.helper(), p);
    // The order matters: the photo is picked first and saved last, with the PIN change in between.
    // A save that wrote back the player as first loaded would bring 1234 back.
    state.setPendingPhoto("/tmp/player_photo_1.jpg");
    state.changePin(" 4321 ");
    state.saveChanges();
    EXPECT_FALSE(state.hasChanges());
    EXPECT_TRUE(f.helper().verifyPlayerPin("p1", "4321"));
    EXPECT_FALSE(f.helper().verifyPlayerPin("p1", "1234"));
    const Player stored = *f.helper().getPlayerById("p1");
    EXPECT_EQ(stored.photoPath, "/tmp/player_photo_1.jpg");
    // Read straight from the column, since the check is on the stored form: the photo save must
    // leave a hash there. The query needs no WHERE because the table holds one player.
    EXPECT_TRUE(pin::isHash(sql::queryValue(f.db(), "SELECT pin FROM players").get<std::string>()));
    EXPECT_EQ(stored.eventType, p.eventType);
    EXPECT_EQ(stored.dob, p.dob);
    EXPECT_EQ(stored.club, p.club);
}

TEST(ProfileState, PhotoSaveWithoutAPinChangeKeepsTheOldPin) {
    PlayersDb f;
    ProfileState state(f.helper(), f.store(completePlayer("p1", "Ana")));
    state.setPendingPhoto("/tmp/a.jpg");
    state.saveChanges();
    EXPECT_TRUE(f.helper().verifyPlayerPin("p1", "1234"));
    // Cancelling drops only the unsaved pick; the path saved before it stays in the database.
    state.setPendingPhoto("/tmp/b.jpg");
    state.cancelPendingPhoto();
    EXPECT_FALSE(state.hasChanges());
    EXPECT_EQ(f.helper().getPlayerById("p1")->photoPath, "/tmp/a.jpg");
}

TEST(ProfileState, EventsAndSessionGroups) {
    PlayersDb f;
    ProfileState state(f.helper(), f.store(completePlayer("p1", "Ana", {EventType::airPistol10m})));
    state.addEvent(EventType::rapidFire25m);
    // Adding the same event again changes nothing, so one starting event plus one new one gives 2.
    state.addEvent(EventType::rapidFire25m);
    EXPECT_EQ(state.player().events.size(), 2u);
    save(f.helper(),
         storedSession("a", "p1", MatchMode::match40, 1, 1, 0, "2024-01-01T10:00:00.000"));
    save(f.helper(),
         storedSession("b", "p1", MatchMode::match40, 1, 1, 0, "2024-02-01T10:00:00.000"));
    save(f.helper(),
         storedSession("c", "p1", MatchMode::practice, 1, 1, 0, "2024-03-01T10:00:00.000"));
    state.loadSessions();
    const auto groups = state.orderedGroups();
    ASSERT_EQ(groups.size(), 2u);
    // Practice holds the latest session (March) and comes first. Within match40, February's "b"
    // stands before January's "a".
    EXPECT_EQ(groups[0].first, MatchMode::practice);
    EXPECT_EQ(groups[1].first, MatchMode::match40);
    EXPECT_EQ(groups[1].second.front().id, "b");
    EXPECT_EQ(state.sessionsByType().count("MatchMode.match40"), 1u);
}

// ---- Resume: lists, clean and a failing delete ----

TEST(SessionResume, ListsAndCleansEmptySessions) {
    TempFolder logs;
    // Log output goes to a temporary folder for the length of this test, and the setting is
    // cleared again at the end.
    AppLogger::setDocumentsFolder(QString::fromStdString(logs.path()));
    PlayersDb f;
    Player p = f.store(completePlayer("p1", "Ana"));
    save(f.helper(),
         storedSession("full", "p1", MatchMode::match60, 1, 2, 0, "2024-01-01T10:00:00.000"));
    save(f.helper(),
         storedSession("sighting", "p1", MatchMode::match60, 1, 0, 2, "2024-02-01T10:00:00.000"));
    save(f.helper(),
         storedSession("empty1", "p1", MatchMode::match60, 1, 0, 0, "2024-03-01T10:00:00.000"));
    save(f.helper(),
         storedSession("empty2", "p1", MatchMode::match60, 1, 0, 0, "2024-04-01T10:00:00.000"));
    // Also without shots, but of another mode: the match60 model must neither list it nor offer it
    // for cleaning, hence 4 sessions and not 5.
    save(f.helper(), storedSession("other", "p1", MatchMode::practice, 1, 0, 0));
    SessionResumeModel model(f.helper(), p, MatchMode::match60);
    model.load();
    ASSERT_EQ(model.sessions().size(), 4u);
    EXPECT_EQ(model.sessions().front().id, "empty2");
    const auto empty = model.emptySessions();
    ASSERT_EQ(empty.size(), 2u);  // the sighting-only session holds data

    // One of the two cannot be deleted: the other goes, and the count says 1.
    sql::execute(f.db(),
                 "CREATE TRIGGER keep_empty1 BEFORE DELETE ON sessions WHEN old.id = 'empty1' "
                 "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    // deleteAll carries on past a session it cannot delete and returns how many went, while
    // deleteSession lets the same failure through to its caller.
    EXPECT_EQ(model.deleteAll(empty), 1);
    EXPECT_THROW(model.deleteSession("empty1"), std::exception);
    model.load();
    // Of the four, only "empty2" is gone; the reload still finds the blocked "empty1".
    EXPECT_EQ(model.sessions().size(), 3u);
    // Pending log writes must finish before the folder setting is cleared and the temporary folder
    // goes out of scope.
    AppLogger::waitForIdle();
    AppLogger::setDocumentsFolder({});
}

}  // namespace
}  // namespace korvex::test
