/*
 * Exercises how player profiles, their events and their PINs are stored, updated, listed and
 * deleted through the database helper. The fixture installs a fake clock, opens a database under
 * it and lowers the hash rounds, so stored times and computed ages are exact values. Tests write
 * through the helper and read back either through it or with raw SQL, which shows the stored PIN
 * text and can plant rows the helper would refuse. The last two tests leave the fixture aside and
 * check the hash functions and the default round count directly.
 */
#include <gtest/gtest.h>

#include "core/clock.h"
#include "database/pin_hash.h"
#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"

namespace korvex::test {
namespace {

// Few hash rounds keep the suite fast; every hash names its own round count.
constexpr int kTestRounds = 1000;

// Returns a player that insertion accepts, with the PIN still in clear; hashing happens on the way
// into the table. Left-handedness is set on purpose, so that a test can see it kept on insert and
// later turned round by a profile change.
Player makePlayer(const std::string& id, const std::string& pin = "1234") {
    Player player{.id = id, .name = "Ana", .age = 30, .isAirPistol = false, .isMale = false, .pin = pin};
    player.eventType = EventType::airRifle10m;
    player.isRightHanded = false;
    player.mobile = "+44 1234 567890";
    player.club = "Riverside";
    return player;
}

// Member order matters: the clock exists before the scope that installs it, and the database comes
// last. Destruction runs in reverse, so the database goes away while the fake clock is still
// installed.
class PlayerStoreTest : public ::testing::Test {
protected:
    void SetUp() override { f.helper().setPinHashIterations(kTestRounds); }

    // Reads the column itself, because verifyPlayerPin accepts both a hash and an older plain text
    // and so cannot tell which of the two is stored.
    std::string storedPin(const std::string& id) {
        return sql::queryValue(f.db(), "SELECT pin FROM players WHERE id = ?", {id}).get<std::string>();
    }

    // The age checks below count from this day: a birth date of 1 June 1993 gives 31, while 2 June
    // 1993 still gives 30.
    FakeClock clock{DateTime::local(2024, 6, 1, 12)};
    ScopedClock scoped{clock};
    DatabaseFixture f;
};

TEST_F(PlayerStoreTest, ANewPlayerReadsBackWithItsEventsAndAHashedPin) {
    Player player = makePlayer("p1");
    // The first event names another player and the second brings its own id. Both must end up
    // under the inserted player, whatever the event itself says.
    player.events = {PlayerEvent{.playerId = "elsewhere", .eventType = EventType::airRifle10m, .isPrimary = true},
                     PlayerEvent{.id = 99, .playerId = "p1", .eventType = EventType::airPistol10m}};
    EXPECT_EQ(f.helper().insertPlayer(player), "p1");

    const auto loaded = f.helper().getPlayerById("p1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, "Ana");
    EXPECT_FALSE(loaded->isMale);
    EXPECT_FALSE(loaded->isRightHanded) << "the form's dominant hand is kept";
    EXPECT_EQ(loaded->mobile, "+44 1234 567890");
    EXPECT_EQ(loaded->eventType, EventType::airRifle10m);
    EXPECT_EQ(loaded->createdAt, clock.now());
    ASSERT_EQ(loaded->events.size(), 2u);
    for (const auto& event : loaded->events) EXPECT_EQ(event.playerId, "p1");

    const std::string pin = storedPin("p1");
    EXPECT_TRUE(pin::isHash(pin));
    // A loaded player carries the hash and not the PIN, which is why an update with a loaded
    // player has to leave a hash as it is instead of hashing it again.
    EXPECT_EQ(loaded->pin, pin);
    EXPECT_TRUE(f.helper().verifyPlayerPin("p1", "1234"));
    // Besides a near miss, this tries a leading space, which must not be trimmed away, the empty
    // text, and a piece of the hash format itself.
    for (const char* wrong : {"1235", " 1234", "", "pbkdf2"}) EXPECT_FALSE(f.helper().verifyPlayerPin("p1", wrong)) << wrong;
}

// With an empty event list the row is derived from the player's eventType and is not marked
// primary. If eventType is unset too, no row is written.
TEST_F(PlayerStoreTest, APlayerWithoutEventsGetsOneRowForItsEventOrNone) {
    f.helper().insertPlayer(makePlayer("p1"));
    const auto events = f.helper().getPlayerEvents("p1");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventType, EventType::airRifle10m);
    EXPECT_FALSE(events[0].isPrimary);

    Player none = makePlayer("p2");
    none.eventType.reset();
    f.helper().insertPlayer(none);
    EXPECT_TRUE(f.helper().getPlayerEvents("p2").empty());
}

// Replacing the row by delete and insert would cascade to the sessions and their shots, so the
// surviving counts show a true update. The new name and PIN are taken over, while createdAt stays
// at 12:00 although the clock has moved to 13:00.
TEST_F(PlayerStoreTest, InsertingAStoredIdUpdatesInPlaceAndKeepsItsSessions) {
    f.helper().insertPlayer(makePlayer("p1"));
    Session session = storedSession("s1", "p1");
    // 600 seconds come back below as a totalTrainingTime of 10, so the player's total is counted
    // in minutes.
    session.elapsedTime = std::chrono::seconds(600);
    save(f.helper(), session);
    f.helper().completeSession("s1", "p1", 97.5);

    clock.advance(std::chrono::hours(1));
    // This object is built afresh and knows nothing of the completed session, so the second insert
    // must not write its own totals over the stored ones.
    Player again = makePlayer("p1", "5678");
    again.name = "Ana Maria";
    f.helper().insertPlayer(again);

    EXPECT_EQ(count(f.db(), "sessions"), 1);
    EXPECT_EQ(count(f.db(), "shots"), 6);
    const auto loaded = f.helper().getPlayerById("p1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, "Ana Maria");
    EXPECT_EQ(loaded->totalSessions, 1);
    EXPECT_EQ(loaded->bestScore, 97.5);
    EXPECT_EQ(loaded->totalTrainingTime, 10);
    EXPECT_EQ(loaded->createdAt, DateTime::local(2024, 6, 1, 12));
    EXPECT_TRUE(f.helper().verifyPlayerPin("p1", "5678"));
}

// Both ways of writing a whole player refuse an empty PIN. The failed insert leaves no row behind,
// and the failed update leaves the earlier hash working.
TEST_F(PlayerStoreTest, AnEmptyPinIsNeverStored) {
    EXPECT_THROW(f.helper().insertPlayer(makePlayer("p1", "")), DatabaseException);
    EXPECT_EQ(count(f.db(), "players"), 0);

    f.helper().insertPlayer(makePlayer("p1"));
    Player emptied = *f.helper().getPlayerById("p1");
    emptied.pin.clear();
    EXPECT_THROW(f.helper().updatePlayer(emptied), DatabaseException);
    EXPECT_TRUE(f.helper().verifyPlayerPin("p1", "1234"));
}

struct PinCase {
    const char* name;
    const char* pin;
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PinCase. Failures then show the case name instead of raw bytes.
void PrintTo(const PinCase& c, std::ostream* os) { *os << c.name; }

class UpdatePinTest : public PlayerStoreTest, public ::testing::WithParamInterface<PinCase> {};

// An accepted PIN replaces the old one at once; a refused one leaves the old PIN valid. The error
// has two layers: a general message for the failed operation and the actual reason in the details.
TEST_P(UpdatePinTest, OnlyFourDigitsAreStored) {
    f.helper().insertPlayer(makePlayer("p1"));
    const PinCase& c = GetParam();
    if (c.accepted) {
        f.helper().updatePlayerPin("p1", c.pin);
        EXPECT_TRUE(f.helper().verifyPlayerPin("p1", c.pin));
        EXPECT_FALSE(f.helper().verifyPlayerPin("p1", "1234"));
        return;
    }
    try {
        f.helper().updatePlayerPin("p1", c.pin);
        // FAIL records the failure and returns, so the check after the try block is reached only
        // by way of the handler.
        FAIL() << "accepted " << c.pin;
    } catch (const DatabaseException& e) {
        EXPECT_EQ(e.message(), "Failed to update PIN");
        EXPECT_EQ(e.details(), "DatabaseException: PIN must be exactly 4 digits");
    }
    EXPECT_TRUE(f.helper().verifyPlayerPin("p1", "1234"));
}

// "0042" must be handled as text, since a detour through a number would lose its zeros. The last
// case has four digits of another script, which take eight bytes in UTF-8; they are refused as
// well.
INSTANTIATE_TEST_SUITE_P(Cases, UpdatePinTest,
                         ::testing::Values(PinCase{"leadingZeros", "0042", true}, PinCase{"nines", "9999", true},
                                           PinCase{"letter", "12a4", false}, PinCase{"fiveDigits", "12345", false},
                                           PinCase{"empty", "", false}, PinCase{"otherDigits", "١٢٣٤", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A PIN still stored in clear is upgraded by the first correct entry. A wrong entry must leave the
// column as it was, and the second correct entry then runs against the hash.
TEST_F(PlayerStoreTest, APinOfAnOlderFileVerifiesAndIsThenKeptHashed) {
    addPlayer(f.db(), "old");
    sql::execute(f.db(), "UPDATE players SET pin = '4321' WHERE id = 'old'");
    EXPECT_FALSE(f.helper().verifyPlayerPin("old", "4320"));
    EXPECT_EQ(storedPin("old"), "4321");
    EXPECT_TRUE(f.helper().verifyPlayerPin("old", "4321"));
    EXPECT_TRUE(pin::isHash(storedPin("old")));
    EXPECT_TRUE(f.helper().verifyPlayerPin("old", "4321"));

    addPlayer(f.db(), "older");
    sql::execute(f.db(), "UPDATE players SET pin = '1111' WHERE id = 'older'");
    // The result counts the rows converted: 1 here, because "old" was already hashed above, and 0
    // on the next run.
    EXPECT_EQ(f.helper().hashPlainStoredPins(), 1);
    EXPECT_TRUE(f.helper().verifyPlayerPin("older", "1111"));
    EXPECT_EQ(f.helper().hashPlainStoredPins(), 0);
}

// An empty stored PIN must not match an empty entry, or such a profile would open to anyone. The
// row is also hidden from both the single read and the list, and an unknown id is refused in the
// same way.
TEST_F(PlayerStoreTest, AProfileWithoutAPinOpensToNobodyAndIsLeftOutOfTheList) {
    f.helper().insertPlayer(makePlayer("p1"));
    addPlayer(f.db(), "nopin");
    sql::execute(f.db(), "UPDATE players SET pin = '' WHERE id = 'nopin'");

    EXPECT_FALSE(f.helper().verifyPlayerPin("nopin", ""));
    EXPECT_FALSE(f.helper().verifyPlayerPin("nopin", "1234"));
    EXPECT_FALSE(f.helper().verifyPlayerPin("missing", "1234"));
    EXPECT_FALSE(f.helper().getPlayerById("nopin"));
    const auto players = f.helper().getAllPlayers();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0].id, "p1");
}

TEST_F(PlayerStoreTest, NoPinReachesTheConsole) {
    // Has to exist before the first helper call, so that the output of the insert and the PIN
    // change is captured too.
    DebugCapture capture;
    Player player = makePlayer("p1", "9753");
    f.helper().insertPlayer(player);
    f.helper().updatePlayerPin("p1", "8642");
    f.helper().verifyPlayerPin("p1", "8642");
    // This is the old PIN, so the path of a failed verification is covered as well.
    f.helper().verifyPlayerPin("p1", "9753");
    sql::execute(f.db(), "UPDATE players SET age = 'old' WHERE id = 'p1'");  // makes the row unreadable
    f.helper().getAllPlayers();
    // Shows that the capture works and that the unreadable row was reported; with no lines
    // captured, the loop below would pass without checking anything.
    EXPECT_TRUE(capture.contains("Error parsing player data: "));
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.find("9753"), std::string::npos) << line;
        EXPECT_EQ(line.find("8642"), std::string::npos) << line;
        EXPECT_EQ(line.find("pbkdf2"), std::string::npos) << line;
    }
}

// The one-minute steps between the inserts give the order c, b, a. An age follows from the birth
// date where there is one, so the 99 given for "b" becomes 30, while "c" has no birth date and
// keeps its 44.
TEST_F(PlayerStoreTest, PlayersComeMostRecentlyActiveFirstWithTheirAgeBroughtUpToDate) {
    Player older = makePlayer("a");
    older.dob = DateTime::local(1993, 6, 1);  // 31 today
    f.helper().insertPlayer(older);
    clock.advance(std::chrono::minutes(1));
    Player tomorrow = makePlayer("b");
    tomorrow.dob = DateTime::local(1993, 6, 2);  // 30 until tomorrow
    tomorrow.age = 99;
    f.helper().insertPlayer(tomorrow);
    clock.advance(std::chrono::minutes(1));
    Player noDob = makePlayer("c");
    noDob.age = 44;
    f.helper().insertPlayer(noDob);

    const auto players = f.helper().getAllPlayers();
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0].id, "c");
    EXPECT_EQ(players[0].age, 44);
    EXPECT_EQ(players[1].id, "b");
    EXPECT_EQ(players[1].age, 30);
    EXPECT_EQ(players[2].age, 31);
    // Looks at the table too: the corrected age must be stored and not just filled into the
    // returned objects. Player "a" was built with 30 and is stored with 31.
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT age FROM players WHERE id = 'a'"), 31);
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT age FROM players WHERE id = 'b'"), 30);
}

TEST_F(PlayerStoreTest, UpdatingValidatesAndNeedsAStoredRow) {
    f.helper().insertPlayer(makePlayer("p1"));
    Player player = *f.helper().getPlayerById("p1");

    struct Case {
        std::string name;
        int age;
        const char* error;
    };
    // The last case breaks two rules at once and expects the name error, which fixes the order of
    // the checks: name before age.
    for (const Case& c : {Case{"Ana", 7, "Age must be between 8 and 100"}, Case{"Ana", 101, "Age must be between 8 and 100"},
                          Case{"", 200, "Player name cannot be empty"}}) {
        Player changed = player;
        changed.name = c.name;
        changed.age = c.age;
        try {
            f.helper().updatePlayer(changed);
            FAIL() << c.name << " " << c.age;
        } catch (const DatabaseException& e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }
    Player valid = player;
    // The upper limit is inclusive: 100 is accepted where 101 was refused.
    valid.age = 100;
    valid.name = "Ana B";
    f.helper().updatePlayer(valid);
    EXPECT_EQ(f.helper().getPlayerById("p1")->name, "Ana B");
    EXPECT_TRUE(f.helper().verifyPlayerPin("p1", "1234")) << "the stored hash is written back unchanged";

    // Valid apart from its id, so the error can only come from the missing row. The final count
    // shows that an update does not insert.
    Player unknown = valid;
    unknown.id = "ghost";
    try {
        f.helper().updatePlayer(unknown);
        FAIL();
    } catch (const DatabaseException& e) {
        EXPECT_EQ(e.message(), "No player found with ID: ghost");
    }
    EXPECT_EQ(count(f.db(), "players"), 1);
}

TEST_F(PlayerStoreTest, ProfileChangesWriteOnlyTheFieldsGiven) {
    f.helper().insertPlayer(makePlayer("p1"));
    // An empty set of changes is allowed and must not fail for want of columns to write.
    f.helper().updatePlayerProfile("p1", {});
    f.helper().updatePlayerProfile(
        "p1", {.dob = DateTime::local(2010, 6, 2), .email = "ana@example.org", .profileVersion = 1, .isRightHanded = true});
    const auto row = *sql::queryFirst(f.db(), "SELECT * FROM players WHERE id = 'p1'");
    // The age was not given but follows from the new birth date: born on 2 June 2010, the player
    // is still 13 on 1 June 2024.
    EXPECT_EQ(row["age"], 13);
    EXPECT_EQ(row["email"], "ana@example.org");
    EXPECT_EQ(row["mobile"], "+44 1234 567890");
    EXPECT_EQ(row["profileVersion"], 1);
    EXPECT_EQ(row["isRightHanded"], 1);
}

TEST_F(PlayerStoreTest, EventsComeMostRecentlyUsedFirstThenNeverUsed) {
    f.helper().insertPlayer(makePlayer("p1"));  // airRifle10m, never used
    f.helper().insertPlayerEvent(PlayerEvent{.playerId = "p1", .eventType = EventType::airPistol10m});
    f.helper().insertPlayerEvent(PlayerEvent{.playerId = "p1", .eventType = EventType::airPistol10m});
    f.helper().insertPlayerEvent(PlayerEvent{.playerId = "p1", .eventType = EventType::standardPistol25m});
    // One row comes from insertPlayer and two from the calls above; the repeated airPistol10m adds
    // none.
    EXPECT_EQ(count(f.db(), "player_events"), 3);

    // The clock is set before each use so that the two times differ by a month; standardPistol25m,
    // used later, must come first.
    clock.set(DateTime::local(2024, 5, 1));
    f.helper().updateEventLastUsed("p1", EventType::airPistol10m);
    clock.set(DateTime::local(2024, 6, 1));
    f.helper().updateEventLastUsed("p1", EventType::standardPistol25m);

    const auto events = f.helper().getPlayerEvents("p1");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].eventType, EventType::standardPistol25m);
    EXPECT_EQ(events[1].eventType, EventType::airPistol10m);
    EXPECT_EQ(events[2].eventType, EventType::airRifle10m);
}

TEST_F(PlayerStoreTest, DeletingAPlayerTakesEverythingThatIsTheirs) {
    f.helper().insertPlayer(makePlayer("p1"));
    save(f.helper(), storedSession("s1", "p1"));
    // The performance memory names the player without a key to it.
    sql::execute(f.db(),
                 "INSERT INTO player_performance_rag (player_id, event_type, match_mode) VALUES (?, ?, ?)",
                 {"p1", "airPistol10m", "COMMON"});
    f.helper().deletePlayer("p1");
    for (const char* table : {"players", "player_events", "sessions", "series", "shots", "player_performance_rag"}) {
        EXPECT_EQ(count(f.db(), table), 0) << table;
    }
    // Deleting an unknown id is no error, unlike updating one.
    EXPECT_NO_THROW(f.helper().deletePlayer("ghost"));
}

// Two hashes of one PIN differ by their salt, yet both verify, since the text carries what the
// check needs. forStorage passes a hash through unchanged, hashes a plain PIN and throws on an
// empty one.
TEST(PinHashTest, HashesAreSaltedSelfDescribingAndChecked) {
    const std::string a = pin::hash("2468", 50);
    const std::string b = pin::hash("2468", 50);
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_EQ(a.rfind("pbkdf2-sha256$50$", 0), 0u);
    EXPECT_TRUE(pin::isHash(a));
    EXPECT_TRUE(pin::matches(a, "2468"));
    EXPECT_TRUE(pin::matches(b, "2468"));
    EXPECT_FALSE(pin::matches(a, "2469"));
    EXPECT_FALSE(pin::matches(a, ""));
    EXPECT_EQ(pin::forStorage(a, 50), a);
    EXPECT_TRUE(pin::isHash(pin::forStorage("2468", 50)));
    EXPECT_THROW(pin::forStorage("", 50), std::invalid_argument);

    std::string tampered = a;
    // Picks a character that differs from the present one, so the text is sure to change while
    // keeping its form.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    EXPECT_FALSE(pin::matches(tampered, "2468"));
    // Not a hash text: compared as a PIN kept in clear.
    EXPECT_FALSE(pin::isHash("pbkdf2-sha256$0$00$00"));
    EXPECT_TRUE(pin::matches("1357", "1357"));
    EXPECT_FALSE(pin::matches("", ""));
}

// Builds its own helper because the fixture would lower the round count. The folder is declared
// first, so it outlives the database inside it.
TEST(PinHashTest, TheDefaultRoundCountIsWrittenIntoTheHash) {
    TempFolder folder;
    DatabaseHelper helper(QString::fromStdString(folder.path()));
    helper.insertPlayer(makePlayer("p1"));
    const auto pin = sql::queryValue(helper.database(), "SELECT pin FROM players").get<std::string>();
    EXPECT_EQ(pin.rfind("pbkdf2-sha256$" + std::to_string(DatabaseHelper::kDefaultPinHashIterations) + "$", 0), 0u);
}

}  // namespace
}  // namespace korvex::test
