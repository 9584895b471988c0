/*
 * Checks how Player and PlayerEvent are built, turned into rows by toMap and read back by fromMap,
 * and which defaults and display texts they derive. The PlayerTest fixture holds the clock at 14
 * June 2025, 09:30, so ages and time fallbacks have fixed answers, and it supplies one complete
 * row that the tests alter by key. Some bad fields fall back to a default while others make
 * fromMap throw, and the tests keep the two groups apart. The validator and PlayerEvent tests run
 * outside the fixture, and the latter installs its own clock.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "console_capture.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/models/player.h"

using namespace korvex;
using korvex::test::ConsoleCapture;

namespace {

// The clock must be declared before the ScopedClock that refers to it: members are built in this
// order and destroyed in reverse, so the clock outlives its installation.
class PlayerTest : public testing::Test {
protected:
    FakeClock clock_{DateTime::local(2025, 6, 14, 9, 30)};
    ScopedClock scoped_{clock_};

    // A full row as the store would hand it over.
    static Json row() {
        // Several tests lean on these values: gender "female", isAirPistol 0, updatedAt one day
        // after lastActive, and the pin "4321" that must not reach the console. There is no
        // "isMale" key, so a test that sets one adds it beside the gender.
        return json::parse(
            R"({"id":"p1","name":"Ana","age":19,"isAirPistol":0,)"
            R"("eventType":"airRifle10m","gender":"female","photoPath":null,)"
            R"("lastActive":"2025-01-02T03:04:05.000","createdAt":"2024-01-01T00:00:00.000",)"
            R"("updatedAt":"2025-01-03T00:00:00.000","totalSessions":4,"bestScore":101.5,)"
            R"("averageScore":99.0,"totalTrainingTime":125,"pin":"4321",)"
            R"("trainingPreferences":null,"announcementPreferences":null,)"
            R"("hardwarePreferences":null,"dob":null,"mobile":null,"email":null,)"
            R"("club":null,"coachName":null,"state":null,"country":null,)"
            R"("profileVersion":1,"isRightHanded":1,"undo_system_enabled":0,)"
            R"("undo_system_enabled_date":null,"undo_system_reason":null})");
    }
    // Replaces the key if the row has it and adds it otherwise. Each call starts from a new row,
    // so cases cannot affect one another.
    static Json rowWith(const char* key, Json value) {
        Json r = row();
        r[key] = std::move(value);
        return r;
    }
    // A missing key and a null value are different inputs to fromMap, and several fields treat
    // them differently; this makes the missing one.
    static Json rowWithout(const char* key) {
        Json r = row();
        r.erase(key);
        return r;
    }
};

}  // namespace

TEST_F(PlayerTest, RowKeysAndForms) {
    // updatedAt and the preferences are left out on purpose of the initializer, so the row below
    // also shows what fills them in.
    const Player p{.id = "p7",
                   .name = "Ravi",
                   .age = 30,
                   .isAirPistol = true,
                   .isMale = true,
                   .lastActive = DateTime::local(2025, 6, 1, 8),
                   .createdAt = DateTime::local(2024, 2, 3, 4, 5, 6, 7),
                   .bestScore = 580.0,
                   .pin = "1234",
                   .eventType = EventType::airPistol10m,
                   .dob = DateTime::local(1995, 3, 4),
                   .undoSystemEnabledDate = DateTime::fromMillisecondsSinceEpoch(1500)};
    const Json m = p.toMap();
    // Joins the keys in the order they are written, which checks the set of columns and their
    // sequence in a single comparison.
    std::string keys;
    for (const auto& [k, v] : m.items())
        keys += k + ",";
    EXPECT_EQ(keys,
              "id,name,age,isAirPistol,eventType,gender,photoPath,lastActive,createdAt,updatedAt,"
              "totalSessions,bestScore,averageScore,totalTrainingTime,pin,trainingPreferences,"
              "announcementPreferences,hardwarePreferences,dob,mobile,email,club,coachName,state,"
              "country,profileVersion,isRightHanded,undo_system_enabled,undo_system_enabled_date,"
              "undo_system_reason,");
    EXPECT_EQ(json::dump(m[std::string("age")]), "30");
    EXPECT_EQ(m["isAirPistol"], 1);
    EXPECT_EQ(m["eventType"], "airPistol10m");
    EXPECT_EQ(m["gender"], "male");
    EXPECT_EQ(m["createdAt"], "2024-02-03T04:05:06.007");
    // Not set on the player, so this is the time of the fake clock.
    EXPECT_EQ(m["updatedAt"], "2025-06-14T09:30:00.000");
    // Scores are written as floating numbers even when whole, so 580 keeps its ".0" and reads back
    // as the same kind.
    EXPECT_EQ(json::dump(m["bestScore"]), "580.0");
    EXPECT_EQ(json::dump(m["averageScore"]), "0.0");
    // Preferences go into a single column as JSON text, not as a nested object. The values are
    // those chosen for the airPistol10m event, with useV2Paper false.
    EXPECT_EQ(m["hardwarePreferences"],
              R"({"ledBrightness":75,"paperTime":200,"stepTime":15,"stepCount":1,"paperEco":0,)"
              R"("useV2Paper":false})");
    EXPECT_EQ(m["dob"], "1995-03-04T00:00:00.000");
    EXPECT_EQ(m["isRightHanded"], 1);
    EXPECT_EQ(m["undo_system_enabled"], 0);
    // This date is stored as integer milliseconds since the epoch, unlike the other dates, which
    // are ISO text.
    EXPECT_EQ(m["undo_system_enabled_date"], 1500);
    EXPECT_TRUE(m["photoPath"].is_null());
}

TEST_F(PlayerTest, RowRoundTrip) {
    TrainingPreferences training;
    training.followThroughDuration = 6;
    training.academyTour.modeDetailsSeen.set("rankMe", true);
    // The first player leaves most fields at their defaults; the second sets nearly everything,
    // with quotes and non-ASCII letters in the name and a microsecond in lastActive, to catch
    // losses in escaping or precision.
    const Player players[] = {
        {.name = "Plain",
         .age = 25,
         .isAirPistol = false,
         .isMale = true,
         .pin = "0000",
         .eventType = EventType::airPistol10m},
        {.id = "p2",
         .name = "Full \"Quote\" Ünï",
         .age = 17,
         .isAirPistol = true,
         .isMale = false,
         .photoPath = "/photos/p2.png",
         .lastActive = DateTime::local(2025, 1, 1, 1, 1, 1, 1, 1),
         .createdAt = DateTime::local(2020, 12, 31),
         .totalSessions = 12,
         .bestScore = 99.9,
         .averageScore = 97.25,
         .totalTrainingTime = 600,
         .pin = "9876",
         .trainingPreferences = training,
         .announcementPreferences = {.isEnabled = false, .volume = 0.3},
         .eventType = EventType::rapidFire25m,
         .dob = DateTime::local(2008, 6, 15),
         .mobile = "+91 98765 43210",
         .email = "a@b.cc",
         .club = "Club",
         .coachName = "Coach",
         .state = "State",
         .country = "Country",
         .profileVersion = 1,
         .isRightHanded = false,
         .undoSystemEnabled = true,
         .undoSystemEnabledDate = DateTime::fromMillisecondsSinceEpoch(1700000000123),
         .undoSystemReason = "testing"},
    };
    for (const auto& p : players) {
        const Player back = Player::fromMap(p.toMap());
        // Equality alone proves little, because players with different pins compare equal in
        // CurrentEventAndCopy. The comparison of the dumped rows and of the three preference
        // objects covers the remaining fields.
        EXPECT_EQ(back, p);
        EXPECT_EQ(json::dump(back.toMap()), json::dump(p.toMap()));
        EXPECT_EQ(back.trainingPreferences, p.trainingPreferences);
        EXPECT_EQ(back.announcementPreferences, p.announcementPreferences);
        EXPECT_EQ(back.hardwarePreferences, p.hardwarePreferences);
    }
    // A stored player always has an event: one without reads back with its discipline's.
    EXPECT_EQ(Player::fromMap(Player{.isAirPistol = true, .pin = "1"}.toMap()).eventType,
              EventType::airPistol10m);
}

TEST_F(PlayerTest, LenientFields) {
    EXPECT_FALSE(Player::fromMap(row()).isMale);
    // Spelling matters: "Male" and 1 count as male, "MALE" does not, and null does not either,
    // while a row without the key defaults to male. When "isMale" is present it wins over the
    // row's "female", but it has to be the number 1; a JSON true is not accepted as such.
    const struct {
        Json row;
        bool male;
    } sexes[] = {
        {rowWith("gender", "Male"), true},   {rowWith("gender", 1), true},
        {rowWith("gender", "MALE"), false},  {rowWith("gender", nullptr), false},
        {rowWithout("gender"), true},        {rowWith("isMale", 1), true},
        {rowWith("isMale", nullptr), false}, {rowWith("isMale", true), false},
    };
    for (const auto& c : sexes)
        EXPECT_EQ(Player::fromMap(c.row).isMale, c.male) << c.row;

    // Without a usable event the discipline flag decides: the row's isAirPistol 0 gives the air
    // rifle, and after switching it to 1 an unknown event name gives the air pistol.
    Json noEvent = rowWithout("eventType");
    EXPECT_EQ(Player::fromMap(noEvent).eventType, EventType::airRifle10m);
    noEvent["eventType"] = "bogus";
    noEvent["isAirPistol"] = 1;
    EXPECT_EQ(Player::fromMap(noEvent).eventType, EventType::airPistol10m);

    EXPECT_FALSE(Player::fromMap(rowWith("isRightHanded", 0)).isRightHanded);
    // Any non-zero integer counts as true, and a missing key means right-handed.
    EXPECT_TRUE(Player::fromMap(rowWith("isRightHanded", 2)).isRightHanded);
    EXPECT_TRUE(Player::fromMap(rowWithout("isRightHanded")).isRightHanded);
    EXPECT_EQ(Player::fromMap(rowWithout("age")).age, 25);
    // A fractional age is cut, not rounded: 19.9 becomes 19.
    EXPECT_EQ(Player::fromMap(rowWith("age", 19.9)).age, 19);

    // Activity dates never fail: "lastActive" wins when present, even as null.
    Json noLast = rowWithout("lastActive");
    // With the key gone, the row's updatedAt of 3 January 2025 steps in. A null does not get that
    // far and reads as the current time.
    EXPECT_EQ(Player::fromMap(noLast).lastActive, DateTime::local(2025, 1, 3));
    EXPECT_EQ(Player::fromMap(rowWith("lastActive", nullptr)).lastActive, clock_.now());
    {
        ConsoleCapture console;
        // Unreadable text, a number and an empty string all give the clock's time instead of an
        // error, so one damaged timestamp does not make the player unreadable.
        EXPECT_EQ(Player::fromMap(rowWith("createdAt", "yesterday")).createdAt, clock_.now());
        EXPECT_EQ(Player::fromMap(rowWith("createdAt", 12)).createdAt, clock_.now());
        EXPECT_EQ(Player::fromMap(rowWith("createdAt", "")).createdAt, clock_.now());
        EXPECT_TRUE(console.has("Error parsing date: yesterday"));
    }
    {
        ConsoleCapture console;
        // A bad birth date is dropped, not replaced by today, which would turn the shooter into a
        // newborn. This leniency covers text; a number in this column makes fromMap throw, as
        // BadRowsFailWithoutPrintingThePin checks.
        EXPECT_FALSE(Player::fromMap(rowWith("dob", "15/06/2005")).dob);
        EXPECT_FALSE(Player::fromMap(rowWith("dob", "")).dob);
        EXPECT_TRUE(console.has("Error parsing dob: "));
    }
}

TEST_F(PlayerTest, PreferenceColumnsFallBack) {
    // There are two kinds of message per column. Text that cannot be read as a JSON object, such
    // as "[]" or an empty string, reports the type name followed by JSON; a value that is not text
    // at all reports the column in plain words.
    const struct {
        const char* key;
        Json value;
        const char* printed;
    } cases[] = {
        {"trainingPreferences", "{not json", "Error parsing TrainingPreferences JSON: "},
        {"trainingPreferences", 5, "Error parsing training preferences: "},
        {"announcementPreferences", "[]", "Error parsing AnnouncementPreferences JSON: "},
        {"announcementPreferences", Json::object(), "Error parsing announcement preferences: "},
        {"hardwarePreferences", "", "Error parsing HardwarePreferences JSON: "},
        {"hardwarePreferences", true, "Error parsing hardware preferences: "},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        const Player p = Player::fromMap(rowWith(c.key, c.value));
        EXPECT_TRUE(console.has(c.printed)) << c.key << "\n" << console.joined();
        // The row's other two preference columns are null, so all three must come out as plain
        // defaults whichever column is damaged.
        EXPECT_EQ(p.trainingPreferences, TrainingPreferences{});
        EXPECT_EQ(p.announcementPreferences, AnnouncementPreferences{});
        EXPECT_EQ(p.hardwarePreferences, HardwarePreferences{});
    }
    // An empty column reads as the plain defaults (V2 drive), not the event's.
    EXPECT_TRUE(Player::fromMap(row()).hardwarePreferences.useV2Paper);
}

TEST_F(PlayerTest, BadRowsFailWithoutPrintingThePin) {
    // Each error has to name the offending column in quotes, so a broken row can be traced. Types
    // are strict here: 1.0 is refused where an integer is expected, and the last undo date fits in
    // 64 bits but lies beyond what a date can hold.
    const struct {
        Json row;
        const char* error;
    } cases[] = {
        {rowWith("pin", ""), "PIN is mandatory for all players"},
        {rowWith("pin", nullptr), "PIN is mandatory for all players"},
        {rowWithout("pin"), "PIN is mandatory for all players"},
        {rowWith("pin", 4321), "\"pin\""},
        {rowWithout("id"), "\"id\""},
        {rowWith("name", 7), "\"name\""},
        {rowWith("age", "19"), "\"age\""},
        {rowWith("bestScore", "101.5"), "\"bestScore\""},
        {rowWith("dob", 20050615), "\"dob\""},
        {rowWith("photoPath", false), "\"photoPath\""},
        {rowWith("email", 1), "\"email\""},
        {rowWith("isRightHanded", 1.0), "\"isRightHanded\""},
        {rowWith("undo_system_enabled_date", 1.5), "\"undo_system_enabled_date\""},
        {rowWith("undo_system_enabled_date", 9000000000000000000LL),
         "\"undo_system_enabled_date\""},
        {rowWith("undo_system_reason", Json::array()), "\"undo_system_reason\""},
        {Json::array(), "\"player\""},
    };
    for (const auto& c : cases) {
        // A new capture per row, so a message left by an earlier case cannot satisfy the checks of
        // this one.
        ConsoleCapture console;
        try {
            Player::fromMap(c.row);
            // Reached when fromMap returns normally; without it an accepted bad row would go
            // unnoticed until the console checks.
            ADD_FAILURE() << "accepted " << c.row;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_TRUE(console.has("Error in Player.fromMap: ")) << console.joined();
        EXPECT_TRUE(console.has("Problematic data: ")) << console.joined();
        // The row is logged as problematic data, so the pin has to be removed or masked first.
        // That must also hold for the case where the pin arrives as the number 4321 instead of
        // text.
        EXPECT_FALSE(console.has("4321")) << console.joined();
    }
}

TEST_F(PlayerTest, HardwareDefaultsChosenByEventAtConstruction) {
    const Player rifle3p{.name = "a", .age = 20, .pin = "1111", .eventType = EventType::rifle3P50m};
    // The values stand for ledBrightness, paperTime, stepTime, stepCount, paperEco and useV2Paper.
    // Three positions differs from the air rifle below in having the light at 0 and a paper time
    // of 200 instead of 100.
    EXPECT_EQ(rifle3p.hardwarePreferences, (HardwarePreferences{0, 200, 15, 1, 0, false}));
    const Player rifle{.name = "a", .age = 20, .isAirPistol = false, .pin = "1111"};
    EXPECT_EQ(rifle.hardwarePreferences, (HardwarePreferences{75, 100, 15, 1, 0, false}));
    const Player pistol{.name = "a", .age = 20, .isAirPistol = true, .pin = "1111"};
    EXPECT_EQ(pistol.hardwarePreferences.paperTime, 200);
    const Player given{.name = "a",
                       .age = 20,
                       .pin = "1111",
                       .eventType = EventType::rapidFire25m,
                       .hardwarePreferences = {.ledBrightness = 10}};
    // Preferences that are given replace the event's choice completely; members left out take the
    // struct's own defaults, not the values for rapid fire.
    EXPECT_EQ(given.hardwarePreferences, (HardwarePreferences{.ledBrightness = 10}));
}

TEST_F(PlayerTest, AgeCategoryAndDisplayTexts) {
    // The stored age of 99 is deliberately wrong: with a birth date present it must be ignored.
    // The birthday is one day after the fixture's date, so moving the clock a single day changes
    // 19 to 20.
    const Player born{.name = "a", .age = 99, .pin = "1", .dob = DateTime::local(2005, 6, 15)};
    EXPECT_EQ(born.currentAge(), 19);  // the clock stands at 14 June 2025
    clock_.set(DateTime::local(2025, 6, 15));
    EXPECT_EQ(born.currentAge(), 20);
    // Without a birth date the stored age is all there is.
    EXPECT_EQ((Player{.name = "a", .age = 33, .pin = "1"}).currentAge(), 33);

    // Values on both sides of each limit: up to 14 is U15, 15 to 17 is U18, 18 to 20 is Junior,
    // and 21 starts Senior.
    const struct {
        int age;
        const char* category;
    } categories[] = {{14, "U15"},    {15, "U18"},    {17, "U18"},
                      {18, "Junior"}, {20, "Junior"}, {21, "Senior"}};
    for (const auto& c : categories)
        EXPECT_EQ((Player{.name = "a", .age = c.age, .pin = "1"}).issfCategory(), c.category);

    const Player man{.name = "M",
                     .age = 21,
                     .isAirPistol = true,
                     .isMale = true,
                     .pin = "1",
                     .eventType = EventType::airPistol10m};
    // Seniors show no age class, so only the sex appears. The short form appends the same facts as
    // letters: M here, and WJ for the junior woman below.
    EXPECT_EQ(man.categoryDisplay(), "Men 10m Air Pistol");
    EXPECT_EQ(man.eventDisplay(), "AP 10mM");
    const Player woman{
        .name = "W", .age = 20, .isMale = false, .pin = "1", .eventType = EventType::airRifle10m};
    EXPECT_EQ(woman.categoryDisplay(), "Women Junior 10m Air Rifle");
    EXPECT_EQ(woman.eventDisplay(), "AR 10mWJ");
    EXPECT_EQ(woman.toString(),
              "Player(name: W, category: Women Junior 10m Air Rifle, event: AR 10mWJ)");
    // Another event than the current one keeps the shooter's sex and age class; without an
    // event only those remain.
    EXPECT_EQ(woman.categoryDisplayFor(EventType::airPistol10m), "Women Junior 10m Air Pistol");
    EXPECT_EQ(woman.eventDisplayFor(EventType::airPistol10m), "AP 10mWJ");
    EXPECT_EQ(man.categoryDisplayFor(std::nullopt), "Men");
    EXPECT_EQ(man.eventDisplayFor(std::nullopt), "");

    // The total is in minutes: 125 is two full hours with 5 left over.
    EXPECT_EQ((Player{.totalTrainingTime = 125}).formattedTrainingTime(), "2h 5m");
    EXPECT_EQ((Player{.totalTrainingTime = 0}).formattedTrainingTime(), "0h 0m");
}

TEST_F(PlayerTest, CurrentEventAndCopy) {
    Player p{.name = "a",
             .age = 20,
             .isAirPistol = true,
             .pin = "1111",
             .eventType = EventType::airPistol10m};
    EXPECT_EQ(p.currentEventType(), EventType::airPistol10m);
    // A filled event list outranks the profile's eventType, and the first entry is the one used.
    // The target follows the event, hence smallbore.
    p.events = {PlayerEvent{.playerId = p.id, .eventType = EventType::rifle3P50m},
                PlayerEvent{.playerId = p.id, .eventType = EventType::airRifle10m}};
    EXPECT_EQ(p.currentEventType(), EventType::rifle3P50m);
    EXPECT_EQ(p.currentTargetType(), TargetType::smallbore);
    // An active event outranks the list as well. The full order is therefore active event, event
    // list, profile event, and at last the discipline flag, which the next check reaches by
    // setting nothing else.
    EXPECT_EQ(p.copyWith({.activeEventType = EventType::centreFire25m}).currentTargetType(),
              TargetType::custom);
    EXPECT_EQ((Player{.isAirPistol = false}).currentEventType(), EventType::airRifle10m);

    // The dates lie a year before the fixture's clock, so a copy that stamped itself with the
    // current time would be noticed below.
    const Player old{.id = "old",
                     .name = "Old",
                     .age = 40,
                     .photoPath = "x.png",
                     .lastActive = DateTime::local(2024, 6, 1),
                     .createdAt = DateTime::local(2024, 6, 1),
                     .totalSessions = 9,
                     .bestScore = 95,
                     .pin = "1111"};
    const Player copy = old.copyWith({.pin = "2222"});
    EXPECT_EQ(copy.pin, "2222");
    EXPECT_EQ(copy.createdAt, old.createdAt);
    EXPECT_EQ(copy.lastActive, old.lastActive);
    EXPECT_EQ(copy.totalSessions, 9);
    EXPECT_EQ(copy.photoPath, "x.png");
    EXPECT_EQ(copy, old);  // same identity
    EXPECT_NE(old.copyWith({.id = "new"}), old);
}

TEST(PlayerValidationTest, EmailAndMobile) {
    // An empty message means the address is accepted. The refused ones each break one thing: no
    // dot after the @, a single letter after the dot, a space, and a trailing newline that a loose
    // end-of-text match would let through.
    const struct {
        std::optional<std::string> text;
        std::optional<std::string> message;
    } emails[] = {
        {std::nullopt, "Email is required"},
        {"", "Email is required"},
        {"first.last-x@mail-host.example.com", std::nullopt},
        {"a@b.cc", std::nullopt},
        {"a@bcom", "Enter a valid email address"},
        {"a@b.c", "Enter a valid email address"},
        {"a b@c.com", "Enter a valid email address"},
        {"a@b.cc\n", "Enter a valid email address"},
    };
    for (const auto& c : emails)
        EXPECT_EQ(Player::validateEmail(c.text), c.message) << *c.text;

    // Spaces, dashes and a leading plus are allowed, but 5 digits are too few and 16 too many. The
    // 100000-digit text checks that very long input still ends in the ordinary message.
    const struct {
        std::optional<std::string> text;
        std::optional<std::string> message;
    } mobiles[] = {
        {std::nullopt, "Mobile number is required"},
        {"", "Mobile number is required"},
        {"+91 98765 43210", std::nullopt},
        {"98765-43210", std::nullopt},
        {"12345", "Enter a valid mobile number"},
        {"98765abc10", "Enter a valid mobile number"},
        {"1234567890123456", "Enter a valid mobile number"},
        {std::string(100000, '1'), "Enter a valid mobile number"},
    };
    for (const auto& c : mobiles)
        EXPECT_EQ(Player::validateMobile(c.text), c.message);
}

TEST(PlayerEventTest, RowRoundTripAndForms) {
    // Installed before the events are built, because the first one has no addedAt and takes noon
    // of this date.
    FakeClock clock(DateTime::local(2025, 3, 1, 12));
    ScopedClock scoped(clock);
    const PlayerEvent events[] = {
        {.playerId = "p1", .eventType = EventType::freePistol50m},
        {.id = 42,
         .playerId = "p1",
         .eventType = EventType::airRifle10m,
         .isPrimary = true,
         .bestScore = 630.5,
         .avgScore = 620.0,
         .totalSessions = 7,
         .addedAt = DateTime::local(2024, 1, 2, 3, 4, 5, 6, 7),
         .lastUsedAt = DateTime::local(2025, 2, 1)},
    };
    // An event without an id leaves the key out altogether, while an empty lastUsedAt is written
    // as null.
    EXPECT_EQ(json::dump(events[0].toMap()),
              R"({"playerId":"p1","eventType":"freePistol50m","isPrimary":0,"bestScore":0.0,)"
              R"("avgScore":0.0,"totalSessions":0,"addedAt":"2025-03-01T12:00:00.000",)"
              R"("lastUsedAt":null})");
    // The time has six decimals here because the microseconds are not zero; otherwise three are
    // written, as in lastUsedAt.
    EXPECT_EQ(json::dump(events[1].toMap()),
              R"({"id":42,"playerId":"p1","eventType":"airRifle10m","isPrimary":1,)"
              R"("bestScore":630.5,"avgScore":620.0,"totalSessions":7,)"
              R"("addedAt":"2024-01-02T03:04:05.006007","lastUsedAt":"2025-02-01T00:00:00.000"})");
    // Compares dumped rows, since equality between events ignores fields such as totalSessions, as
    // shown further down.
    for (const auto& e : events)
        EXPECT_EQ(json::dump(PlayerEvent::fromMap(e.toMap()).toMap()), json::dump(e.toMap()));

    // An unknown event name becomes airPistol10m and a missing addedAt becomes the current time.
    const auto lenient = PlayerEvent::fromMap(json::parse(R"({"playerId":"p9","eventType":"x"})"));
    EXPECT_EQ(lenient.eventType, EventType::airPistol10m);
    EXPECT_EQ(lenient.addedAt, clock.now());
    EXPECT_FALSE(lenient.lastUsedAt);
    EXPECT_FALSE(lenient.isPrimary);

    // Leniency ends at wrong types and at a missing playerId. An addedAt that is present but
    // unreadable is refused too, unlike a player's createdAt, which falls back to the clock.
    for (const char* bad :
         {R"({"eventType":"airRifle10m"})", R"({"playerId":"p","id":"1"})",
          R"({"playerId":"p","isPrimary":true})", R"({"playerId":"p","addedAt":"soon"})",
          R"({"playerId":"p","totalSessions":"3"})", "[]"})
        EXPECT_THROW(PlayerEvent::fromMap(json::parse(bad)), std::invalid_argument) << bad;

    // The two differ in totalSessions, 0 against 3, and are still equal.
    EXPECT_EQ(
        events[0],
        (PlayerEvent{.playerId = "p1", .eventType = EventType::freePistol50m, .totalSessions = 3}));
    EXPECT_NE(events[0], events[1]);
    EXPECT_EQ(events[1].toString(), "PlayerEvent(playerId: p1, event: 10m Air Rifle, sessions: 7)");
}
