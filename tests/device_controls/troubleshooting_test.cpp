// The troubleshooting unlock (attempts, the hour's boundary, audit rows, restart, lock), the
// lightbulb's hold, and the developer tool's planner and simulated runs.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <map>
#include <numeric>

#include "core/clock.h"
#include "core/settings/preferences.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "device_controls/advanced_features_service.h"
#include "device_controls/dev_tool.h"
#include "device_controls/hold_indicator.h"
#include "support/dev_tool_lines.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace korvex::device_controls {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// Fixture for the unlock tests: preferences file, database and clock live here, so services built
// one after another share the stored state. Members are destroyed in reverse order, so the scoped
// clock goes before the clock it refers to, and the database before the folder that holds it.
class UnlockTest : public ::testing::Test {
protected:
    QString ini() const { return QString::fromStdString(dir.path("prefs.ini")); }
    // Builds a new service over the same file and database, which is how the tests imitate an app
    // restart. It does not call initialize(); a test that needs the stored unlock flag read back
    // has to do that itself.
    std::unique_ptr<AdvancedFeaturesService> service() {
        return std::make_unique<AdvancedFeaturesService>(ini(), db);
    }
    // Counts the audit rows of one type, or of all types when given null. The query needs the
    // table to exist, so the tests call this after a successful unlock and use tableExists()
    // before that.
    long long rows(const char* type = nullptr) {
        const Json n =
            type ? sql::queryValue(db.database(),
                                   "SELECT COUNT(*) FROM feature_activation_log WHERE "
                                   "activation_type = ?",
                                   {type})
                 : sql::queryValue(db.database(), "SELECT COUNT(*) FROM feature_activation_log");
        return n.get<long long>();
    }
    // Asks SQLite's own schema table, so it also works while the log table has not been created
    // yet.
    bool tableExists() {
        return !sql::query(db.database(),
                           "SELECT name FROM sqlite_master WHERE name = 'feature_activation_log'")
                    .empty();
    }

    test::LogCapture logs;
    test::TempFolder dir;
    DatabaseHelper db{QString::fromStdString(dir.path("db"))};
    FakeClock clock{DateTime::local(2024, 5, 1, 10)};
    ScopedClock scoped{clock};
};

TEST_F(UnlockTest, FreshUnlockRestartAndLock) {
    auto s = service();
    s->initialize();
    EXPECT_FALSE(s->isUnlocked());
    EXPECT_EQ(s->getRemainingAttempts(), 3);
    // Initializing and reading the state must not create the audit table; it appears with the
    // first successful unlock.
    EXPECT_FALSE(tableExists());

    ASSERT_TRUE(s->unlock());
    EXPECT_TRUE(s->isUnlocked());
    // A successful unlock uses up an attempt as well: 3 - 1 = 2.
    EXPECT_EQ(s->getRemainingAttempts(), 2);
    EXPECT_EQ(rows("app_unlock"), 1);
    const auto row = sql::queryFirst(db.database(), "SELECT * FROM feature_activation_log");
    // An app-wide unlock belongs to no player or device, so both columns must hold SQL NULL rather
    // than an empty string.
    EXPECT_TRUE((*row)["player_id"].is_null());
    EXPECT_TRUE((*row)["device_id"].is_null());
    EXPECT_EQ((*row)["feature_name"], "shot_correction_system");
    EXPECT_EQ((*row)["reason"], "LED long-press activation");
    // Already unlocked: no attempt counted, no row.
    EXPECT_TRUE(s->unlock());
    EXPECT_EQ(s->getRemainingAttempts(), 2);
    EXPECT_EQ(rows(), 1);

    // A restart reads the flag and the time back; a second initialize changes nothing.
    auto again = service();
    again->initialize();
    EXPECT_TRUE(again->isUnlocked());
    // The fake clock has not been advanced since the unlock, so the time read back can be compared
    // for equality.
    EXPECT_EQ(again->unlockTime(), clock.now());
    again->initialize();
    EXPECT_TRUE(again->isUnlocked());

    clock.advance(5s);
    ASSERT_TRUE(again->lock());
    EXPECT_FALSE(again->isUnlocked());
    EXPECT_FALSE(again->unlockTime());
    EXPECT_EQ(rows("app_lock"), 1);
    // Reads the file through a separate object to show that lock() removes both keys instead of
    // storing a false flag or an empty time. The third service below then starts locked from that
    // same file.
    Preferences p(ini());
    EXPECT_FALSE(p.contains(AdvancedFeaturesService::kUnlockedKey));
    EXPECT_FALSE(p.contains(AdvancedFeaturesService::kUnlockTimeKey));
    auto third = service();
    third->initialize();
    EXPECT_FALSE(third->isUnlocked());
}

TEST_F(UnlockTest, AttemptCountsAndTheHoursBoundary) {
    struct Case {
        long long stored;
        int remaining;
    };
    // The remaining count is 3 less the stored count, held within 0 to 3: a stored 5 gives 0
    // instead of -2, and a stored -1 gives 3 instead of 4.
    for (const Case c : {Case{5, 0}, Case{-1, 3}, Case{2, 1}, Case{0, 3}}) {
        // The temporary Preferences object is destroyed at the end of this statement, before the
        // service that reads the value is built.
        Preferences(ini()).write(AdvancedFeaturesService::kAttemptsKey, c.stored);
        EXPECT_EQ(service()->getRemainingAttempts(), c.remaining) << c.stored;
    }
    struct Boundary {
        std::chrono::minutes ago;
        bool allowed;
        long long countAfter;
    };
    // With the clock at 10:00, a last attempt at 9:01 still blocks, and one at exactly 9:00 is old
    // enough, so the hour's boundary is inclusive. A last attempt at 10:10, as after the device
    // clock was set back, blocks too and keeps the count.
    for (const Boundary b :
         {Boundary{59min, false, 3}, Boundary{60min, true, 0}, Boundary{-10min, false, 3}}) {
        Preferences p(ini());
        p.write(AdvancedFeaturesService::kAttemptsKey, 3);
        p.write(AdvancedFeaturesService::kLastAttemptKey,
                static_cast<qlonglong>(clock.now().subtract(b.ago).millisecondsSinceEpoch()));
        auto s = service();
        EXPECT_EQ(s->canAttemptUnlock(), b.allowed) << b.ago.count();
        // Read before any unlock() call, so it is canAttemptUnlock() itself that puts the count
        // back to 0 once the hour has passed.
        EXPECT_EQ(*Preferences(ini()).readInt(AdvancedFeaturesService::kAttemptsKey), b.countAfter);
        if (!b.allowed) {
            // A refused unlock leaves no audit row and does not even create the table. The allowed
            // case must not call unlock() here: that would create the table and break this check
            // for the -10 minute case after it.
            EXPECT_FALSE(s->unlock());
            EXPECT_FALSE(tableExists());
        }
    }
}

// --- The lightbulb's hold ----------------------------------------------------------------------

class RecordingHaptics : public Haptics {
public:
    // Keeps the impacts in call order, so a test can compare the whole sequence and not just the
    // number of them.
    void impact(Impact strength) override { impacts.push_back(strength); }
    std::vector<Impact> impacts;
};

TEST(HoldIndicatorTest, ReleaseHintsAndDrawingThresholds) {
    struct Case {
        int heldMs;
        std::optional<std::string> hint;
    };
    // The hint starts after 3 seconds, with exactly 3,000 ms still silent. The seconds left are
    // those of a ten-second hold with the fraction cut off: 10 - 3.5 = 6.5 reads as 6, 10 - 8.5 =
    // 1.5 as 1, and 10 - 9.05 = 0.95 as 0. The singular "second" belongs to 1 alone.
    const Case cases[] = {
        {2'900, std::nullopt},
        {3'000, std::nullopt},
        {3'500, "Hold for 6 more seconds to unlock advanced features..."},
        {8'500, "Hold for 1 more second to unlock advanced features..."},
        {9'050, "Hold for 0 more seconds to unlock advanced features..."},
    };
    for (const Case& c : cases) {
        // A new clock and indicator for each case, so no held time carries over from the case
        // before.
        FakeClock clock;
        ScopedClock scoped(clock);
        std::vector<std::string> shown;
        HoldIndicator::Hooks hooks;
        hooks.showMessage = [&](const std::string& t, HoldIndicator::Notice, int ms) {
            shown.push_back(t);
            EXPECT_EQ(ms, 2000);
        };
        HoldIndicator h(hooks);
        h.longPressStart();
        clock.advance(std::chrono::milliseconds(c.heldMs));
        // Ticks are driven by hand. One tick after the jump is enough, because the hold is
        // measured from the clock and not from the number of ticks.
        h.onTick();
        h.longPressEnd();
        EXPECT_EQ(shown, c.hint ? Strings{*c.hint} : Strings{}) << c.heldMs;
        // An early release must clear the ring and stop the ticking, whether or not a hint was
        // shown.
        EXPECT_EQ(h.progress(), 0);
        EXPECT_FALSE(h.isTicking());
    }
    // The percentage and the padlock appear strictly above their limits, whereas the ring colour
    // changes on reaching 0.33, 0.66 and 0.9. At exactly 0.9 the ring therefore has its last
    // colour while the padlock is still hidden.
    EXPECT_FALSE(HoldIndicator::showsPercent(0.1));
    EXPECT_TRUE(HoldIndicator::showsPercent(0.11));
    EXPECT_FALSE(HoldIndicator::showsPadlock(0.9));
    EXPECT_TRUE(HoldIndicator::showsPadlock(0.91));
    EXPECT_EQ(HoldIndicator::ringColor(0.32), HoldIndicator::ringColor(0));
    EXPECT_NE(HoldIndicator::ringColor(0.33), HoldIndicator::ringColor(0.32));
    EXPECT_NE(HoldIndicator::ringColor(0.66), HoldIndicator::ringColor(0.65));
    EXPECT_NE(HoldIndicator::ringColor(0.9), HoldIndicator::ringColor(0.89));
    EXPECT_EQ(HoldIndicator::attemptsMessage(0),
              "Too many unlock attempts. 0 attempts remaining. Try again later.");
    EXPECT_EQ(HoldIndicator::attemptsMessage(1),
              "Too many unlock attempts. 1 attempt remaining. Try again later.");
}

TEST(HoldIndicatorTest, AFullHoldGivesImpactsAndOneDialogOrTheDevTool) {
    FakeClock clock;
    ScopedClock scoped(clock);
    RecordingHaptics haptics;
    int dialogs = 0, devTools = 0;
    bool unlocked = false;
    HoldIndicator::Hooks hooks;
    hooks.isUnlocked = [&] { return unlocked; };
    hooks.canAttemptUnlock = [] { return true; };
    hooks.showActivationDialog = [&] { ++dialogs; };
    hooks.openDevTool = [&] { ++devTools; };
    // A plain pointer: the haptics object is declared before the indicator, so it outlives it.
    hooks.haptics = &haptics;
    HoldIndicator h(hooks);
    h.longPressStart();
    // A hundred ticks of 100 ms make up the full ten seconds. The bound keeps a hold that never
    // completes from looping for ever; the progress check below would then fail.
    for (int i = 0; i < 100 && h.isTicking(); ++i) {
        clock.advance(100ms);
        h.onTick();
    }
    using I = Haptics::Impact;
    EXPECT_EQ(haptics.impacts, (std::vector<I>{I::light, I::medium, I::heavy, I::heavy}));
    EXPECT_EQ(h.progress(), 1.0);
    // Completing the hold does not open the dialog yet. It waits for onSecondImpact(), which adds
    // the fifth impact and opens it.
    EXPECT_EQ(dialogs, 0);
    h.onSecondImpact();
    EXPECT_EQ(haptics.impacts.size(), 5u);
    EXPECT_EQ(dialogs, 1);
    h.longPressEnd();

    // The hook captures this variable by reference, so the same indicator now finds the features
    // unlocked. The press then opens the developer tool at once, without starting a hold or its
    // ticking.
    unlocked = true;
    h.longPressStart();
    EXPECT_EQ(devTools, 1);
    EXPECT_FALSE(h.isHolding());
    EXPECT_FALSE(h.isTicking());
}

// --- Planner and runs ---------------------------------------------------------------------------

TEST(ScorePlanner, PlansExactlyWhereAPlanExists) {
    struct Case {
        int n;
        std::vector<int> allowed;
        double target;
        // How many shots get each score, or nullopt where no plan may be returned.
        std::optional<std::map<int, int>> counts;
    };
    // Each expected plan is the only one possible for its total, so the counts can be compared
    // exactly although the planner draws random numbers. For 587 it is 47 x 10 + 13 x 9; 530 lies
    // below the minimum of 60 x 9 = 540. A fractional target goes to the nearest whole total here:
    // 586.5 plans 587 and 9.4 plans 9.
    const Case cases[] = {
        {60, {10, 9}, 587, std::map<int, int>{{10, 47}, {9, 13}}},
        {60, {10, 9}, 530, std::nullopt},
        {3, {10, 8}, 27, std::nullopt},                   // no three of 10 and 8 make 27
        {2, {10, 9, 7}, 18, std::map<int, int>{{9, 2}}},  // the planner of old missed this one
        {60, {10, 9}, 586.5, std::map<int, int>{{10, 47}, {9, 13}}},
        {60, {7}, 587, std::nullopt},
        {1, {10, 9}, 9.4, std::map<int, int>{{9, 1}}},
        {4, {10, 9, 8, 7}, 29, std::map<int, int>{{8, 1}, {7, 3}}},
    };
    DevToolRandom random(7);
    for (const Case& c : cases) {
        const auto plan = buildScoreDistribution(c.n, c.allowed, c.target, random);
        // An assertion that ends the test, because the code below dereferences both the plan and
        // the expected counts.
        ASSERT_EQ(plan.has_value(), c.counts.has_value()) << c.n << " for " << c.target;
        if (!plan)
            continue;
        std::map<int, int> counts;
        for (double s : *plan)
            ++counts[static_cast<int>(s)];
        EXPECT_EQ(counts, *c.counts) << c.n << " for " << c.target;
    }
    // Every whole total from 7n to 10n with all four scores.
    for (int total = 7 * 20; total <= 10 * 20; ++total) {
        // Twenty shots cover 140 to 200. With four consecutive scores, raising one shot by a point
        // gives the next total, so there are no gaps and a missing plan is an error.
        const auto plan = buildScoreDistribution(20, {10, 9, 8, 7}, total, random);
        ASSERT_TRUE(plan) << total;
        EXPECT_EQ(std::accumulate(plan->begin(), plan->end(), 0.0), total);
    }
    // Neither infinity nor NaN can be turned into a whole total, so both must give no plan.
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(buildScoreDistribution(10, {10, 9}, bad, random));
}

TEST(ShotInjectorFormTest, FireChecks) {
    DevToolRandom random(1);
    struct Case {
        ShotInjectorForm::Mode mode;
        std::string shots, lowest, highest, target;
        // The flags stand for 10, 9, 8 and 7 in that order; with just the last one set, 60 shots
        // can reach only 60 x 7 = 420.
        std::array<bool, 4> allowed;
        std::optional<std::string> error;
    };
    using M = ShotInjectorForm::Mode;
    const std::array<bool, 4> tenNine{true, true, false, false}, none{},
        sevenOnly{false, false, false, true};
    // The cases also fix the order of the checks: an empty target with no score enabled reports
    // the target, not the scores. Manual mode ignores the target, and target mode ignores the shot
    // count and score texts, which are left empty here.
    const Case cases[] = {
        {M::manual, "abc", "7", "10.9", "", tenNine, "Shot count must be ≥ 1"},
        {M::manual, "0", "7", "10.9", "", tenNine, "Shot count must be ≥ 1"},
        {M::manual, "5", "9.5", "9.0", "", tenNine, "Min score must be ≤ Max score"},
        {M::manual, "5", "9.0", "9.0", "", tenNine, std::nullopt},
        {M::manual, "5", "nan", "inf", "", tenNine, std::nullopt},  // both read as 0
        {M::targetScore, "", "", "", "", none, "Enter a valid target score"},
        {M::targetScore, "", "", "", "0", tenNine, "Enter a valid target score"},
        {M::targetScore, "", "", "", "inf", tenNine, "Enter a valid target score"},
        {M::targetScore, "", "", "", "nan", tenNine, "Enter a valid target score"},
        {M::targetScore, "", "", "", "587", none, "Enable at least one score"},
        {M::targetScore, "", "", "", "587", sevenOnly,
         "Impossible! Range: 420-420 with selected scores"},
        {M::targetScore, "", "", "", "587", tenNine, std::nullopt},
    };
    for (const Case& c : cases) {
        // The planned count of 60 comes from here. The fields set below do not touch it, which is
        // why a target request has 60 planned scores even with an empty shots text.
        ShotInjectorForm f = ShotInjectorForm::initial(60);
        f.mode = c.mode;
        f.shots = c.shots;
        f.lowest = c.lowest;
        f.highest = c.highest;
        f.target = c.target;
        f.allowed = c.allowed;
        const auto request = f.fire(random);
        EXPECT_EQ(f.error, c.error) << c.shots << "/" << c.target;
        EXPECT_EQ(request.has_value(), !c.error);
        if (request && c.mode == M::targetScore) {
            EXPECT_EQ(request->planned->size(), 60u);
            EXPECT_EQ(request->delay, 1000ms);
        }
        if (request && c.lowest == "nan") {
            EXPECT_EQ(request->lowest, 0);
        }
    }
    EXPECT_EQ(ShotInjectorForm::initial(58).targetLabel(), "Target Score (58 shots)");
    // A count of 999 is not taken over for planning, which uses 60, but the manual shots text
    // still shows it.
    EXPECT_EQ(ShotInjectorForm::initial(999).plannedCount, 60);
    EXPECT_EQ(ShotInjectorForm::initial(999).shots, "999");
}

// Plays the match for the run: the hooks work on the fields below, and the tests call onDelay()
// themselves instead of waiting for a timer.
class DevToolRunTest : public ::testing::Test {
protected:
    DevToolRunTest() {
        // Receives a fired shot and files it at once or, with fileLater, when the test asks.
        // Filing lowers the remaining count and may complete the match, and only then calls
        // handled(), so the run already sees the final phase when it is told that the shot was
        // filed.
        hooks.handleDevToolShot = [this](const Shot& shot, std::function<void()> handled) {
            shots.push_back(shot);
            auto file = [this, handled = std::move(handled)] {
                --remaining;
                if (remaining == 0 || endsOnShot == static_cast<int>(shots.size()))
                    phase = MatchPhase::complete;
                handled();
            };
            if (fileLater)
                unfiled.push_back(std::move(file));
            else
                file();
        };
        hooks.shotsRemaining = [this] { return remaining; };
        hooks.phase = [this] { return phase; };
        hooks.remainingTime = [this] { return clockLeft; };
        hooks.setRemainingTime = [this](Duration d) { clockLeft = d; };
        hooks.pauseClock = [this] { ++pauses; };
        hooks.matchEvent = [] { return std::optional<EventType>(EventType::airPistol10m); };
        hooks.simulatedShotsFired = [this](int n) { marked.push_back(n); };
    }
    test::LogCapture logs;
    DevToolRandom random{42};
    DeviceControlsHooks hooks;
    std::vector<Shot> shots;
    std::vector<int> marked;
    int remaining = 60;
    MatchPhase phase = MatchPhase::match;
    Duration clockLeft = std::chrono::seconds(3600);
    int pauses = 0;
    // As the match does: the shot is filed after the entry returns (fileQueued), and the match
    // ends with its last shot or, when set, with this shot (a practice's limit).
    bool fileLater = false;
    int endsOnShot = -1;
    std::vector<std::function<void()>> unfiled;
    // Files the oldest waiting shot and returns false when there is none. The entry is moved out
    // and erased before it is called, so a filing that makes the run fire and queue another shot
    // cannot disturb the entry being executed.
    bool fileQueued() {
        if (unfiled.empty())
            return false;
        auto file = std::move(unfiled.front());
        unfiled.erase(unfiled.begin());
        file();
        return true;
    }
};

TEST_F(DevToolRunTest, PlannedRunFiresFlaggedShotsAndMarksTheSession) {
    DevToolRun run(hooks, random);
    const std::vector<double> planned = {10, 9, 10};
    // The range runs from 0 to 10.9, but the plan decides the scores: a planned 9 must come out
    // between 9.0 and 9.9. The first shot is fired inside start(), before any delay.
    run.start(3, 1s, 0, 10.9, planned);
    EXPECT_TRUE(run.isFiring());
    EXPECT_EQ(pauses, 1);
    ASSERT_EQ(shots.size(), 1u);
    while (run.isDelayPending())
        run.onDelay();
    EXPECT_FALSE(run.isFiring());
    ASSERT_EQ(shots.size(), 3u);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        EXPECT_EQ(shots[i].shotIndex, static_cast<int>(i));
        EXPECT_GE(shots[i].decimalScore, planned[i]);
        // The small margin absorbs floating-point error in adding the decimals.
        EXPECT_LE(shots[i].decimalScore, planned[i] + 0.9 + 1e-9);
        EXPECT_EQ(shots[i].score, static_cast<int>(shots[i].decimalScore));
        EXPECT_EQ(shots[i].angle, 0);
    }
    // Each simulated shot takes 50 to 75 seconds off the match clock, so three take 150 to 225.
    const auto taken = std::chrono::duration_cast<std::chrono::seconds>(3600s - clockLeft).count();
    EXPECT_GE(taken, 150);
    EXPECT_LE(taken, 225);
    // The session is marked once, at the end of the run, with the number of shots actually fired.
    EXPECT_EQ(marked, std::vector<int>{3});
    EXPECT_NE(logs.read().find("Simulated shots fired: 3 (10m Air Pistol)"), std::string::npos);
}

TEST_F(DevToolRunTest, TheLedTapStopsTheRunBeforeTheNextShot) {
    DevToolRun run(hooks, random);
    run.start(10, 1s, 7, 10.9);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(run.stopOnLedTap());
    EXPECT_FALSE(run.isFiring());  // the target's own shots count again at once
    // The delay that was already pending still arrives. It must end the run without firing, and
    // the session is marked with the one shot fired so far.
    run.onDelay();
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_FALSE(run.isDelayPending());
    EXPECT_EQ(marked, std::vector<int>{1});
    EXPECT_FALSE(run.stopOnLedTap());  // nothing to stop: the panel opens
}

TEST_F(DevToolRunTest, TheMatchEndingStopsTheRunAndTheClockGoesTo300WhenOverdrawn) {
    remaining = 2;
    clockLeft = 60s;
    DevToolRun run(hooks, random);
    run.start(10, 500ms, 7, 10.9);
    while (run.isDelayPending())
        run.onDelay();
    EXPECT_EQ(shots.size(), 2u);
    EXPECT_FALSE(run.isFiring());
    // Ten shots were asked for, but the mark counts the two that the match had room for.
    EXPECT_EQ(marked, std::vector<int>{2});
    // 60 s less 50..75 s: 0..10 s left, or 300 s when overdrawn; the second shot takes another
    // 50..75 s off 300 s, or overdraws again.
    EXPECT_TRUE(clockLeft == 300s || (clockLeft >= 225s && clockLeft <= 250s)) << clockLeft.count();

    // A closed screen fires nothing and leaves no flag set.
    shots.clear();
    remaining = 5;
    hooks.stillShown = [] { return false; };
    DevToolRun gone(hooks, random);
    gone.start(3, 1s, 7, 10.9);
    EXPECT_TRUE(shots.empty());
    EXPECT_FALSE(gone.isFiring());
}

TEST_F(DevToolRunTest, EachWayARunEndsWritesItsLineAsTheShotIsFiled) {
    struct Case {
        const char* name;
        int remaining;
        int count;
        int endsOnShot;       // the shot whose filing ends a practice at its limit; -1: none
        int ledTapOnShot;     // the shot in hand when the LED is tapped; -1: none
        bool screenClosed;
        int shotsFired;
        // How many times onDelay() is called before the run is over.
        int delaysServed;
        Strings lines;
    };
    // Shot numbers in the lines count from 1, unlike shotIndex. In the first case shot 1 leaves
    // one remaining, one delay leads to shot 2, and filing that completes the match: two shots,
    // one delay. After the LED tap the pending delay is still served, and the line names shot 2,
    // the one that was not fired.
    const Case cases[] = {
        {"the match's last shot", 2, 5, -1, -1, false, 2, 1,
         {"[DevTool] Match completed at shot 2/5, stopping", "[DevTool] Firing complete"}},
        {"a practice's limit on the first shot", 60, 4, 1, -1, false, 1, 0,
         {"[DevTool] Match completed at shot 1/4, stopping", "[DevTool] Firing complete"}},
        {"the run's own last shot", 60, 3, -1, -1, false, 3, 2, {"[DevTool] Firing complete"}},
        {"the run's last shot is the match's", 3, 3, -1, -1, false, 3, 2,
         {"[DevTool] Match completed at shot 3/3, stopping", "[DevTool] Firing complete"}},
        {"an LED tap while the shot is filed", 60, 4, -1, 1, false, 1, 1,
         {"[DevTool] Firing aborted by LED tap",
          "[DevTool] Stopped at shot 2/4 (mounted=true, firing=false, phase=MatchPhase.match, "
          "remaining=59)",
          "[DevTool] Firing complete"}},
        {"a closed screen", 60, 3, -1, -1, true, 0, 0,
         {"[DevTool] Stopped at shot 1/3 (mounted=false, firing=true, phase=MatchPhase.match, "
          "remaining=60)",
          "[DevTool] Firing complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shots.clear();
        unfiled.clear();
        remaining = c.remaining;
        phase = MatchPhase::match;
        fileLater = true;
        endsOnShot = c.endsOnShot;
        // A copy, so that the closed screen's hook does not carry over into other cases.
        DeviceControlsHooks h = hooks;
        if (c.screenClosed)
            h.stillShown = [] { return false; };
        test::DevToolLines console;
        DevToolRun run(h, random);
        run.start(c.count, 500ms, 7, 10.9);
        int delays = 0;
        for (;;) {
            // The tap falls between firing a shot and filing it. A value of -1 never equals the
            // number of shots, so the other cases get no tap.
            if (c.ledTapOnShot == static_cast<int>(shots.size()) && !unfiled.empty())
                run.stopOnLedTap();
            // Waiting shots are filed before the delay is looked at, because filing decides
            // whether the run goes on. The loop ends when there is neither a shot to file nor a
            // delay to serve.
            if (fileQueued())
                continue;
            if (!run.isDelayPending())
                break;
            ++delays;
            run.onDelay();
        }
        EXPECT_EQ(static_cast<int>(shots.size()), c.shotsFired);
        // A shot that ends the match ends the run as it is filed, not one delay later.
        EXPECT_EQ(delays, c.delaysServed);
        EXPECT_FALSE(run.isFiring());
        // Compares the whole list, so an extra, missing or misplaced line fails the case.
        EXPECT_EQ(console.afterStart(), c.lines);
    }
}

}  // namespace
}  // namespace korvex::device_controls
