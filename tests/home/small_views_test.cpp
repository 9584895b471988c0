/*
 * Exercises the small parts around the target: the rapid-fire series, the match clock and timer
 * strip, the battery readings with their alerts and looks, and the support contact list. Most are
 * plain functions from inputs to text, colours or flags, checked through tables of cases near the
 * limits. The battery monitor keeps state between polls, so its tests depend on the order of the
 * levels fed to it. It reads through a battery interface that a fake fills here, while the real
 * reader is pointed at a temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "faces/face_test_support.h"
#include "home/battery_monitor.h"
#include "home/contact_panel.h"
#include "support/support_contacts_setting.h"
#include "home/rapid_fire_model.h"
#include "home/timer_views.h"
#include "platform/host_battery.h"

namespace korvex {
namespace {

// The integer score is the decimal one cut off, not rounded, so 9.8 scores 9. Without a time the
// shot has none, which is different from a time of zero.
Shot onTarget(int target, double decimal, std::optional<double> time = {}) {
    Shot s{.score = static_cast<int>(decimal), .decimalScore = decimal};
    s.targetNumber = target;
    s.shotTime = time;
    return s;
}

TEST(RapidFireSeriesTest, ScoreColoursInAndOutsideFinals) {
    struct Case {
        double v;
        Argb normal;
        Argb finals;
    };
    // Outside finals the colours go by several bands, with 6.9 and 7.0 on either side of one edge.
    // In finals 9.7 is already a hit, and 8.4 turns from yellow to red. Zero is grey in both, not
    // red like other low scores.
    const Case cases[] = {
        {9.8, 0xFF8BC34A, 0xFF4CAF50}, {10.1, 0xFF4CAF50, 0xFF4CAF50},
        {0.0, 0xFF9E9E9E, 0xFF9E9E9E}, {8.4, 0xFFFFEB3B, 0xFFF44336},
        {9.7, 0xFF8BC34A, 0xFF4CAF50}, {7.0, 0xFFFF9800, 0xFFF44336},
        {6.9, 0xFFF44336, 0xFFF44336},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RapidFireSeries({}, false).scoreColor(c.v), c.normal) << c.v;
        EXPECT_EQ(RapidFireSeries({}, true).scoreColor(c.v), c.finals) << c.v;
    }
}

// Two of the six shots fit no slot: one has no target number, the other names target 7 of five.
// The total adds the remaining four, both shots on target 2 included: 9.8 + 10.1 + 7.5 + 8.4 =
// 35.8.
TEST(RapidFireSeriesTest, SlotsColumnAndTotal) {
    Shot noNumber{.score = 9, .decimalScore = 9.0};
    const RapidFireSeries series({onTarget(1, 9.8, 1.234), onTarget(2, 10.1), noNumber,
                                  onTarget(4, 8.4), onTarget(2, 7.5), onTarget(7, 9.0)},
                                 false);
    // Two views of one target that differ when it was hit twice. The column takes target numbers
    // from 1 and keeps the first shot; the array counts from 0, so [1] is target 2, and holds the
    // last shot.
    EXPECT_EQ(series.columnShot(2)->decimalScore, 10.1);      // the first for target 2
    EXPECT_EQ(series.shotsByTarget()[1]->decimalScore, 7.5);  // the later one
    EXPECT_FALSE(series.shotsByTarget()[2].has_value());
    EXPECT_FALSE(series.columnShot(3).has_value());
    EXPECT_EQ(series.combinedShots().size(), 4u);  // both target-2 shots
    EXPECT_EQ(series.totalText(), "35.8");
    EXPECT_EQ(series.countText(), " (4/5)");
    // Times are cut to two decimals, and a shot without a time gives empty text, not "0.00s".
    EXPECT_EQ(RapidFireSeries::timeText(*series.columnShot(1)), "1.23s");
    EXPECT_EQ(RapidFireSeries::timeText(*series.columnShot(4)), "");

    // A shot worth 0.0 adds nothing to the total yet still counts as fired, hence 5/5.
    const RapidFireSeries full(
        {onTarget(1, 9.8), onTarget(2, 10.1), onTarget(3, 0.0), onTarget(4, 8.4), onTarget(5, 9.7)},
        false);
    EXPECT_EQ(full.totalText(), "38.0");
    EXPECT_EQ(full.countText(), " (5/5)");
    // The three figures fit a sixth of the width held between 60 and 120: 300 gives 50 and is
    // raised to 60, 800 gives 133 and is cut to 120, 480 gives 80 unchanged.
    EXPECT_DOUBLE_EQ(RapidFireSeries::smallSide(300), 60);
    EXPECT_DOUBLE_EQ(RapidFireSeries::smallSide(800), 120);
    EXPECT_DOUBLE_EQ(RapidFireSeries::smallSide(480), 80);
    EXPECT_EQ(RapidFireSeries::targetColor(4), 0xFFFF9800u);
}

TEST(TimerViewsTest, ClockTextAndPhaseChips) {
    using std::chrono::seconds;
    // Hours have at least two digits and are not wrapped at a day or at 99; 3599 seconds is the
    // last value before the hour turns.
    EXPECT_EQ(matchClockText(seconds(59 * 60 + 59)), "00:59:59");
    EXPECT_EQ(matchClockText(seconds(3600)), "01:00:00");
    EXPECT_EQ(matchClockText(seconds(100 * 3600)), "100:00:00");
    EXPECT_EQ(phaseChip(CompetitionPhase25m::idle).label, "READY");
    EXPECT_EQ(phaseChip(CompetitionPhase25m::idle).color,
              phaseChip(CompetitionPhase25m::ready).color);
    EXPECT_EQ(phaseChip(CompetitionPhase25m::green).color, 0xFF16A34Au);
    EXPECT_EQ(phaseChip(CompetitionPhase25m::offline).label, "OFFLINE");
    EXPECT_EQ(phaseChip(CompetitionPhase25m::matchComplete).label, "END");
}

TEST(TimerViewsTest, StripPlanByModePhaseAndTimerMode) {
    struct Case {
        TimerStripInputs in;
        bool empty, remaining, reset, skip, act;
    };
    // After the inputs come the expected empty, remaining, reset, skip and act. Practice gets a
    // reset button in place of the remaining time, even when counting down. Skip shows while
    // sighting in match60 but not in finals. In the last row the final input flag leaves the skip
    // button visible but makes it inactive.
    const Case cases[] = {
        {{MatchPhase::match, false, MatchMode::match60, TimerMode::countDown, false},
         false,
         true,
         false,
         false,
         true},
        {{MatchPhase::match, false, MatchMode::match60, TimerMode::countUp, false},
         false,
         false,
         false,
         false,
         true},
        {{MatchPhase::match, false, MatchMode::practice, TimerMode::countDown, false},
         false,
         false,
         true,
         false,
         true},
        {{MatchPhase::complete, false, MatchMode::practice, TimerMode::countUp, false},
         true,
         false,
         false,
         false,
         true},
        {{MatchPhase::sighting, false, MatchMode::match60, TimerMode::countDown, false},
         false,
         true,
         false,
         true,
         true},
        {{MatchPhase::sighting, false, MatchMode::finals, TimerMode::countDown, false},
         false,
         true,
         false,
         false,
         true},
        {{MatchPhase::sighting, false, MatchMode::match60, TimerMode::countDown, true},
         false,
         true,
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        const TimerStripPlan plan = planTimerStrip(c.in);
        EXPECT_EQ(plan.empty, c.empty);
        // An empty strip draws nothing, so the other flags of such a row are not compared.
        if (c.empty)
            continue;
        EXPECT_EQ(plan.showsRemaining, c.remaining);
        EXPECT_EQ(plan.showResetButton, c.reset);
        EXPECT_EQ(plan.showSkip, c.skip);
        EXPECT_EQ(plan.buttonsAct, c.act);
        EXPECT_EQ(plan.skipEnabled, c.act);
    }
}

// A battery whose readings the test sets; a reading of none fails.
class FakeHostBattery : public HostBattery {
public:
    std::optional<int> nextLevel = 100;
    std::optional<BatteryChargeState> nextState = BatteryChargeState::discharging;
    std::optional<int> level() override { return nextLevel; }
    std::optional<BatteryChargeState> state() override { return nextState; }
    // Sends the signal without touching nextState, so a test can tell a state that was pushed from
    // one that was read.
    void report(BatteryChargeState s) { emit stateChanged(s); }
};

class BatteryMonitorTest : public ::testing::Test {
protected:
    // The alerts fired by a run of polls, one letter per poll: L(ow 20), T(en), F(ive), - none.
    std::string pollLevels(const std::vector<int>& levels) {
        std::string fired;
        for (int level : levels) {
            battery.nextLevel = level;
            // The log runs on across polls and calls, so what this poll fired is whatever was
            // added after this mark. Two alerts from one poll would give two letters and make the
            // string too long to match.
            const std::size_t before = log.size();
            monitor.pollTick();
            fired += log.size() == before ? "-" : log.substr(before);
        }
        return fired;
    }
    // Declared before the monitor, which is built on it and reads it at each poll, so that it is
    // constructed first and destroyed last.
    FakeHostBattery battery;
    BatteryMonitor monitor{battery};
    std::string log;
    void SetUp() override {
        QObject::connect(&monitor, &BatteryMonitor::low20, [this] { log += "L"; });
        QObject::connect(&monitor, &BatteryMonitor::critical10, [this] { log += "T"; });
        QObject::connect(&monitor, &BatteryMonitor::critical5, [this] { log += "F"; });
    }
};

// The runs share one monitor and follow on from each other. After the 5 of the first run, 26 arms
// the alerts again; 4 then fires F alone and uses up the milder two, so 8 and 15 stay silent. In
// the last run L is already spent by the 20 before it, so 9 gives T and 3 gives F.
TEST_F(BatteryMonitorTest, AlertsFireOnceEachAndAStrongerOneCountsTheMilder) {
    EXPECT_EQ(pollLevels({30, 20, 19, 10, 5}), "-L-TF");
    EXPECT_EQ(pollLevels({26, 4, 4, 8, 15, 25}), "-F----");
    EXPECT_EQ(pollLevels({21, 25, 26, 20}), "---L");
    EXPECT_EQ(pollLevels({9, 3}), "TF");
}

TEST_F(BatteryMonitorTest, StartReadsThePlatformAndPollsOnlyWhenItCould) {
    battery.nextLevel = 64;
    battery.nextState = BatteryChargeState::charging;
    monitor.initBattery();
    EXPECT_EQ(monitor.level(), 64);
    EXPECT_TRUE(monitor.isPolling());
    // The fake would still answer charging if asked, so the new state can only have come through
    // the signal.
    battery.report(BatteryChargeState::discharging);
    EXPECT_EQ(monitor.state(), BatteryChargeState::discharging);
    // A poll that fails keeps the last level.
    battery.nextLevel.reset();
    monitor.pollTick();
    EXPECT_EQ(monitor.level(), 64);

    // Only the level fails here; the fake still has a state to give. One failed level at the start
    // is enough to leave level 100, state unknown and no polling.
    FakeHostBattery none;
    none.nextLevel.reset();
    BatteryMonitor frozen(none);
    frozen.initBattery();
    EXPECT_EQ(frozen.level(), 100);
    EXPECT_EQ(frozen.state(), BatteryChargeState::unknown);
    EXPECT_FALSE(frozen.isPolling());
}

TEST(BatteryLooksTest, IconAndColourByLevel) {
    struct Case {
        int level;
        BatteryChargeState state;
        BatteryIcon icon;
        Argb colour;
    };
    const auto d = BatteryChargeState::discharging;
    // The pairs 50/51 and 20/21 sit on the colour edges, with the lower number in the worse
    // colour, while the icon stays the same across each pair. Charging overrides the level in both
    // icon and colour: 15 would otherwise be red.
    const Case cases[] = {
        {50, d, BatteryIcon::bars5, 0xFFFF9800},
        {51, d, BatteryIcon::bars5, 0xFF4CAF50},
        {20, d, BatteryIcon::bars2, 0xFFF44336},
        {21, d, BatteryIcon::bars2, 0xFFFF9800},
        {90, d, BatteryIcon::full, 0xFF4CAF50},
        {9, d, BatteryIcon::bars0, 0xFFF44336},
        {60, d, BatteryIcon::bars6, 0xFF4CAF50},
        {15, BatteryChargeState::charging, BatteryIcon::charging, 0xFF2196F3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BatteryMonitor::iconFor(c.level, c.state), c.icon) << c.level;
        EXPECT_EQ(BatteryMonitor::colorFor(c.level, c.state), c.colour) << c.level;
    }
    EXPECT_EQ(BatteryMonitor::tooltipFor(15, BatteryChargeState::charging),
              "Battery: 15% (Charging)");
    EXPECT_EQ(BatteryMonitor::tooltipFor(80, BatteryChargeState::full), "Battery: 80%");
}

TEST(SystemHostBatteryTest, ReadsTheFirstBatteryOfAPowerSupplyFolder) {
    QTemporaryDir root;
    // Creates the parent folders first, since opening a file does not. WriteOnly truncates, so a
    // second write replaces the old reading. A failed ASSERT leaves just this lambda, not the
    // test.
    auto write = [&](const QString& rel, const QByteArray& text) {
        QDir(root.path()).mkpath(QFileInfo(root.filePath(rel)).path());
        QFile f(root.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    SystemHostBattery empty(root.path());
#ifndef Q_OS_WIN
    EXPECT_FALSE(empty.level().has_value());  // no battery: every reading fails
    // The mains adapter is there to be passed over: it has no capacity, and the type file tells
    // the two apart. The values end in a newline, as the kernel's own files do, and must be read
    // without it.
    write("AC/type", "Mains\n");
    write("BAT0/type", "Battery\n");
    write("BAT0/capacity", "57\n");
    write("BAT0/status", "Not charging\n");
    SystemHostBattery battery(root.path());
    EXPECT_EQ(battery.level(), 57);
    EXPECT_EQ(battery.state(), BatteryChargeState::connectedNotCharging);
    QSignalSpy changes(&battery, &HostBattery::stateChanged);
    // Two checks but one signal, because the status changes once between them; a check that finds
    // the same status must not report it again.
    battery.checkState();
    write("BAT0/status", "Charging\n");
    battery.checkState();
    ASSERT_EQ(changes.size(), 1);
    // Text that is no number is a failed reading, not 0, and the earlier 57 is not handed out
    // again.
    write("BAT0/capacity", "garbage\n");
    EXPECT_FALSE(battery.level().has_value());
#endif
}

TEST(ContactPanelTest, EntriesFromTheStationsSettings) {
    EXPECT_TRUE(contactEntries().empty()) << "the program ships no contact of its own";
    {
        // Three filled fields give three entries in the order phone, mail, web. What is shown and
        // what is acted on differ: the number loses its spaces for dialling, and the web address
        // loses its scheme on screen but keeps it in the target.
        const test::SupportContactsSetting set({.phone2 = "+44 20 7946 0002",
                                                .email = "help@club.example.org",
                                                .web = "https://club.example.org/help"});
        const auto entries = contactEntries();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].text, "+44 20 7946 0002");
        EXPECT_EQ(entries[0].action, ContactEntry::Action::dial);
        EXPECT_EQ(entries[0].target, "+442079460002");
        EXPECT_EQ(telephoneUrl(entries[0].target).toString(), "tel:+442079460002");
        EXPECT_EQ(entries[1].action, ContactEntry::Action::supportMail);
        EXPECT_EQ(entries[1].text, "help@club.example.org");
        EXPECT_EQ(entries[2].action, ContactEntry::Action::openWeb);
        EXPECT_EQ(entries[2].text, "club.example.org/help");
        EXPECT_EQ(entries[2].target, "https://club.example.org/help");
    }
    EXPECT_EQ(noContactText(), "No support contact is configured for this station.");
    // The width of 400 itself already counts as wide.
    EXPECT_TRUE(isCompactContactPanel(399));
    EXPECT_FALSE(isCompactContactPanel(400));
}

}  // namespace
}  // namespace korvex
