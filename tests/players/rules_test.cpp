/*
 * Checks the rules and texts behind player profiles, mode cards and the list of resumable sessions
 * by calling free functions and comparing their results with literal values. Many tests are
 * tables: a local Case struct, an array of rows and one loop that compares each row.
 * completePlayer supplies a full profile that a test then alters, while shooter() and session()
 * below build the inputs for the mode card and resume tests. Dates that matter are passed in as
 * arguments, except in the personal info test, which swaps in a fake clock. No test here opens the
 * database.
 */
#include <gtest/gtest.h>

#include "core/clock.h"
#include "players/mode_cards.h"
#include "players/player_rules.h"
#include "players/player_texts.h"
#include "players/resume_formats.h"
#include "players_test_support.h"

namespace korvex::test {
namespace {

using namespace player_rules;

// The validators return nullopt for acceptable input and the message to show otherwise. They
// differ on blanks: a name with spaces around it passes, while an email with a leading space is
// refused.
TEST(PlayerRules, FieldChecks) {
    // got is computed while the array is being built, so a row can call any validator and the loop
    // only compares.
    struct Case {
        std::optional<std::string> got;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {validateName(""), "Please enter a name"},
        {validateName("   \t"), "Please enter a name"},  // blanks would be stored as ""
        {validateName(" Ana "), std::nullopt},
        {validateClub("  "), "Club name is required"},
        {validateStateOrCountry(" "), "Required"},
        {validateStateOrCountry("Kent"), std::nullopt},
        {Player::validateMobile("+44 1234 5678"), std::nullopt},
        {Player::validateMobile("123456"), "Enter a valid mobile number"},
        {Player::validateMobile(""), "Mobile number is required"},
        {Player::validateEmail(" a@b.org"), "Enter a valid email address"},
        {Player::validateEmail("a.b@c.org"), std::nullopt},
    };
    // Rows carry no name, so a failure is reported by index, counted from 0 in the order of the
    // array.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

// Age is the difference in years, less one while this year's birthday is still ahead. Born on 5
// June 2000, the player is 24 on 5 June 2024 and 23 the day before.
TEST(PlayerRules, AgeCountsTheBirthdayItself) {
    const DateTime dob = DateTime::local(2000, 6, 5);
    EXPECT_EQ(ageOn(dob, DateTime::local(2024, 6, 5)), 24);
    EXPECT_EQ(ageOn(dob, DateTime::local(2024, 6, 4)), 23);
    // Day 30 is past day 5, but May comes before June, so the birthday is still ahead. Comparing
    // days without months would give 24.
    EXPECT_EQ(ageOn(dob, DateTime::local(2024, 5, 30)), 23);
    // The opposite trap: day 1 is below day 5, yet July is past June, so the full 24 years count.
    EXPECT_EQ(ageOn(dob, DateTime::local(2024, 7, 1)), 24);
    // 2025 - 2001 is 24, less one because 10 March falls before 5 June. This text pads day and
    // month to two digits, unlike formatDobUnpadded below.
    EXPECT_EQ(dobDisplayText(DateTime::local(2001, 6, 5), DateTime::local(2025, 3, 10)),
              "05/06/2001 (Age: 23)");
    // With no date chosen the text is empty, with no "Age" part.
    EXPECT_EQ(dobDisplayText(std::nullopt, DateTime::local(2025, 3, 10)), "");
    EXPECT_EQ(formatDobUnpadded(DateTime::local(2008, 3, 5)), "5/3/2008");
}

// The limits are counted back from now: 100 years for the earliest date, 8 for the latest, and 20
// for where the picker opens by default. The 15:30 in now must not carry over, since the expected
// values are plain dates.
TEST(PlayerRules, DatePickerBounds) {
    const DateTime now = DateTime::local(2025, 3, 10, 15, 30);
    struct Case {
        std::optional<DateTime> selected, initial;
        DateTime opensAt;
    };
    // In row order: with nothing given the picker opens 20 years back; 1900 is raised to the
    // earliest date; 2024 is lowered to the latest; and a date already selected wins over the
    // initial one.
    const Case cases[] = {
        {std::nullopt, std::nullopt, DateTime::local(2005, 3, 10)},
        {std::nullopt, DateTime::local(1900, 1, 1), DateTime::local(1925, 3, 10)},
        {std::nullopt, DateTime::local(2024, 1, 1), DateTime::local(2017, 3, 10)},
        {DateTime::local(2001, 6, 5), DateTime::local(1990, 1, 1), DateTime::local(2001, 6, 5)},
    };
    for (const auto& c : cases) {
        const auto b = dobPickerBounds(now, c.selected, c.initial);
        EXPECT_EQ(b.first, DateTime::local(1925, 3, 10));
        EXPECT_EQ(b.last, DateTime::local(2017, 3, 10));
        EXPECT_EQ(b.initial, c.opensAt);
    }
    // A leap day has no twin eight years back in a common year.
    EXPECT_EQ(dobPickerBounds(DateTime::local(2024, 2, 29), {}, {}).last,
              DateTime::local(2016, 2, 29));
    // 100, 20 and 8 are multiples of four, so from 29 February 2024 the three dates land in 1924,
    // 2004 and 2016, which are leap years too, and the day stays the 29th.
    EXPECT_EQ(dobPickerBounds(DateTime::local(2024, 2, 29), {}, {}).first,
              DateTime::local(1924, 2, 29));
    EXPECT_EQ(dobPickerBounds(DateTime::local(2024, 2, 29), {}, {}).initial,
              DateTime::local(2004, 2, 29));
    EXPECT_EQ(dobPickerBounds(DateTime::local(2028, 2, 29), {}, {}).initial,
              DateTime::local(2008, 2, 29));
    // Counting back from the last day of February in a common year must stay in February and not
    // slip into March.
    EXPECT_EQ(dobPickerBounds(DateTime::local(2027, 2, 28), {}, {}).last,
              DateTime::local(2019, 2, 28));
}

// Two different rules live side by side. A new profile's PIN needs at least four characters of any
// kind, so "abcd" passes. A changed PIN must be exactly four digits and match its confirmation.
TEST(PlayerRules, PinRules) {
    EXPECT_EQ(checkNewProfilePin(""), "PIN is required for all players");
    EXPECT_EQ(checkNewProfilePin("123"), "PIN must be at least 4 characters");
    // Untrimmed, " 123" has four characters; trimming leaves three, which is too short. The
    // trimming is done here by the caller.
    EXPECT_EQ(checkNewProfilePin(trimmed(" 123")), "PIN must be at least 4 characters");
    EXPECT_EQ(checkNewProfilePin("abcd"), std::nullopt);
    EXPECT_EQ(checkNewProfilePin("\u00e9\u00e9\u00e9"),
              "PIN must be at least 4 characters");  // 3 characters, 6 bytes

    // want is nullopt when the change is accepted.
    struct Case {
        const char* pin;
        const char* confirm;
        std::optional<std::string> want;
    };
    // The rows also fix the order of the checks: empty first, then the format, then the match.
    // "123" typed twice matches but still gets the format message, and " 123" fails because only
    // three digits remain after trimming. " 1234 " passes against "1234", so blanks around the PIN
    // do not count in the comparison.
    const Case changes[] = {
        {"", "", "PIN cannot be empty"},
        {"    ", "", "PIN cannot be empty"},
        {"123", "123", "PIN must be exactly 4 digits"},
        {"12a4", "12a4", "PIN must be exactly 4 digits"},
        {"\u0661\u0662\u0663\u0664", "\u0661\u0662\u0663\u0664",
         "PIN must be exactly 4 digits"},  // Arabic-Indic digits
        {" 123", "123", "PIN must be exactly 4 digits"},
        {"1234", "4321", "PINs do not match"},
        {"1234", "", "PINs do not match"},
        {" 1234 ", "1234", std::nullopt},
    };
    for (const auto& c : changes)
        EXPECT_EQ(checkChangedPin(c.pin, c.confirm), c.want) << c.pin;
}

// A field counts as absent only when its optional holds no value. An empty string is a value, so
// clearing the email to "" leaves the profile complete.
TEST(PlayerRules, IncompleteMeansAbsentNotEmpty) {
    Player p = completePlayer("p", "Ana");
    EXPECT_FALSE(isIncomplete(p));
    p.email = "";
    EXPECT_FALSE(isIncomplete(p));
    // The five members share one type, so pointers to them fit in one list.
    for (auto field :
         {&Player::mobile, &Player::email, &Player::club, &Player::state, &Player::country}) {
        // A fresh profile for each field makes that field the only one absent; reusing q would let
        // an earlier gap hide a field that is not checked.
        Player q = completePlayer("p", "Ana");
        q.*field = std::nullopt;
        EXPECT_TRUE(isIncomplete(q));
    }
    // The date of birth has another type than the text fields, so it cannot join the loop above.
    Player q = completePlayer("p", "Ana");
    q.dob.reset();
    EXPECT_TRUE(isIncomplete(q));
}

// Checking runs in two stages. validateAddForm reports errors per field, several at once, while
// checkAddFormBeforeStore gives one message at a time, the date of birth before the PIN.
TEST(AddPlayerForm, ChecksFieldsBeforeTheDateAndPin) {
    AddPlayerForm form;
    form.name = "  ";
    form.pin = "12";
    auto errors = validateAddForm(form);
    EXPECT_EQ(errors[FormField::name], "Please enter a name");
    EXPECT_EQ(errors[FormField::club], "Club name is required");
    EXPECT_EQ(errors[FormField::state], "Required");
    form = AddPlayerForm{.name = "Ana",
                         .pin = " 12 ",
                         .mobile = "0123 456 789",
                         .email = "a@b.org",
                         .club = "C",
                         .state = "S",
                         .country = "K"};
    // The form has no date of birth and a PIN that is too short, yet no field error is expected:
    // both belong to the second stage.
    EXPECT_TRUE(validateAddForm(form).empty());
    EXPECT_EQ(checkAddFormBeforeStore(form), "Please select a date of birth");
    form.dob = DateTime::local(2000, 6, 5);
    // With the date set, the PIN problem comes to light. " 12 " is four characters long as typed
    // but two after trimming.
    EXPECT_EQ(checkAddFormBeforeStore(form), "PIN must be at least 4 characters");
    form.pin = " abCD ";
    EXPECT_EQ(checkAddFormBeforeStore(form), std::nullopt);
}

// The texts go in with blanks around them and come out trimmed, and a coach name made only of
// blanks becomes absent instead of "".
TEST(AddPlayerForm, BuildsTheStoredRecord) {
    AddPlayerForm form{.name = " Ana ",
                       .pin = " abCD ",
                       .mobile = " 0123 456 789 ",
                       .email = "a@b.org ",
                       .club = " C ",
                       .coachName = "  ",
                       .state = "S",
                       .country = "K",
                       .dob = DateTime::local(2000, 6, 5),
                       .isMale = false,
                       .isRightHanded = false};
    // Ticks two extras that remain plus one that is taken back, so that the built record shows
    // unticking works.
    form.setExtraEvent(EventType::rapidFire25m, true);
    form.setExtraEvent(EventType::airRifle10m, true);
    form.setExtraEvent(EventType::rifle3P50m, true);
    form.setExtraEvent(EventType::rifle3P50m, false);
    form.setMainEvent(EventType::airRifle10m);  // ticked before: now only the main event
    EXPECT_EQ(extraEventChoices(form.mainEvent).size(), 8u);
    // The day before the birthday on 5 June, so the stored age is 24 - 1 = 23.
    const DateTime now = DateTime::local(2024, 6, 4, 12);
    const Player p = buildNewPlayer(form, now);
    EXPECT_EQ(p.name, "Ana");
    EXPECT_EQ(p.pin, "abCD");
    EXPECT_EQ(p.age, 23);
    EXPECT_EQ(p.mobile, "0123 456 789");
    EXPECT_EQ(p.coachName, std::nullopt);
    EXPECT_FALSE(p.isAirPistol);
    EXPECT_FALSE(p.isRightHanded);
    EXPECT_EQ(p.profileVersion, 1);
    // ASSERT stops the test here if the count is wrong, because the lines below index into events.
    ASSERT_EQ(p.events.size(), 2u);
    EXPECT_EQ(p.events[0].eventType, EventType::airRifle10m);
    // The main event comes first and is marked as used now; the extra event gets no last-used
    // time.
    EXPECT_EQ(p.events[0].lastUsedAt, now);
    EXPECT_EQ(p.events[1].eventType, EventType::rapidFire25m);
    EXPECT_FALSE(p.events[1].lastUsedAt);
}

// The prefix is removed at both places it occurs, at the start and after "Details: ", while the
// line break and the rest stay.
TEST(PlayerRules, StoreErrorTextDropsTheExceptionName) {
    EXPECT_EQ(storeErrorText("DatabaseException: Failed\nDetails: DatabaseException: x"),
              "Failed\nDetails: x");
}

// A score of 0 stands for no score and shows as a dash; other scores show one decimal.
TEST(PlayerTexts, ScoresAndEventLines) {
    EXPECT_EQ(player_texts::scoreOrDash(0), "-");
    EXPECT_EQ(player_texts::scoreOrDash(585), "585.0");
    EXPECT_EQ(player_texts::scoreOrDash(96.44), "96.4");
    EXPECT_EQ(player_texts::scoreOrDash(9.25), "9.3");  // exact halves go up
    EXPECT_EQ(player_texts::eventStatsLine(PlayerEvent{.playerId = "p"}),
              "0 sessions | PB: - | Avg: -");
    EXPECT_EQ(player_texts::eventStatsLine(PlayerEvent{
                  .playerId = "p", .bestScore = 587, .avgScore = 9.25, .totalSessions = 3}),
              "3 sessions | PB: 587.0 | Avg: 9.3");
    EXPECT_EQ(player_texts::badgeColors(EventType::airRifle10m).text, 0xFF1565C0u);
    EXPECT_EQ(player_texts::badgeColors(EventType::centreFire25m).background, 0xFFDCFBE5u);
    EXPECT_EQ(player_texts::badgeColors(EventType::freePistol50m).text, 0xFF6A1B9Au);
}

TEST(PlayerTexts, PersonalInfo) {
    // Fixes today at 1 May 2024, because personalInfoRows takes no date. The clock is declared
    // before the scope that refers to it, so it is destroyed after it.
    FakeClock clock(DateTime::local(2024, 5, 1));
    ScopedClock scoped(clock);
    Player p = completePlayer("p", "Ana");
    p.dob = DateTime::local(2008, 3, 5);
    p.state = "Kent";
    p.country = "";
    p.email.reset();
    const auto rows = player_texts::personalInfoRows(p);
    // Rows are looked up by position, so adding or moving a row means changing the indexes here.
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Date of Birth", "5/3/2008"}));
    // The age is worked out from the date of birth, 2024 - 2008 with 5 March already past, and not
    // taken from the age of 20 that completePlayer stores.
    EXPECT_EQ(rows[1].second, "16 (U18)");
    EXPECT_EQ(rows[5].second, "Not set");
    // The country is empty here, so the state stands alone without a trailing comma.
    EXPECT_EQ(rows[7].second, "Kent");
    p.state = "";
    EXPECT_EQ(player_texts::locationText(p), "Not set");
    p.state = "Kent";
    p.country = "UK";
    EXPECT_EQ(player_texts::locationText(p), "Kent, UK");
    Player fresh = completePlayer("q", "Bo");
    // A player without scores reads "0.0" here, not the dash that scoreOrDash gives.
    EXPECT_EQ(player_texts::statRows(fresh)[1].second, "0.0");
    EXPECT_EQ(player_texts::statRows(fresh)[2].second, "0.0");
    // A best total summed from tenths reads as the score it is, not the sum's binary noise.
    for (const auto& [best, shown] : std::vector<std::pair<double, std::string>>{
             {0.1 * 5331, "533.1"}, {533.0999999999999, "533.1"}, {600.0, "600.0"},
             {654.0000000000001, "654.0"}}) {
        fresh.bestScore = best;
        EXPECT_EQ(player_texts::statRows(fresh)[1].second, shown) << best;
    }
    EXPECT_EQ(player_texts::modeHeading(MatchMode::kxSpread), "KXSPREAD");
}

// ---- Mode cards ----

Player shooter(EventType e) {
    // The single event becomes both the profile's eventType and its only event row. completePlayer
    // still sets isAirPistol to true, even for a rifle, so a function that read that flag would
    // see the wrong discipline.
    return completePlayer("p", "Ana", {e});
}

TEST(ModeCards, OfferedModesPerEvent) {
    using M = MatchMode;
    const std::vector<M> withFinals{M::practice, M::match40, M::match60, M::finals, M::kxAcademy};
    const std::vector<M> withoutFinals{M::practice, M::match40, M::match60, M::kxAcademy};
    // Walking the whole enum means a newly added event is tested at once, and is expected to offer
    // finals unless it is named in noFinals.
    for (EventType e : enumValues<EventType>()) {
        const bool noFinals = e == EventType::rifleProne50m || e == EventType::freePistol50m;
        EXPECT_EQ(mode_cards::availableModes(shooter(e)), noFinals ? withoutFinals : withFinals)
            << enumName(e);
    }
    // Without a player the finals are offered but the academy is not.
    EXPECT_EQ(mode_cards::availableModes(std::nullopt),
              (std::vector<M>{M::practice, M::match40, M::match60, M::finals}));
}

// match40 names a slot, not a shot count: its card reads "30 Shot Match" for sports and free
// pistol, "Half Match" for the three-position rifle and "40 Shot Match" for prone.
TEST(ModeCards, CardTextsPerEvent) {
    struct Case {
        EventType event;
        MatchMode mode;
        const char* title;
        const char* description;
        const char* icon;
    };
    const Case cases[] = {
        {EventType::airPistol10m, MatchMode::practice, "Practice Mode",
         "Unlimited Shots\nNo Time Limit", "track_changes"},
        {EventType::airRifle10m, MatchMode::kxAcademy, "Korvex Academy",
         "Performance Development Hub\nDU Ruzezuredo \u2022 ZA Zevore \u2022 Darir Ed", "school"},
        {EventType::rapidFire25m, MatchMode::practice, "Practice Mode",
         "5 Shots per Series\nSelect 8s/6s/4s", "track_changes"},
        {EventType::standardPistol25m, MatchMode::practice, "Practice Mode",
         "5 Shots per Series\nSelect 150s/20s/10s", "track_changes"},
        {EventType::sportsPistol25m, MatchMode::match40, "30 Shot Match",
         "Sports Pistol Half\n15 Precision + 15 Rapid", "military_tech"},
        {EventType::centreFire25m, MatchMode::finals, "Finals Mode",
         "Centre Fire Finals\nRapid Fire Only (3s)", "stars"},
        {EventType::standardPistol25m, MatchMode::kxAcademy, "Korvex Academy", "", "school"},
        {EventType::rifle3P50m, MatchMode::match40, "Half Match",
         "3P Half (3\u00d710)\n15min Sight + 45min Match", "military_tech"},
        {EventType::rifle3P50m, MatchMode::finals, "Finals Mode",
         "3P Finals (35 Shots)\n10K + 10P + 10S + Elim", "stars"},
        {EventType::freePistol50m, MatchMode::match40, "30 Shot Match",
         "Free Pistol Half\n30 Shots - 45min", "military_tech"},
        {EventType::rifleProne50m, MatchMode::match40, "40 Shot Match",
         "Rifle Prone\n15min Sight + 35min Match", "military_tech"},
        {EventType::freePistol50m, MatchMode::match60, "60 Shot Match",
         "Free Pistol\n1h 30min (ISSF EST)", "emoji_events"},
    };
    for (const auto& c : cases) {
        const auto card = mode_cards::configFor(c.mode, shooter(c.event));
        EXPECT_EQ(card.title, c.title) << enumName(c.event) << " " << enumName(c.mode);
        EXPECT_EQ(card.description, c.description) << enumName(c.event) << " " << enumName(c.mode);
        EXPECT_EQ(card.icon, c.icon);
    }
    // Without a player the card falls back to a general title.
    EXPECT_EQ(mode_cards::configFor(MatchMode::match40, std::nullopt).title, "40 Shot Match");
}

// afterTap takes the tapped mode, the current choice and the player, and returns the new choice.
// Tapping the current mode clears it, another mode replaces it, and an unavailable one leaves it
// unchanged.
TEST(ModeCards, PickingAndStarting) {
    using mode_cards::afterTap;
    const auto rifle = std::optional<Player>(shooter(EventType::airRifle10m));
    const auto pistol25 = std::optional<Player>(shooter(EventType::sportsPistol25m));
    EXPECT_EQ(afterTap(MatchMode::match60, std::nullopt, rifle), MatchMode::match60);
    EXPECT_EQ(afterTap(MatchMode::match60, MatchMode::match60, rifle), std::nullopt);
    EXPECT_EQ(afterTap(MatchMode::practice, MatchMode::match60, rifle), MatchMode::practice);
    EXPECT_EQ(afterTap(MatchMode::kxAcademy, MatchMode::match60, pistol25), MatchMode::match60);
    EXPECT_EQ(mode_cards::lookOf(MatchMode::kxAcademy, std::nullopt, pistol25),
              mode_cards::CardLook::unavailable);
    EXPECT_EQ(mode_cards::startActionFor(MatchMode::kxAcademy, rifle),
              mode_cards::StartAction::academy);
    EXPECT_EQ(mode_cards::startActionFor(MatchMode::kxAcademy, pistol25),
              mode_cards::StartAction::nothing);
    // No match starts without a player, even though the finals card is offered in that case.
    EXPECT_EQ(mode_cards::startActionFor(MatchMode::finals, std::nullopt),
              mode_cards::StartAction::nothing);
    EXPECT_EQ(mode_cards::startActionFor(MatchMode::finals, rifle), mode_cards::StartAction::match);
    EXPECT_TRUE(mode_cards::isAcademyMode(MatchMode::rankMe));
    EXPECT_FALSE(mode_cards::isAcademyMode(MatchMode::shadowFinals));
}

// The two event fields disagree on purpose. The answer follows eventType: an air pistol shooter
// whose activeEventType is a 25 m event still gets the tour, and the reverse pairing does not.
TEST(ModeCards, TourFollowsTheStoredEvent) {
    Player p = shooter(EventType::airPistol10m);
    p.activeEventType = EventType::sportsPistol25m;
    EXPECT_TRUE(mode_cards::shouldShowAcademyTour(p, false));
    EXPECT_FALSE(mode_cards::shouldShowAcademyTour(p, true));
    p.trainingPreferences.academyTour.tourDismissed = true;
    EXPECT_FALSE(mode_cards::shouldShowAcademyTour(p, false));
    Player q = shooter(EventType::sportsPistol25m);
    q.activeEventType = EventType::airPistol10m;
    EXPECT_FALSE(mode_cards::shouldShowAcademyTour(q, false));
}

// ---- Resume formats ----

Session session(TargetType face, MatchMode mode, double whole, double decimal,
                const char* status = "complete") {
    // The two totals are given separately so that a test can see which one a text was made from.
    // The fixed start time is the one expected in the session names below.
    Session s;
    s.targetType = face;
    s.matchType = mode;
    s.totalScore = whole;
    s.totalDecimalScore = decimal;
    s.status = status;
    s.startTime = DateTime::local(2025, 3, 7, 9, 5);
    return s;
}

TEST(ResumeFormats, Texts) {
    EXPECT_EQ(resume_formats::formatDateTime(DateTime::local(2025, 3, 7, 9, 5)),
              "07 Mar 2025, 09:05");
    EXPECT_EQ(resume_formats::formatDateTime(DateTime::local(2025, 12, 17, 23, 59)),
              "17 Dec 2025, 23:59");
    // 3909 seconds are 1 x 3600 + 5 x 60 + 9.
    EXPECT_EQ(resume_formats::formatRemaining(std::chrono::seconds(3909)), "01:05:09");
    // Hours run past 24 instead of turning into days.
    EXPECT_EQ(resume_formats::formatRemaining(std::chrono::hours(25)), "25:00:00");
    // The card's score in the scale the session's report shows (the one decimals rule): the
    // 50 m rifles in tenths like every rifle, the pistols in whole rings outside the finals.
    struct Case {
        Session s;
        std::optional<Player> player;
        const char* score;
    };
    // Whole scores come from totalScore and tenths from totalDecimalScore, with exact halves going
    // up: 564.5 gives 565 and 201.25 gives 201.3, where printf's usual half-to-even rounding would
    // give 564 and 201.2. The last two rows hold the same session, and only the player's event
    // turns 101.2 into 100.
    const Case cases[] = {
        {session(TargetType::airRifle, MatchMode::match60, 560, 571.34), std::nullopt, "571.3"},
        {session(TargetType::airPistol, MatchMode::match60, 564.5, 580.1), std::nullopt, "565"},
        {session(TargetType::airPistol, MatchMode::finals, 200, 201.25), std::nullopt, "201.3"},
        {session(TargetType::smallbore, MatchMode::finals, 99.5, 101.2), std::nullopt, "101.2"},
        {session(TargetType::smallbore, MatchMode::match60, 99.5, 101.2),
         shooter(EventType::rifleProne50m), "101.2"},
        {session(TargetType::smallbore, MatchMode::match60, 99.5, 101.2),
         shooter(EventType::rifle3P50m), "100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resume_formats::formatScore(c.s, c.player), c.score);
    Player ana = completePlayer("p", "Ana");
    // The mark after the points tells a complete session from a paused one, and a session without
    // a player is listed under "Player".
    EXPECT_EQ(resume_formats::formatSessionName(
                  session(TargetType::airPistol, MatchMode::match60, 571, 580), ana),
              "Ana \u2022 60 Shot Match \u2022 571 pts \u2713 \u2022 07 Mar 2025, 09:05");
    EXPECT_EQ(
        resume_formats::formatSessionName(
            session(TargetType::airPistol, MatchMode::practice, 0, 0, "paused"), std::nullopt),
        "Player \u2022 Practice \u2022 0 pts \u25B6 \u2022 07 Mar 2025, 09:05");
    Session practice = session(TargetType::airPistol, MatchMode::practice, 0, 0);
    // Practice has no shot limit, so the number remaining must not be used to work out how many
    // were fired.
    practice.shotsRemaining = 999;
    EXPECT_EQ(resume_formats::firedOf(practice, MatchMode::practice), 0);
    EXPECT_EQ(resume_formats::requiredShotsFor(MatchMode::shadowFinals), 24);
}

// The session's own event decides if it is shot on the session's face, then the player's event if
// that one is, and otherwise the face alone. Finals can still change the answer: the
// three-position rifle has whole rings in match60 but tenths in finals.
TEST(ResumeFormats, ReportDecimalsFollowTheSessionsOwnEvent) {
    struct Case {
        EventType playerEvent;
        std::optional<EventType> sessionEvent;
        TargetType face;
        MatchMode mode;
        bool decimals;
    };
    const Case cases[] = {
        {EventType::freePistol50m, std::nullopt, TargetType::custom, MatchMode::match60, false},
        {EventType::rifle3P50m, std::nullopt, TargetType::smallbore, MatchMode::match60, false},
        {EventType::rifle3P50m, std::nullopt, TargetType::smallbore, MatchMode::finals, true},
        {EventType::airRifle10m, std::nullopt, TargetType::airRifle, MatchMode::match60, true},
        // A pistol session of a shooter who now shoots rifle keeps its whole-number report.
        {EventType::airRifle10m, EventType::airPistol10m, TargetType::airPistol, MatchMode::match60,
         false},
        // A stored event of another face is not the one shot: the player's event decides.
        {EventType::airRifle10m, EventType::freePistol50m, TargetType::airRifle, MatchMode::match60,
         true},
        // Neither is shot on the session's face: the face decides, the pistol's in whole rings.
        {EventType::airRifle10m, EventType::freePistol50m, TargetType::airPistol, MatchMode::match60,
         false},
        {EventType::airPistol10m, std::nullopt, TargetType::smallbore, MatchMode::match60, true},
    };
    for (const auto& c : cases) {
        // The totals are 0 because only the choice of scale is tested, not a score.
        Session s = session(c.face, c.mode, 0, 0);
        s.eventType = c.sessionEvent;
        EXPECT_EQ(resume_formats::useDecimalScoring(s, shooter(c.playerEvent)), c.decimals)
            << enumName(c.playerEvent) << " " << enumName(c.mode);
    }
    // Without a player the face decides too.
    EXPECT_FALSE(resume_formats::useDecimalScoring(
        session(TargetType::airPistol, MatchMode::match60, 0, 0), std::nullopt));
    EXPECT_TRUE(resume_formats::useDecimalScoring(
        session(TargetType::airRifle, MatchMode::match60, 0, 0), std::nullopt));
}

// A series by itself is not data, so a session with one empty series still holds no shot.
TEST(ResumeFormats, AnEmptySessionHoldsNoShotOfAnyKind) {
    Session s;
    s.series.push_back(Series{.id = "a"});
    EXPECT_TRUE(resume_formats::holdsNoShot(s));
    s.series.back().sightingShots.push_back(Shot{});
    s.includedSightingTime =
        false;  // its sighting shots are not counted as fired, yet they are data
    // The two answers differ here on purpose: a check built on totalShotsFired alone would take
    // this session for empty although it holds a sighting shot.
    EXPECT_EQ(s.totalShotsFired(), 0);
    EXPECT_FALSE(resume_formats::holdsNoShot(s));
}

}  // namespace
}  // namespace korvex::test
