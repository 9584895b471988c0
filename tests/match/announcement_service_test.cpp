/*
 * Checks how announcements are worded, which voice is picked and when a text reaches the speech
 * engine. The wording and voice rules are static functions, tested with tables of cases. The queue
 * tests run the service on a fake engine that records what is spoken and reports started or
 * completed only on request. Once the engine has reported started, queued texts wait; completion
 * arms a delay, and its handler passes on the front of the queue. The tests call the timer
 * handlers directly instead of waiting.
 */
#include <gtest/gtest.h>

#include "match/announcement_service.h"
#include "match/fake_speech_engine.h"

using namespace korvex;
using korvex::test::FakeSpeechEngine;
using namespace std::chrono_literals;

namespace {

// The service is built on a reference to the engine, so the engine must stay declared first:
// members are constructed in order and destroyed in reverse.
struct AnnouncerFixture : ::testing::Test {
    FakeSpeechEngine engine;
    std::unique_ptr<AnnouncementService> service = std::make_unique<AnnouncementService>(engine);
};

// The score is 10 whatever decimal is passed, so the "Miss" for a decimal of 0.0 shows that the
// decimal value decides it.
Shot at(double x, double y, double d = 10.4) {
    return Shot{.x = x, .y = y, .score = 10, .decimalScore = d};
}

}  // namespace

// Negative y is up, so {0, -5} is 12 o'clock, and an hour covers 30 degrees. {3, -3} lies 45
// degrees past twelve, which is 1.5 hours and rounds to 2. The exact centre has no direction and
// gets 3, like a point straight to the right.
TEST(AnnouncementTexts, ClockHours) {
    struct Case {
        double x, y;
        int hour;
    } cases[] = {{0, 0, 3},  {0, -5, 12}, {5, 0, 3},   {0, 5, 6},
                 {-5, 0, 9}, {3, -3, 2},  {-3, -3, 11} /* 10.5 rounds away from zero */};
    for (const Case& c : cases)
        EXPECT_EQ(AnnouncementService::clockHour(c.x, c.y), c.hour) << c.x << "," << c.y;
    EXPECT_EQ(AnnouncementService::shotText(at(0, 0)), "10.4 at 3 o'clock");
    EXPECT_EQ(AnnouncementService::shotText(at(1, 1, 0.0)), "Miss");
}

// Seconds are cut off, not rounded: 90 s gives "1 minute". From 60 minutes on the hours come first
// and the minutes are still spoken when they are 0. One is singular, and 0 takes the plural.
TEST(AnnouncementTexts, DurationsTotalsAndWelcome) {
    struct Case {
        Duration d;
        const char* text;
    } cases[] = {{60min, "1 hour and 0 minutes"},
                 {61min, "1 hour and 1 minute"},
                 {90s, "1 minute"},
                 {30s, "0 minutes"},
                 {125min, "2 hours and 5 minutes"},
                 {15min, "15 minutes"}};
    for (const Case& c : cases)
        EXPECT_EQ(AnnouncementService::spokenDuration(c.d), c.text);
    EXPECT_EQ(AnnouncementService::spokenTotal(48.0), "48");
    EXPECT_EQ(AnnouncementService::spokenTotal(95.3), "95 point 3");
    EXPECT_EQ(
        AnnouncementService::welcomeText(75min, "Match 60", "Asha", 15min, 60),
        "Welcome Asha to Match 60 match. You have 15 minutes sighting time, then 1 hour and 15 "
        "minutes to complete 60 shots.");
    // With a sighting time of zero the sighting sentence and the "then" after it are left out.
    EXPECT_EQ(AnnouncementService::welcomeText(30min, "Practice", "Shooter", 0s, 999),
              "Welcome Shooter to Practice match. You have 30 minutes to complete 999 shots.");
}

// Accent counts before gender: a wish for a UK male takes susan (en-GB) over ravi (en-IN). Known
// names such as hazel and ravi override the locale. English voices of another accent are the last
// resort, with the wanted gender preferred, so david beats zira. Locales may be written with a
// hyphen or an underscore.
TEST(AnnouncementTexts, VoiceChoice) {
    struct Case {
        const char* what;
        std::vector<SpeechVoice> voices;
        VoicePreferences wanted;
        std::optional<std::string> chosen;
    } cases[] = {
        {"wanted accent and gender",
         {{"us-male", "en_US"}, {"aditi", "en-IN"}, {"ravi", "en-IN"}},
         {"female", "indian"},
         "aditi"},
        {"same accent other gender",
         {{"us-male", "en_US"}, {"ravi", "en-IN"}},
         {"female", "indian"},
         "ravi"},
        {"indian male fallback", {{"ravi", "en-IN"}, {"susan", "en-GB"}}, {"male", "uk"}, "susan"},
        {"only US voices", {{"zira", "en-US"}, {"david", "en-US"}}, {"male", "indian"}, "david"},
        {"only a US female", {{"zira", "en_US"}}, {"male", "indian"}, "zira"},
        {"non-English never chosen", {{"hedda", "de-DE"}}, {"male", "indian"}, std::nullopt},
        {"hazel is UK female", {{"hazel", "en-US"}, {"alex", "en-US"}}, {"female", "uk"}, "hazel"},
        {"ravi is Indian whatever the locale",
         {{"ravi", "en-US"}, {"alex", "en-US"}},
         {"male", "indian"},
         "ravi"},
        {"empty list", {}, {"male", "indian"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = AnnouncementService::chooseVoice(c.voices, c.wanted);
        EXPECT_EQ(v ? std::optional<std::string>(v->name) : std::nullopt, c.chosen) << c.what;
    }
}

TEST_F(AnnouncerFixture, QueueSpeaksOneAtATimeAndKeepsTen) {
    for (int i = 0; i < 12; ++i)
        service->queueAnnouncement("t" + std::to_string(i));
    // t0 went to the engine at once; it has not reported playing yet, so each later text is
    // handed over as it comes, but the queue holds at most ten.
    engine.spoken.clear();
    engine.reportStarted();
    for (int i = 0; i < 12; ++i)
        service->queueAnnouncement("u" + std::to_string(i));
    EXPECT_EQ(service->queue().size(), AnnouncementService::kQueueLimit);
    // Twelve texts meet a limit of ten, so the two oldest, u0 and u1, were dropped and u2 is now
    // in front.
    EXPECT_EQ(service->queue().front(), "u2");
    EXPECT_TRUE(engine.spoken.empty());  // playing: nothing new is handed over
    engine.reportCompleted();
    EXPECT_TRUE(service->isTimerActive(AnnouncementService::Timer::completionDelay));
    service->onCompletionDelay();
    EXPECT_EQ(engine.spoken, std::vector<std::string>{"u2"});
}

TEST_F(AnnouncerFixture, ImmediateSpeechStopsPlayingAndSettingsGate) {
    // Marks speech as playing, so the immediate announcement has something to stop first.
    engine.reportStarted();
    service->announce("STOP");
    EXPECT_EQ(engine.stops, 1);
    EXPECT_EQ(engine.spoken.back(), "STOP");

    // This switch silences single shots and 25 m series totals, but not the stage total that
    // follows.
    service->announceScores = false;
    service->announceShot(at(0, 0), LegacyTargetType::airRifle);
    service->announce25mSeriesTotal(48.0);
    EXPECT_EQ(engine.spoken.back(), "STOP");
    service->announce25mStageComplete("Precision", 95.3);
    EXPECT_EQ(engine.spoken.back(), "Precision stage complete. Total 95 point 3");

    // Disabling drops texts instead of holding them back: the last spoken text stays the same, the
    // queue stays empty and the welcome timer adds no follow-up.
    service->setEnabled(false);
    service->announce("x");
    service->announceMatchWelcome(60min, "Practice", "A", std::nullopt, 10);
    service->onWelcomeTimer();
    EXPECT_EQ(engine.spoken.back(), "Precision stage complete. Total 95 point 3");
    EXPECT_TRUE(service->queue().empty());
}

TEST_F(AnnouncerFixture, WelcomeThenFollowUpAfterThreeSeconds) {
    service->announceMatchWelcome(60min, "Practice", "Asha", std::nullopt, 999);
    ASSERT_EQ(engine.spoken.size(), 1u);
    EXPECT_EQ(
        engine.spoken[0],
        "Welcome Asha to Practice match. You have 1 hour and 0 minutes to complete 999 shots.");
    EXPECT_TRUE(service->isTimerActive(AnnouncementService::Timer::welcome));
    service->onWelcomeTimer();
    EXPECT_EQ(engine.spoken.back(), "All the best for your match.");
}

TEST(AnnouncerFailures, EngineFailuresGoToLastError) {
    FakeSpeechEngine engine;
    // Must be set before the service is constructed, because the constructor already sets up the
    // engine and turns the exception into lastError().
    engine.failSetup = true;
    AnnouncementService service(engine);
    EXPECT_FALSE(service.isInitialized());
    EXPECT_EQ(service.lastError(), "no speech engine");
    service.announce("dropped");
    EXPECT_TRUE(engine.spoken.empty());
    engine.failSetup = false;
    // Enabling again retries the setup that failed in the constructor.
    service.setEnabled(true);
    EXPECT_TRUE(service.isInitialized());
    engine.failSpeak = true;
    service.announce("x");
    EXPECT_EQ(service.lastError(), "speak failed");
    engine.reportFailed("audio device busy");
    EXPECT_EQ(service.lastError(), "audio device busy");
    EXPECT_EQ(service.state(), TtsState::stopped);
}

TEST_F(AnnouncerFixture, PreferencesRoundTrip) {
    // The voices must be listed before the preferences are applied, since the choice is made from
    // this list: male and uk lead to Daniel.
    engine.voiceList = {{"Priya", "en_IN"}, {"Daniel", "en_GB"}};
    AnnouncementPreferences p;
    p.announceStages = false;
    p.volume = 0.3;
    p.rate = 0.7;
    p.voicePreferences = {"male", "uk"};
    service->applyPreferences(p);
    EXPECT_EQ(service->getCurrentPreferences(), p);
    EXPECT_EQ(engine.voicesSet.back().name, "Daniel");
    EXPECT_DOUBLE_EQ(engine.rate, 0.7);
}
