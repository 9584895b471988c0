/*
 * Pins down how the hardware, academy tour, training and announcement preferences are written as
 * JSON, read back, compared and shown as text. Records go out through toJson or toMap and return
 * through fromJson or fromMap, and the result must equal the original. Where the hash code is
 * checked, equal records must also have equal hash codes. Tables of damaged or partial texts then
 * fix what each reader forgives, what makes it fall back to defaults, and which message it prints.
 * For the fromJson tables a ConsoleCapture stands around each read, so a forgiven input must also
 * be a silent one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console_capture.h"
#include "core/json.h"
#include "core/models/academy_tour_preferences.h"
#include "core/models/announcement_preferences.h"
#include "core/models/hardware_preferences.h"
#include "core/models/training_preferences.h"

using namespace korvex;
using korvex::test::ConsoleCapture;

// ---- Hardware preferences ----

TEST(HardwarePreferencesTest, StoredTextAndRoundTrip) {
    // The exact text is compared, so a changed default, a moved key or added white space fails
    // here even if reading would still work.
    EXPECT_EQ(HardwarePreferences{}.toJson(),
              R"({"ledBrightness":75,"paperTime":250,"stepTime":15,"stepCount":1,"paperEco":0,)"
              R"("useV2Paper":true})");
    // A field left out of the braces takes its default, so the first record is all defaults and
    // the last differs from them in two fields only.
    const HardwarePreferences records[] = {
        {},
        HardwarePreferences::defaultsForEvent(EventType::rapidFire25m),
        {.ledBrightness = 0,
         .paperTime = 1000,
         .stepTime = 200,
         .stepCount = 3,
         .paperEco = 2,
         .useV2Paper = false},
        {.ledBrightness = -5, .paperTime = 123456},  // ranges are not checked
    };
    for (const auto& r : records) {
        const auto back = HardwarePreferences::fromJson(r.toJson());
        EXPECT_EQ(back, r) << r.toString();
        // Records that compare equal must also hash alike, or they could not serve together as
        // keys in a hashed container.
        EXPECT_EQ(back.hashCode(), r.hashCode());
    }
}

// Absent, null and unknown keys pass silently, and fractions are cut toward zero: 40.7 gives 40
// and -99.9 gives -99. A string or boolean where a number belongs, a number where a boolean
// belongs, or a number too large for the field, such as 1e300, drops the whole record, so a valid
// paperTime of 100 beside it is lost too. The message has "JSON" before the colon when the text as
// a whole is not a JSON object, and lacks it when a value inside the object is at fault.
TEST(HardwarePreferencesTest, LenientReading) {
    const HardwarePreferences defaults;
    const struct {
        const char* text;
        HardwarePreferences expected;
        const char* printed;  // nullptr: nothing printed
    } cases[] = {
        {R"({"ledBrightness":40})", {.ledBrightness = 40}, nullptr},
        {R"({"ledBrightness":40.7,"paperTime":-99.9})",
         {.ledBrightness = 40, .paperTime = -99},
         nullptr},
        {R"({"ledBrightness":null,"useV2Paper":false})", {.useV2Paper = false}, nullptr},
        {R"({"paperEco":1,"unknown":"x"})", {.paperEco = 1}, nullptr},
        {R"({"ledBrightness":"40","paperTime":100})", defaults,
         "Error parsing HardwarePreferences: "},
        {R"({"stepTime":true})", defaults, "Error parsing HardwarePreferences: "},
        {R"({"paperTime":100,"useV2Paper":1})", defaults, "Error parsing HardwarePreferences: "},
        {R"({"ledBrightness":1e300})", defaults, "Error parsing HardwarePreferences: "},
        {"[]", defaults, "Error parsing HardwarePreferences JSON: "},
        {"null", defaults, "Error parsing HardwarePreferences JSON: "},
        {"", defaults, "Error parsing HardwarePreferences JSON: "},
        {"{", defaults, "Error parsing HardwarePreferences JSON: "},
        {"42", defaults, "Error parsing HardwarePreferences JSON: "},
    };
    for (const auto& c : cases) {
        // Must exist before fromJson runs to catch its output. Being local to the loop body, each
        // row gets its own, so a message from one row cannot satisfy the next.
        ConsoleCapture console;
        EXPECT_EQ(HardwarePreferences::fromJson(c.text), c.expected) << c.text;
        if (c.printed)
            EXPECT_TRUE(console.has(c.printed)) << c.text << "\n" << console.joined();
        else
            EXPECT_TRUE(console.all().empty()) << c.text << "\n" << console.joined();
    }
}

// The event defaults are not the same as an empty HardwarePreferences: that one has a paperTime of
// 250 and useV2Paper on, while each event here gives 100, 200 or 500 with useV2Paper off.
TEST(HardwarePreferencesTest, EventDefaultsCopyAndText) {
    const struct {
        EventType event;
        int led, paperTime;
    } cases[] = {
        {EventType::airPistol10m, 75, 200},   {EventType::airRifle10m, 75, 100},
        {EventType::rifleProne50m, 0, 200},   {EventType::rifle3P50m, 0, 200},
        {EventType::sportsPistol25m, 0, 500}, {EventType::standardPistol25m, 0, 500},
        {EventType::centreFire25m, 0, 500},   {EventType::rapidFire25m, 0, 500},
        {EventType::freePistol50m, 0, 500},
    };
    // The braces are positional and follow the order of the fields. Only the first two values vary
    // by event; 15, 1, 0 and false are expected for all of them.
    for (const auto& c : cases)
        EXPECT_EQ(HardwarePreferences::defaultsForEvent(c.event),
                  (HardwarePreferences{c.led, c.paperTime, 15, 1, 0, false}))
            << enumName(c.event);

    // The five numbers all differ from their defaults, so a copyWith that reset one instead of
    // carrying it over would be noticed.
    const HardwarePreferences p{.ledBrightness = 60,
                                .paperTime = 300,
                                .stepTime = 20,
                                .stepCount = 2,
                                .paperEco = 3,
                                .useV2Paper = true};
    EXPECT_EQ(p.copyWith({.useV2Paper = false}), (HardwarePreferences{60, 300, 20, 2, 3, false}));
    // useV2Paper decides which numbers are printed: step and count when it is on, the paper time
    // in milliseconds when it is off. The values left out are still in the record.
    EXPECT_EQ(p.toString(), "HardwarePreferences(LED:60%, Paper V2: step=20 count=2 eco=3)");
    EXPECT_EQ(p.copyWith({.useV2Paper = false}).toString(),
              "HardwarePreferences(LED:60%, Paper V1: 300ms eco=3)");
}

// ---- Academy tour ----

TEST(AcademyTourPreferencesTest, ReadingEqualityAndStoredOrder) {
    // Only the JSON boolean true dismisses the tour. The string "true" reads as false rather than
    // failing.
    EXPECT_FALSE(
        AcademyTourPreferences::fromMap(json::parse(R"({"tourDismissed":"true"})")).tourDismissed);
    EXPECT_TRUE(
        AcademyTourPreferences::fromMap(json::parse(R"({"tourDismissed":true})")).tourDismissed);
    // The same strict test applies to each mode, but a mode whose value is not true keeps its key
    // with false: 1 and "true" both end as false entries.
    const auto seen = AcademyTourPreferences::fromMap(
        json::parse(R"({"modeDetailsSeen":{"rankMe":1,"catchMe":true,"kxSpread":"true"}})"));
    EXPECT_EQ(seen.modeDetailsSeen,
              (ModeFlags{{"rankMe", false}, {"catchMe", true}, {"kxSpread", false}}));
    // fromMap takes a value that is already parsed, so it can meet any kind of JSON. A wrong
    // shape, whether of the flags or of the whole value, gives the defaults.
    for (const char* text :
         {R"({"modeDetailsSeen":[1]})", R"({"modeDetailsSeen":3})", "[]", "null", "{}"})
        EXPECT_EQ(AcademyTourPreferences::fromMap(json::parse(text)), AcademyTourPreferences{})
            << text;

    // The same two flags, entered in opposite order. Equality and hash must both ignore that
    // order, although the stored text keeps it.
    const AcademyTourPreferences a{.modeDetailsSeen = {{"rankMe", true}, {"catchMe", false}}};
    const AcademyTourPreferences b{.modeDetailsSeen = {{"catchMe", false}, {"rankMe", true}}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    // Works on a copy, so b stays as it was for the checks below. The added flag is false and
    // still makes the records differ: a mode noted as false is not the same as a mode that is
    // absent.
    auto c = b.modeDetailsSeen;
    c.set("kxSpread", false);
    EXPECT_NE(a, (AcademyTourPreferences{.modeDetailsSeen = c}));
    EXPECT_NE(a, a.copyWith({.tourDismissed = true}));

    // The stored object keeps the order in which modes were first seen.
    EXPECT_EQ(json::dump(b.toMap()),
              R"({"tourDismissed":false,"modeDetailsSeen":{"catchMe":false,"rankMe":true}})");
    // The map is handed over directly, without passing through text. Since equality ignores order,
    // this proves the content only; the order is proved by the dumped text above.
    EXPECT_EQ(AcademyTourPreferences::fromMap(b.toMap()), b);
}

// ---- Training preferences ----

namespace {

// Starts from the defaults and lets the callback edit them in place, so a table row names only the
// fields in which it departs from the defaults.
TrainingPreferences changed(const std::function<void(TrainingPreferences&)>& change) {
    TrainingPreferences p;
    change(p);
    return p;
}

}  // namespace

// The nested settings are written in full even when nothing was changed, the alert mode is stored
// as a word, and the threshold keeps its decimal point as 40.0.
TEST(TrainingPreferencesTest, StoredTextOfTheDefaults) {
    EXPECT_EQ(TrainingPreferences::defaultPreferences().toJson(),
              R"({"followThroughDuration":3,"rhythmSettings":{"restTime":25,"alertTime":1,)"
              R"("fireTime":12},"staminaSettings":{"holdTime":12,"minHoldTime":5,"fireTime":5,)"
              R"("restTime":25,"alertTime":1,"maxHoldTime":20,"stepIncrement":1},)"
              R"("savedPresets":[],"focusAlertEnabled":false,"focusAlertThreshold":40.0,)"
              R"("focusAlertMode":"voice","focusAlertCooldownMs":5000,)"
              R"("academyTour":{"tourDismissed":false,"modeDetailsSeen":{}}})");
}

TEST(TrainingPreferencesTest, RoundTrip) {
    const TrainingPreferences records[] = {
        {},
        changed([](auto& p) {
            p.followThroughDuration = 5;
            p.rhythmSettings = {30, 2, 10};
            // Seven different values, so two fields mixed up on the writing or the reading side
            // alone would show.
            p.staminaSettings = {15, 8, 6, 20, 2, 30, 3};
            // The quotation marks in the second name must be escaped when written and restored
            // when read.
            p.savedPresets = {"a", "b \"quoted\""};
            p.focusAlertEnabled = true;
            p.focusAlertThreshold = 33.5;
            p.focusAlertMode = FocusAlertMode::vibrate;
            p.focusAlertCooldownMs = 1500;
            p.academyTour = {.tourDismissed = true, .modeDetailsSeen = {{"rankMe", true}}};
        }),
        changed([](auto& p) { p.focusAlertMode = FocusAlertMode::tone; }),
    };
    for (const auto& r : records) {
        const auto back = TrainingPreferences::fromJson(r.toJson());
        EXPECT_EQ(back, r) << r.toJson();
        // Needs its own check because equality leaves the saved presets out; without this line,
        // losing them would go unnoticed by the comparison above.
        EXPECT_EQ(back.savedPresets, r.savedPresets);
        EXPECT_EQ(back.toJson(), r.toJson());
        EXPECT_EQ(back.hashCode(), r.hashCode());
    }
}

// Missing or null blocks, an unknown alert mode word and a malformed academyTour pass silently,
// and the last does not cost the other fields: followThroughDuration stays 7. A stamina block with
// a holdTime of 15 and no minHoldTime sets both to 15, while an empty block keeps the defaults of
// 12 and 5.
TEST(TrainingPreferencesTest, LenientReading) {
    const TrainingPreferences defaults;
    const struct {
        const char* text;
        TrainingPreferences expected;
        const char* printed;
    } cases[] = {
        {"{}", defaults, nullptr},
        {R"({"staminaSettings":{"holdTime":15}})",
         changed([](auto& p) { p.staminaSettings.holdTime = p.staminaSettings.minHoldTime = 15; }),
         nullptr},
        {R"({"staminaSettings":{}})", defaults, nullptr},
        {R"({"rhythmSettings":null,"staminaSettings":null,"focusAlertMode":null})", defaults,
         nullptr},
        {R"({"followThroughDuration":4.9})", changed([](auto& p) { p.followThroughDuration = 4; }),
         nullptr},
        {R"({"focusAlertMode":"shout"})", defaults, nullptr},
        {R"({"focusAlertMode":"tone","focusAlertThreshold":25})", changed([](auto& p) {
             p.focusAlertMode = FocusAlertMode::tone;
             // The text holds the whole number 25, which is accepted for this fractional field.
             p.focusAlertThreshold = 25.0;
         }),
         nullptr},
        {R"({"focusAlertEnabled":1})", defaults, nullptr},  // only the boolean true counts
        {R"({"followThroughDuration":7,"academyTour":[1]})",
         changed([](auto& p) { p.followThroughDuration = 7; }), nullptr},
        {R"({"followThroughDuration":7,"academyTour":4})",
         changed([](auto& p) { p.followThroughDuration = 7; }), nullptr},
        // A value of the wrong kind drops the whole block, values already read included.
        {R"({"followThroughDuration":"5"})", defaults, "Error parsing TrainingPreferences: "},
        {R"({"followThroughDuration":7,"focusAlertMode":1})", defaults,
         "Error parsing TrainingPreferences: "},
        {R"({"followThroughDuration":7,"savedPresets":["a",2]})", defaults,
         "Error parsing TrainingPreferences: "},
        {R"({"followThroughDuration":7,"savedPresets":"a"})", defaults,
         "Error parsing TrainingPreferences: "},
        {R"({"followThroughDuration":7,"rhythmSettings":[]})", defaults,
         "Error parsing TrainingPreferences: "},
        {R"({"followThroughDuration":7,"staminaSettings":{"fireTime":"5"}})", defaults,
         "Error parsing TrainingPreferences: "},
        {R"({"followThroughDuration":7,"focusAlertCooldownMs":false})", defaults,
         "Error parsing TrainingPreferences: "},
        {"not json", defaults, "Error parsing TrainingPreferences JSON: "},
        {"[1,2]", defaults, "Error parsing TrainingPreferences JSON: "},
        {"", defaults, "Error parsing TrainingPreferences JSON: "},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        // Kept in a variable so that a failing row can print what was actually read beside its
        // input.
        const auto read = TrainingPreferences::fromJson(c.text);
        EXPECT_EQ(read, c.expected) << c.text << " -> " << read.toJson();
        if (c.printed)
            EXPECT_TRUE(console.has(c.printed)) << c.text << "\n" << console.joined();
        else
            EXPECT_TRUE(console.all().empty()) << c.text << "\n" << console.joined();
    }
}

TEST(TrainingPreferencesTest, EqualityConfigurationAndTexts) {
    const TrainingPreferences d;
    // Saved presets count neither for equality nor for the hash, so two records that compare equal
    // may still hold different presets.
    EXPECT_EQ(d, changed([](auto& p) { p.savedPresets = {"x"}; }));
    EXPECT_EQ(d.hashCode(), changed([](auto& p) { p.savedPresets = {"x"}; }).hashCode());
    EXPECT_NE(d, changed([](auto& p) { p.academyTour.tourDismissed = true; }));
    EXPECT_NE(d, changed([](auto& p) { p.focusAlertThreshold = 41; }));

    // Changes to the follow-through, rhythm or stamina values count as a configuration; a changed
    // alert threshold does not, although it does make the records unequal.
    EXPECT_FALSE(d.hasConfiguration());
    EXPECT_TRUE(changed([](auto& p) { p.rhythmSettings.alertTime = 2; }).hasConfiguration());
    EXPECT_TRUE(changed([](auto& p) { p.staminaSettings.stepIncrement = 2; }).hasConfiguration());
    EXPECT_TRUE(d.copyWith({.followThroughDuration = 4}).hasConfiguration());
    EXPECT_FALSE(changed([](auto& p) { p.focusAlertThreshold = 10; }).hasConfiguration());

    // The rhythm part shows rest then fire time, and the stamina part shows the hold time. The
    // word "Configured" appears for the defaults too, so it says nothing about hasConfiguration.
    EXPECT_EQ(d.trainingDisplaySummary(), "Configured: Follow 3s, Rhythm 25s/12s, Stamina 12s");
    EXPECT_EQ(d.toString(),
              "TrainingPreferences(Configured: Follow 3s, Rhythm 25s/12s, Stamina 12s)");
    EXPECT_EQ(d.rhythmSettings.toString(), "Rest: 25s, Alert: 1s, Fire: 12s");
    // maxHoldTime and stepIncrement are not part of this text.
    EXPECT_EQ(d.staminaSettings.toString(),
              "Hold: 12s, MinHold: 5s, Alert: 1s, Fire: 5s, Rest: 25s");

    // The tour record is replaced as a whole, and a field not named in the call, such as
    // followThroughDuration, keeps its value.
    const auto toured = d.copyWith({.academyTour = AcademyTourPreferences{.tourDismissed = true}});
    EXPECT_TRUE(toured.academyTour.tourDismissed);
    EXPECT_EQ(toured.followThroughDuration, 3);
}

// ---- Announcement preferences ----

TEST(AnnouncementPreferencesTest, StoredTextAndRoundTrip) {
    EXPECT_EQ(AnnouncementPreferences::defaults().toJson(),
              R"({"isEnabled":true,"announceScores":true,"announceClockPosition":true,)"
              R"("announceStages":true,"volume":1.0,"rate":0.5,)"
              R"("voicePreferences":{"gender":"male","accent":"indian"}})");
    // 0.35 and 0.1 have no exact binary form, yet must compare equal after passing through text.
    // The accent "de" shows that an accent other than those used elsewhere in the table survives
    // as well.
    const AnnouncementPreferences records[] = {
        {},
        {.isEnabled = false,
         .announceScores = false,
         .announceClockPosition = false,
         .announceStages = false,
         .volume = 0.0,
         .rate = 1.0,
         .voicePreferences = {"female", "uk"}},
        {.volume = 0.35, .rate = 0.1, .voicePreferences = {"male", "de"}},
    };
    for (const auto& r : records) {
        const auto back = AnnouncementPreferences::fromJson(r.toJson());
        EXPECT_EQ(back, r) << r.toJson();
        EXPECT_EQ(back.hashCode(), r.hashCode());
    }
    // The voice has its own text form, the same object that stands nested in the full record.
    EXPECT_EQ(VoicePreferences{}.toJson(), R"({"gender":"male","accent":"indian"})");
}

// Faults in the voice stay in the voice: an accent of 3 discards the gender beside it and restores
// the default voice, while the rate of 0.7 is kept. A fault in an outer field drops everything, a
// valid voice included. Booleans are strict here: announceScores given as 1 is an error, whereas
// focusAlertEnabled given as 1 in the training preferences silently reads as false.
TEST(AnnouncementPreferencesTest, LenientReading) {
    const AnnouncementPreferences d;
    const VoicePreferences defaultVoice;
    const struct {
        const char* text;
        AnnouncementPreferences expected;
        const char* printed;
    } cases[] = {
        {"{}", d, nullptr},
        // The older four-key block carries none of today's keys.
        {R"({"shotAnnouncements":true,"seriesAnnouncements":true,"matchAnnouncements":true,)"
         R"("voiceEnabled":true})",
         d, nullptr},
        {R"({"isEnabled":false})", {.isEnabled = false}, nullptr},
        {R"({"volume":1,"rate":0})", {.volume = 1.0, .rate = 0.0}, nullptr},
        {R"({"volume":2.0})", {.volume = 2.0}, nullptr},  // no range check
        {R"({"volume":null,"voicePreferences":null})", d, nullptr},
        {R"({"voicePreferences":{"gender":"female"}})",
         {.voicePreferences = {"female", "indian"}},
         nullptr},
        {R"({"announceStages":false,"voicePreferences":[1]})",
         {.announceStages = false},
         "Error parsing voice preferences, using defaults: "},
        {R"({"rate":0.7,"voicePreferences":{"gender":"female","accent":3}})",
         {.rate = 0.7},
         "Error parsing VoicePreferences: "},
        {R"({"announceScores":1,"voicePreferences":{"gender":"female"}})", d,
         "Error parsing AnnouncementPreferences: "},
        {R"({"isEnabled":"false"})", d, "Error parsing AnnouncementPreferences: "},
        {R"({"announceStages":false,"volume":"loud"})", d,
         "Error parsing AnnouncementPreferences: "},
        {"{bad", d, "Error parsing AnnouncementPreferences JSON: "},
        {"\"text\"", d, "Error parsing AnnouncementPreferences JSON: "},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        const auto read = AnnouncementPreferences::fromJson(c.text);
        EXPECT_EQ(read, c.expected) << c.text << " -> " << read.toJson();
        if (c.printed)
            EXPECT_TRUE(console.has(c.printed)) << c.text << "\n" << console.joined();
        else
            EXPECT_TRUE(console.all().empty()) << c.text << "\n" << console.joined();
    }
}

// A disabled record shows only "Disabled", whatever its other fields hold. Otherwise the text
// names scores and stages, or "Silent" when both are off, followed by the voice; "de" is shown in
// capitals, as "uk" and "us" are. The clock position is on in all these rows and is never
// mentioned.
TEST(AnnouncementPreferencesTest, DisplayTexts) {
    const struct {
        AnnouncementPreferences prefs;
        const char* summary;
    } cases[] = {
        {{.voicePreferences = {"female", "uk"}}, "Scores + Stages (UK Female)"},
        {{.announceScores = false}, "Stages (Indian Male)"},
        {{.announceStages = false, .voicePreferences = {"male", "us"}}, "Scores (US Male)"},
        {{.announceScores = false, .announceStages = false}, "Silent (Indian Male)"},
        {{.voicePreferences = {"male", "de"}}, "Scores + Stages (DE Male)"},
        {{.isEnabled = false}, "Disabled"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.prefs.displaySummary(), c.summary);
    EXPECT_EQ(AnnouncementPreferences{}.toString(),
              "AnnouncementPreferences(Scores + Stages (Indian Male), Vol: 100%, Speed: 50%)");
    // Halves round up: 0.125 is 12.5 percent and shows as 13, where rounding to the even neighbour
    // would give 12, and 0.335 shows as 34.
    EXPECT_EQ((AnnouncementPreferences{.volume = 0.125, .rate = 0.335}).toString(),
              "AnnouncementPreferences(Scores + Stages (Indian Male), Vol: 13%, Speed: 34%)");
    EXPECT_EQ(VoicePreferences{}.toString(), "VoicePreferences(gender: male, accent: indian)");
    // The braces give the gender and then the accent. Only the voice is replaced, so the volume of
    // 0.4 must survive.
    const auto changedVoice = AnnouncementPreferences{.volume = 0.4}.copyWith({"female", "us"});
    EXPECT_EQ(changedVoice,
              (AnnouncementPreferences{.volume = 0.4, .voicePreferences = {"female", "us"}}));
}
