// The local copy of the rhythm cycle, its tick handler called directly.
#include <gtest/gtest.h>

#include <QLoggingCategory>

#include "core/clock.h"
#include "device_controls/tabata_service.h"

namespace korvex::device_controls {
namespace {

using namespace std::chrono_literals;
using P = TabataPhase;

// Steps a TabataService by calling onTick() directly, so no test waits for real seconds. run()
// records phase and remaining time after the start and after each tick, and text() turns that into
// a string for the phase table. The second test follows one service through shots, pause, resume
// and stop under a fake clock.
struct Step {
    P phase;
    long long remaining;
};

std::vector<Step> run(int rest, int alert, int fire, int ticks) {
    TabataService s;
    // startTimer() takes warning, firing, rest, whereas run() takes rest first. All are seconds,
    // so a swap would compile.
    s.startTimer(std::chrono::seconds(alert), std::chrono::seconds(fire),
                 std::chrono::seconds(rest));
    std::vector<Step> out{{s.state().currentPhase, s.state().remainingTime.count()}};
    for (int i = 0; i < ticks; ++i) {
        s.onTick();
        out.push_back({s.state().currentPhase, s.state().remainingTime.count()});
    }
    return out;
}

std::string text(const std::vector<Step>& steps) {
    std::string out;
    for (const Step& s : steps) {
        out += s.phase == P::rest     ? "R"
               : s.phase == P::alert  ? "A"
               : s.phase == P::firing ? "F"
                                      : "S";
        // A space follows the last entry too, hence the trailing space in the expected strings.
        out += std::to_string(s.remaining) + " ";
    }
    return out;
}

TEST(TabataServiceTest, PhaseTable) {
    QLoggingCategory::setFilterRules(QStringLiteral("korvex.training.*.debug=false"));
    struct Case {
        const char* name;
        int rest, alert, fire, ticks;
        std::string expected;
    };
    // The warning is part of the rest, not added to it: with rest 10 and warning 3, R4 is followed
    // by A3. A warning of 5 in a rest of 3 still begins with R3 and turns to A2 on the first tick.
    // A firing time of 0 shows as F0 for one tick.
    const Case cases[] = {
        {"rest 10, warning 3, firing 5", 10, 3, 5, 16,
         "R10 R9 R8 R7 R6 R5 R4 A3 A2 A1 F5 F4 F3 F2 F1 R10 R9 "},
        {"warning as long as the rest", 3, 3, 2, 5, "R3 A2 A1 F2 F1 R3 "},
        {"warning longer than the rest", 3, 5, 1, 4, "R3 A2 A1 F1 R3 "},
        {"no warning", 3, 0, 2, 5, "R3 R2 R1 F2 F1 R3 "},
        {"no firing", 2, 0, 0, 4, "R2 R1 F0 R2 R1 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(run(c.rest, c.alert, c.fire, c.ticks)), c.expected) << c.name;
}

TEST(TabataServiceTest, ShotsCountOnlyWhileFiringAndStopPauseResume) {
    FakeClock clock;
    ScopedClock scoped(clock);
    TabataService s;
    // No warning and one second of rest, so a single tick leads to firing.
    s.startTimer(0s, 5s, 1s);
    s.recordShot();  // rest
    EXPECT_EQ(s.state().totalShots, 0);
    s.onTick();  // firing
    ASSERT_EQ(s.state().currentPhase, P::firing);
    s.recordShot();
    // Sets the two shots apart, so lastShotTime must belong to the second.
    clock.advance(2s);
    s.recordShot();
    EXPECT_EQ(s.state().totalShots, 2);
    EXPECT_EQ(s.state().lastShotTime, clock.now());

    s.pause();
    EXPECT_FALSE(s.isTicking());
    s.resume();
    EXPECT_TRUE(s.isTicking());
    EXPECT_EQ(s.state().remainingTime, 5s);  // continues from the same counter
    s.stop();
    EXPECT_EQ(s.state(), TabataState::stopped());
    // Resume continues a paused timer but does not start a stopped one.
    s.resume();
    EXPECT_FALSE(s.isTicking());
    EXPECT_EQ(
        TabataState::stopped().toJson().dump(),
        R"({"isEnabled":false,"currentPhase":"TabataPhase.stopped","remainingTime":10,"restDuration":10,"alertDuration":3,"firingDuration":5,"totalShots":0,"lastShotTime":null})");
}

}  // namespace
}  // namespace korvex::device_controls
