// Auto-connect by network mode, the phased recovery, the background poll and the rule that
// nothing automatic undoes the user's disconnect or a refused target; on loopback against the
// stand-in target (127.0.0.1), with other loopback addresses standing for targets that are away.
#include <gtest/gtest.h>

#include "home_test_support.h"
#include "support/closing_peer.h"

namespace korvex {
namespace {

using test::ClosingPeer;
using test::drainEvents;
using test::waitUntil;

// Builds one scan result. The lane name is the same for every result, so a target without a name
// of its own is shown as *.*.*.* in the log lines and in the picker.
FoundTarget found(const std::string& address, int port, std::optional<std::string> name,
                  NetworkMode mode, bool reachable = true) {
    FoundTarget t;
    t.address = address;
    t.port = port;
    t.name = std::move(name);
    t.laneName = "*.*.*.*";
    t.networkMode = mode;
    t.reachable = reachable;
    return t;
}

class AutoConnect : public ::testing::Test, public test::HomeConnectionFixture {
protected:
    void startInMode(NetworkMode mode, const std::string& host = "127.0.0.1") {
        SettingsService s = settings();
        s.setConnectionMode(mode);
        s.saveConnectionSettings(host, port());
        make();
        hc->start();
    }
};

TEST_F(AutoConnect, DirectModeNeverScans) {
    struct Case {
        const char* host;
        const char* expected;  // host that is dialled
    };
    for (const Case& c : {Case{"127.0.0.1", "127.0.0.1"}, Case{"192.0.2.7", "127.0.0.2"}}) {
        SCOPED_TRACE(c.host);
        // Clears the lines of the previous round, so that has() below can match only what this
        // round logged.
        screen = {};
        options.link.addressPlan.targetAccessPointAddress =
            std::string(c.expected) == "127.0.0.1" ? "127.0.0.5" : "127.0.0.2";
        startInMode(NetworkMode::direct, c.host);
        EXPECT_EQ(scanner.scans, 0);
        EXPECT_EQ(hc->host(), c.expected);
        EXPECT_TRUE(screen.has("Direct (AP) mode — connecting to " + std::string(c.expected) + ":" +
                               std::to_string(port()) + " (no scan)"));
        if (std::string(c.expected) == "127.0.0.1") {
            EXPECT_TRUE(waitConnected());
        }
        hc.reset();
    }
}

TEST_F(AutoConnect, RangeModeTakesTheOnlyTargetOfItsMode) {
    // Two of the three entries drop out: WIRED belongs to another mode and FAR is not reachable.
    // That leaves LANE07 as the single candidate, which is taken without a picker.
    scanner.list = {found("127.0.0.1", port(), "LANE07", NetworkMode::range),
                    found("127.0.0.4", port(), "WIRED", NetworkMode::lan),
                    found("127.0.0.6", port(), "FAR", NetworkMode::range, false)};
    startInMode(NetworkMode::range, "127.0.0.9");
    // The scanner already holds a usable result, so no new scan is started. With an empty list the
    // run starts by scanning, as the LAN test below shows.
    EXPECT_EQ(scanner.scans, 0);
    EXPECT_TRUE(screen.has("Found LANE07 — connecting..."));
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(hc->host(), "127.0.0.1");
}

TEST_F(AutoConnect, LanModeScansRetriesAfterTenSecondsAndThenConnects) {
    startInMode(NetworkMode::lan);
    EXPECT_EQ(scanner.scans, 1);
    EXPECT_TRUE(screen.has("Scanning for LAN targets..."));
    EXPECT_TRUE(screen.has("No LAN targets found. Retrying in 10s..."));
    // With nothing found the run is over and just the retry timer remains. isAutoConnecting() must
    // be false by now, or the retry would be turned away as a second run.
    EXPECT_TRUE(hc->isTimerActive(HomeConnection::Timer::autoConnectRetry));
    EXPECT_FALSE(hc->isAutoConnecting());

    // The retry timer is fired by hand instead of waiting ten seconds. The next scan delivers one
    // target without a name, so the log line shows its lane name.
    scanner.foundByNextScan = {found("127.0.0.1", port(), std::nullopt, NetworkMode::lan)};
    hc->onAutoConnectRetry();
    EXPECT_EQ(scanner.scans, 2);
    EXPECT_TRUE(screen.has("Found *.*.*.* — connecting..."));
    ASSERT_TRUE(waitConnected());
}

TEST_F(AutoConnect, ScanThatEndsAfterAConnectDoesNothing) {
    // Held scans keep their completion callback in pendingScans, so the test decides when the scan
    // ends and can put a connect in between.
    scanner.holdScans = true;
    startInMode(NetworkMode::range);
    ASSERT_EQ(scanner.pendingScans.size(), 1u);
    EXPECT_TRUE(hc->isAutoConnecting());
    hc->start();  // a second run while the first one is busy does nothing
    EXPECT_EQ(scanner.scans, 1);

    // The connection comes up while the scan is still out. When the scan then ends with OTHER in
    // the list, its result must be dropped, but the run must still be marked as finished, or later
    // runs would be blocked.
    connectTo();
    scanner.list = {found("127.0.0.4", port(), "OTHER", NetworkMode::range)};
    scanner.pendingScans[0]();
    EXPECT_FALSE(hc->isAutoConnecting());
    EXPECT_FALSE(screen.has("Found OTHER — connecting..."));
    EXPECT_EQ(hc->host(), "127.0.0.1");
}

TEST_F(AutoConnect, SeveralTargetsPreferTheOneSavedDefault) {
    scanner.list = {found("127.0.0.4", port(), "Zulu", NetworkMode::range),
                    found("127.0.0.1", port(), "Mike", NetworkMode::range),
                    found("127.0.0.6", port(), "Alpha", NetworkMode::range)};
    savedDevices.defaults = {{"Mike", "127.0.0.1", port()}, {"Elsewhere", "127.0.0.8", port()}};
    startInMode(NetworkMode::range);
    EXPECT_TRUE(screen.has("Auto-connecting to saved default: Mike"));
    EXPECT_TRUE(screen.pickers.empty());
    ASSERT_TRUE(waitConnected());
}

TEST_F(AutoConnect, SeveralDefaultsAskThroughThePickerSortedByName) {
    scanner.list = {found("127.0.0.4", port(), "Zulu", NetworkMode::range),
                    found("127.0.0.1", port(), "Mike", NetworkMode::range),
                    found("127.0.0.6", port(), std::nullopt, NetworkMode::range)};
    // Both defaults are in the list this time, so neither is preferred and the user has to choose.
    // No pickerAnswer is set, which leaves the picker open until the test calls openPicker.
    savedDevices.defaults = {{"Zulu", "127.0.0.4", port()}, {"Mike", "127.0.0.1", port()}};
    startInMode(NetworkMode::range);
    EXPECT_TRUE(screen.has("3 targets found — select one"));
    ASSERT_EQ(screen.pickers.size(), 1u);
    std::vector<std::string> names;
    for (const FoundTarget& t : screen.pickers[0]) names.push_back(t.displayName());
    // The order is by displayed name, not by scan order: the list came in as Zulu, Mike, unnamed.
    // The unnamed target sorts by its lane name, and '*' comes before the letters.
    EXPECT_EQ(names, (std::vector<std::string>{"*.*.*.*", "Mike", "Zulu"}));

    // While the picker is open, auto-connect does not run again.
    EXPECT_TRUE(hc->isDevicePickerOpen());
    hc->startAutoConnect();
    EXPECT_EQ(screen.pickers.size(), 1u);
    ASSERT_TRUE(screen.openPicker);

    screen.openPicker(screen.pickers[0][1]);
    EXPECT_FALSE(hc->isDevicePickerOpen());
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(hc->host(), "127.0.0.1");
}

TEST_F(AutoConnect, DismissedPickerLeavesTheScreenDisconnectedWithoutRetry) {
    scanner.list = {found("127.0.0.4", port(), "Zulu", NetworkMode::range),
                    found("127.0.0.1", port(), "Mike", NetworkMode::range)};
    savedDevices.failing = true;  // unreadable defaults count as none
    // An empty answer stands for a picker closed without a choice. It is given at once, so the
    // whole run has ended when startInMode returns.
    screen.pickerAnswer = [] { return std::optional<FoundTarget>(); };
    startInMode(NetworkMode::range);
    ASSERT_EQ(screen.pickers.size(), 1u);
    EXPECT_FALSE(hc->isAutoConnecting());
    EXPECT_FALSE(hc->isConnecting());
    // No retry may be waiting here: unlike an empty scan, a dismissed picker is the user's answer,
    // and a retry would bring the picker up again.
    EXPECT_FALSE(hc->isTimerActive(HomeConnection::Timer::autoConnectRetry));
    EXPECT_FALSE(screen.anyContains("Connecting to target at"));
}

// --- Phased recovery ----------------------------------------------------------------------------

class Recovery : public AutoConnect {
protected:
    // Connected in range mode to the stand-in target, which then goes away for good (the link's
    // own single reconnection attempt fails).
    void connectThenLoseTarget() {
        {
            // Range mode is saved first because loadConnectionSettings() reads it from there.
            // start() is left out on purpose of the sequence: it would begin an auto-connect run
            // before connectTo().
            SettingsService s = settings();
            s.setConnectionMode(NetworkMode::range);
        }
        make();
        hc->loadConnectionSettings();
        connectTo();
        // The target must stop accepting before it closes the link. In the other order the link's
        // own reconnection could still find it, and the screen's recovery would have nothing to
        // do.
        emu.setAccepting(false);
        emu.close();
        ASSERT_TRUE(waitUntil([&] { return !hc->isConnected(); }));
        // Waits until the link's own attempt has failed too, so that what follows is the work of
        // the screen's recovery alone.
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(screen.has("Disconnected from target system"));
        EXPECT_TRUE(hc->isTimerActive(HomeConnection::Timer::recoveryAfterDisconnect));
        // The tests compare whole sequences of lines, so those of the connect and the loss are
        // dropped here.
        screen.messages.clear();
    }
    // Picks out the lines of the recovery and leaves aside those of the connects it makes, so a
    // test can compare the exact order of the phases.
    std::vector<std::string> recoveryLines() const {
        return screen.linesStartingWith({"Recovery", "Starting connection recovery"});
    }
};

TEST_F(Recovery, PhasesWhileTheTargetIsAwayThenItComesBack) {
    connectThenLoseTarget();
    // The recovery timers are fired by hand throughout these tests; waitIdle() then lets the
    // attempt that was started run to its end before the lines are compared.
    hc->onRecoveryAfterDisconnect();
    ASSERT_TRUE(waitIdle());
    // Phase 1: the access point (127.0.0.2, nobody there).
    EXPECT_EQ(recoveryLines(), (std::vector<std::string>{"Starting connection recovery...",
                                                         "Recovery: Trying direct AP (127.0.0.2)...",
                                                         "Recovery: AP not reachable"}));
    // A failed first phase does not go straight on to the next one: it sets phase 2 and leaves the
    // step timer to start it.
    EXPECT_EQ(hc->recoveryPhase(), 2);
    EXPECT_TRUE(hc->isTimerActive(HomeConnection::Timer::recovery));

    // Phase 2, first attempt: the target is still away.
    screen.messages.clear();
    hc->onRecoveryTimer();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(recoveryLines(), (std::vector<std::string>{"Recovery: Trying active target (attempt 1/3)...",
                                                         "Recovery attempt 1 failed"}));

    // It comes back: the second attempt ends recovery.
    ASSERT_TRUE(emu.setAccepting(true));
    screen.messages.clear();
    // The clock was already started by the first connect, so the count is taken here and the
    // reconnection must add exactly one.
    const int clockStarts = screen.clockStarts;
    hc->onRecoveryTimer();
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(recoveryLines(),
              (std::vector<std::string>{"Recovery: Trying active target (attempt 2/3)..."}));
    EXPECT_TRUE(screen.has("Successfully connected to target system"));
    // Phase 0 means that no recovery is under way. Success has to clear both the phase and the
    // step timer, or the timer would go on dialling while connected.
    EXPECT_EQ(hc->recoveryPhase(), 0);
    EXPECT_FALSE(hc->isTimerActive(HomeConnection::Timer::recovery));
    EXPECT_EQ(screen.clockStarts, clockStarts + 1);
    EXPECT_EQ(hc->lastConnectedHost(), "127.0.0.1");
}

TEST_F(Recovery, ThirdFailedAttemptGoesOnToTheDefaultsThenTheScan) {
    connectThenLoseTarget();
    // Nobody listens on this port, so the default Bench is tried and fails, which leads on to the
    // scan.
    const int away = closedPort();
    // Just one of the three defaults is dialled. The first is the address that phase 2 has already
    // tried three times, the second is off the subnet, and Bench remains.
    savedDevices.defaults = {{"Same as last", "127.0.0.1", port()},
                             {"Off subnet", "127.0.0.7", port()},
                             {"Bench", "127.0.0.8", away}};
    scanner.offSubnet = {"127.0.0.2", "127.0.0.7"};
    hc->onRecoveryAfterDisconnect();
    ASSERT_TRUE(waitIdle());
    // Two firings are enough for three attempts. The access point is off the subnet and is skipped
    // without a delay, so attempt 1 already ran inside onRecoveryAfterDisconnect(); the loop adds
    // attempts 2 and 3.
    for (int i = 0; i < 2; ++i) {
        hc->onRecoveryTimer();
        ASSERT_TRUE(waitIdle());
    }
    EXPECT_EQ(recoveryLines(),
              (std::vector<std::string>{"Starting connection recovery...",
                                        "Recovery: Skipping AP (different subnet)",
                                        "Recovery: Trying active target (attempt 1/3)...",
                                        "Recovery attempt 1 failed",
                                        "Recovery: Trying active target (attempt 2/3)...",
                                        "Recovery attempt 2 failed",
                                        "Recovery: Trying active target (attempt 3/3)...",
                                        "Recovery attempt 3 failed"}));
    screen.messages.clear();
    // The firing after attempt 3 finds the attempts used up, so it goes through the defaults and,
    // when Bench fails, opens the scan in the same pass.
    hc->onRecoveryTimer();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(recoveryLines(), (std::vector<std::string>{"Recovery: Trying default Bench...",
                                                         "Recovery: Bench failed",
                                                         "Recovery: Opening network scan..."}));
    EXPECT_EQ(screen.autoScans, 1);
    EXPECT_TRUE(hc->isAutoScanOpen());
    // Opening the scan ends the phases. From here the dialog's answer decides what comes next, not
    // the recovery timer.
    EXPECT_EQ(hc->recoveryPhase(), 0);

    // The scan dialog closes empty-handed: the background poll takes over.
    screen.openAutoScan(std::nullopt);
    EXPECT_FALSE(hc->isAutoScanOpen());
    EXPECT_TRUE(screen.has("Background scan: polling every 5s..."));
    EXPECT_TRUE(hc->isTimerActive(HomeConnection::Timer::backgroundPoll));
}

TEST_F(Recovery, EverythingOffSubnetGoesStraightToTheScanPopup) {
    // Both the access point and the address dialled below are off the subnet, so phases 1 and 2
    // are skipped without an attempt. No timer has to be fired by hand: one pass reaches the
    // popup.
    scanner.offSubnet = {"127.0.0.2", kDeadAddress};
    {
        SettingsService s = settings();
        s.setConnectionMode(NetworkMode::range);
    }
    make();
    hc->loadConnectionSettings();
    // The answer is set before the connect because the popup opens from within the recovery that
    // the failed connect starts, while the test is waiting.
    screen.autoScanAnswer = [this] {
        return std::optional<FoundTarget>(found("127.0.0.1", port(), "LANE07", NetworkMode::range));
    };
    // The user picks a target that is not there: the failed connect starts recovery.
    hc->dropdownActions().connectTo(kDeadAddress, port());
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(recoveryLines(), (std::vector<std::string>{
                                   "Starting connection recovery...",
                                   "Recovery: Skipping AP (different subnet)",
                                   "Recovery: Skipping active target (different subnet)",
                                   "Recovery: No reachable default targets",
                                   "Recovery: Opening network scan...",
                               }));
    // The device chosen in the popup becomes the active target.
    EXPECT_EQ(hc->lastConnectedHost(), "127.0.0.1");
}

TEST_F(Recovery, AReconnectionWithinFiveSecondsStartsNone) {
    connectThenLoseTarget();
    ASSERT_TRUE(emu.setAccepting(true));
    // The user scans and picks the target before the recovery delay has run out. openScanDialog
    // hands the chosen target to the dialog's callback.
    hc->quickMenuActions(std::nullopt).scan();
    screen.openScanDialog(found("127.0.0.1", port(), "LANE07", NetworkMode::range));
    ASSERT_TRUE(waitConnected());
    EXPECT_FALSE(hc->isTimerActive(HomeConnection::Timer::recoveryAfterDisconnect));
    // The timer is already stopped, yet its handler is called as well: it has to notice the
    // connection by itself and start nothing.
    hc->onRecoveryAfterDisconnect();
    EXPECT_FALSE(screen.has("Starting connection recovery..."));
}

TEST_F(Recovery, DirectModeRetriesTheSameAddressUntilItAnswers) {
    options.link.addressPlan.targetAccessPointAddress = "127.0.0.1";
    make();
    connectTo();
    emu.setAccepting(false);
    emu.close();
    ASSERT_TRUE(waitUntil([&] { return !hc->isConnected(); }));
    ASSERT_TRUE(waitIdle());
    hc->onRecoveryAfterDisconnect();
    ASSERT_TRUE(waitIdle());
    hc->onRecoveryTimer();
    ASSERT_TRUE(waitIdle());
    const std::string line = "Recovery: retrying direct AP (127.0.0.1:" + std::to_string(port()) + ")...";
    // One line comes from the start of the recovery and one from the timer. Direct mode has no
    // count of attempts and no later phases; it repeats the same step.
    EXPECT_EQ(screen.count(line), 2);
    ASSERT_TRUE(emu.setAccepting(true));
    hc->onRecoveryTimer();
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(hc->recoveryPhase(), 0);
}

// --- Nothing automatic undoes a decision --------------------------------------------------------

TEST_F(Recovery, TheUsersDisconnectStaysDisconnected) {
    struct Case {
        const char* how;
        std::function<void(HomeConnection&)> disconnect;
    };
    // Three ways in which the user can disconnect. The last one is the connect action, which
    // disconnects when a connection is up.
    const std::vector<Case> cases = {
        {"quick menu", [](HomeConnection& h) { h.quickMenuActions(std::nullopt).disconnect(); }},
        {"drop-down", [](HomeConnection& h) { h.dropdownActions().disconnect(); }},
        {"connect action", [](HomeConnection& h) { h.connect(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        screen = {};
        {
            SettingsService s = settings();
            s.setConnectionMode(NetworkMode::range);
        }
        // The target stays in the scan list and keeps accepting, so an automatic run would succeed
        // if it were let through. The hold alone keeps the link down.
        scanner.list = {found("127.0.0.1", port(), "LANE07", NetworkMode::range)};
        make();
        hc->start();
        ASSERT_TRUE(waitConnected());
        // The count is taken before the disconnect, so a connection made afterwards would show as
        // a higher number even if it had been dropped again.
        const int connections = screen.count("Successfully connected to target system");

        c.disconnect(*hc);
        EXPECT_FALSE(hc->isConnected());
        EXPECT_EQ(hc->hold(), HomeConnection::Hold::userDisconnect);
        // Everything that would otherwise bring the target back.
        hc->onRecoveryAfterDisconnect();
        hc->onApplicationResumed();
        hc->onAutoConnectRetry();
        hc->startBackgroundPoll();
        hc->triggerPhasedRecovery();
        // Lets queued events run before the checks, so that an attempt wrongly started by one of
        // the calls above has the chance to show itself.
        drainEvents();
        EXPECT_FALSE(screen.has("Starting connection recovery..."));
        EXPECT_FALSE(hc->isTimerActive(HomeConnection::Timer::backgroundPoll));
        EXPECT_FALSE(hc->isConnecting());
        EXPECT_FALSE(hc->link().isReconnecting());
        EXPECT_EQ(screen.count("Successfully connected to target system"), connections);

        // The user connects again: the hold is gone.
        hc->quickMenuActions(std::nullopt).scan();
        // A choice made in the scan dialog is an act of the user, and so it may lift the hold that
        // stopped all the automatic calls above.
        screen.openScanDialog(scanner.list[0]);
        ASSERT_TRUE(waitConnected());
        EXPECT_EQ(hc->hold(), HomeConnection::Hold::none);
        hc.reset();
    }
}

TEST_F(Recovery, ARefusedTargetIsNotReconnected) {
    struct Case {
        const char* what;
        std::function<void(test::HomeConnectionFixture&)> arrange;
        int incompatible;
        int unauthorized;
        // The wrong-target dialogs shown: the user is told why the link dropped the target.
        int wrongTargetDialogs;
    };
    // Two ways to be refused. With a rapid fire event the link finds the target's model
    // incompatible and a dialog is shown; with a wrong marker the target counts as unauthorized
    // and no dialog appears.
    const std::vector<Case> cases = {
        {"wrong model",
         [](test::HomeConnectionFixture& f) { f.screen.playerEvent = EventType::rapidFire25m; },
         1, 0, 1},
        {"failed peer check", [](test::HomeConnectionFixture& f) { f.emu.setMarkerWrong(); }, 0, 1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen = {};
        // Hardware settings are present on purpose: without them nothing could be pushed, and the
        // check that no settings command reached the target would prove nothing.
        screen.hardware = HardwarePreferences{};
        // The emulator lives across the rounds, so its identity and marker are put back before
        // arrange() changes one thing. arrange() must also come after the new screen, or its event
        // would be wiped.
        emu.resetIdentity();
        emu.setMarkerMode(emulator::MarkerMode::Computed);
        savedDevices.saved.clear();
        c.arrange(*this);
        make();
        hc->dropdownActions().connectTo("127.0.0.1", port());
        // Waits for the refusal and not for a connection: the link comes up first and is dropped
        // once the target has identified itself, so the connected state may be brief.
        ASSERT_TRUE(waitUntil([&] {
            return screen.incompatible + screen.unauthorized > 0;
        }));
        drainEvents();
        EXPECT_EQ(screen.incompatible, c.incompatible);
        EXPECT_EQ(screen.unauthorized, c.unauthorized);
        // This must stop the test on a mismatch, because the next check reads the first dialog.
        ASSERT_EQ(static_cast<int>(screen.wrongDeviceDialogs.size()), c.wrongTargetDialogs);
        if (c.wrongTargetDialogs > 0)
            EXPECT_EQ(screen.wrongDeviceDialogs[0].second, EventType::rapidFire25m);
        EXPECT_FALSE(hc->isConnected());
        EXPECT_EQ(hc->hold(), HomeConnection::Hold::refusedTarget);
        // The refused target was neither remembered nor sent the player's settings.
        EXPECT_TRUE(savedDevices.saved.empty());
        EXPECT_TRUE(settingsCommands().empty());

        hc->onRecoveryAfterDisconnect();
        hc->onApplicationResumed();
        drainEvents();
        EXPECT_FALSE(screen.has("Starting connection recovery..."));
        EXPECT_FALSE(hc->isConnecting());
        // The one success line belongs to the connection that was then refused. A second one would
        // mean that something had dialled the target again.
        EXPECT_EQ(screen.count("Successfully connected to target system"), 1);
        hc.reset();
        // Commands are collected by the emulator, not by the connection, so they are cleared for
        // the next round.
        emu.clearCommands();
    }
}

TEST_F(Recovery, ARemoteCloseStillStartsRecovery) {
    connectThenLoseTarget();
    // A close from the other side sets no hold, in contrast to the user's disconnect and the
    // refusal above, so the recovery is free to start.
    EXPECT_EQ(hc->hold(), HomeConnection::Hold::none);
    hc->onRecoveryAfterDisconnect();
    EXPECT_TRUE(screen.has("Starting connection recovery..."));
}

// The link gets the target back by itself after a remote close: the screen follows.
TEST_F(Recovery, TheScreenFollowsTheLinksOwnReconnection) {
    // With hardware settings present, each connection ends in a push, whose log line is counted
    // below.
    screen.hardware = HardwarePreferences{};
    // Leaves the link enough attempts of its own to get the target back before the screen's
    // recovery is needed.
    options.link.timings.reconnectAttempts = 3;
    make();
    connectTo();
    // The first push has to be finished before the link is dropped; otherwise the two expected at
    // the end could not be told apart.
    ASSERT_TRUE(waitUntil([&] { return screen.has(">> Player settings synced to hardware"); }));
    const int clockStarts = screen.clockStarts;

    emu.close();  // the target drops the link but still accepts
    // The waits follow the order of events: the loss is seen, the link is back, the target has
    // identified itself. Without the first one, the old connection would satisfy the second.
    ASSERT_TRUE(waitUntil([&] { return screen.has("Disconnected from target system"); }));
    ASSERT_TRUE(waitUntil([&] { return hc->isConnected(); }));
    ASSERT_TRUE(waitUntil([&] { return hc->link().deviceInfo().has_value(); }));
    drainEvents();
    EXPECT_TRUE(hc->link().isConnected());
    EXPECT_EQ(screen.clockStarts, clockStarts + 1);
    EXPECT_FALSE(screen.clockPaused);
    EXPECT_EQ(screen.count("Successfully connected to target system"), 2);
    EXPECT_TRUE(hc->responseSeen());
    // The recovery delay began with the loss. The link's own reconnection has to stop it, or a
    // recovery would start on top of a working connection.
    EXPECT_FALSE(hc->isTimerActive(HomeConnection::Timer::recoveryAfterDisconnect));
    EXPECT_TRUE(hc->isTimerActive(HomeConnection::Timer::troubleshoot));
    // The new connection gets the player's settings again.
    ASSERT_TRUE(waitUntil([&] { return screen.count(">> Player settings synced to hardware") == 2; }));
    EXPECT_EQ(savedDevices.saved.size(), 2u);
}

// A peer that accepts and closes before it says who it is: the link counts every close as a
// failed attempt and gives up after 30 in all; the screen's recovery then goes on at its own
// pace. Each new connection to the peer follows one of the timers (fired here by hand): none
// comes of itself.
TEST_F(Recovery, APeerThatAcceptsAndClosesIsDialledOnlyWhenATimerSays) {
    ClosingPeer peer;
    ASSERT_TRUE(peer.listen());
    // The recovery retries the access point, so the peer is put at that address and on the default
    // port; this way both the link and the recovery dial the same peer.
    options.link.addressPlan.targetAccessPointAddress = "127.0.0.1";
    // The link's default timings replace those of the fixture, because the test is about the full
    // series of 30 attempts.
    options.link.timings = LinkTimings{};
    options.defaultPort = peer.port();
    make();
    hc->dropdownActions().connectTo("127.0.0.1", peer.port());

    int linkRounds = 0, recoveryRounds = 0;
    int connectionsAtGiveUp = -1;
    for (int step = 0; step < 45; ++step) {
        // A step begins once the peer has closed the last connection and neither the link nor the
        // screen is busy, so that the count read next is settled.
        ASSERT_TRUE(waitUntil([&] {
            return peer.connections > 0 && !hc->link().isConnected() &&
                   !hc->link().isConnecting() && !hc->isConnecting();
        }));
        const int seen = peer.connections;
        drainEvents();
        ASSERT_EQ(peer.connections, seen) << "a connection without a timer, step " << step;
        // Records the number of connections at the first step where the give-up line is present;
        // the value stays fixed from then on.
        if (connectionsAtGiveUp < 0 && std::count(screen.linkLines.begin(), screen.linkLines.end(),
                                                  "Reconnection failed after 30 attempts") == 1)
            connectionsAtGiveUp = seen;

        // The link's own delay is served first. Once it has given up, the delay after a disconnect
        // starts the recovery, and the step timer carries it on.
        if (hc->link().isTimerActive(ConnectionHandler::Timer::reconnectDelay)) {
            ++linkRounds;
            hc->link().onReconnectDelayElapsed();
        } else if (hc->isTimerActive(HomeConnection::Timer::recoveryAfterDisconnect)) {
            ++recoveryRounds;
            hc->onRecoveryAfterDisconnect();
        } else if (hc->isTimerActive(HomeConnection::Timer::recovery)) {
            ++recoveryRounds;
            hc->onRecoveryTimer();
        } else {
            FAIL() << "nothing left to fire at step " << step;
        }
        ASSERT_TRUE(waitUntil([&] { return peer.connections == seen + 1; }))
            << "each timer dials once, step " << step;
    }
    // The first connect counts as attempt 1 and 29 fired delays bring 29 more, so the link gives
    // up at 30. The other 16 of the 45 steps belong to the recovery.
    EXPECT_EQ(connectionsAtGiveUp, 30);
    EXPECT_EQ(linkRounds, 29);
    EXPECT_EQ(recoveryRounds, 45 - 29);
    // The recovery's later connections are closed by the peer as well, but they must not begin a
    // new series in the link, so the give-up line appears once in the whole run.
    EXPECT_FALSE(hc->link().isReconnecting());
    EXPECT_EQ(std::count(screen.linkLines.begin(), screen.linkLines.end(),
                         "Reconnection failed after 30 attempts"),
              1);
}

// --- Background poll ----------------------------------------------------------------------------

TEST_F(AutoConnect, BackgroundPollConnectsToTheFirstAddressThatAccepts) {
    {
        // Range mode is needed here, because the poll does not start in direct mode.
        SettingsService s = settings();
        s.setConnectionMode(NetworkMode::range);
    }
    make();
    hc->loadConnectionSettings();
    savedDevices.defaults = {{"Bench", "127.0.0.1", port()}, {"Off", "127.0.0.7", port()}};
    scanner.offSubnet = {"127.0.0.7"};
    hc->startBackgroundPoll();
    EXPECT_TRUE(screen.has("Background scan: polling every 5s..."));
    ASSERT_TRUE(hc->isTimerActive(HomeConnection::Timer::backgroundPoll));

    hc->backgroundPollTick();
    EXPECT_TRUE(hc->isPollRunning());
    hc->backgroundPollTick();  // a tick during a pass is skipped
    ASSERT_TRUE(waitConnected());
    EXPECT_TRUE(screen.has("Background scan: found target at 127.0.0.1, connecting..."));
    EXPECT_FALSE(hc->isTimerActive(HomeConnection::Timer::backgroundPoll));
    EXPECT_EQ(hc->lastConnectedHost(), "127.0.0.1");
    // One connect line for two ticks: the second tick neither began a pass of its own nor led to a
    // second connect.
    EXPECT_EQ(screen.count("Connecting to target at 127.0.0.1:" + std::to_string(port()) + "..."), 1);
    // The check itself sent nothing: the first command is the link's identity request.
    EXPECT_EQ(commands().front(), R"({"ECHO":1})");
}

TEST_F(AutoConnect, BackgroundPollNeverRunsInDirectMode) {
    // No mode is saved, which leaves the connection in direct mode. The request to poll then has
    // no effect: no timer and no log line.
    make();
    hc->startBackgroundPoll();
    EXPECT_FALSE(hc->isTimerActive(HomeConnection::Timer::backgroundPoll));
    EXPECT_FALSE(screen.has("Background scan: polling every 5s..."));
}

TEST_F(AutoConnect, QuickTcpCheckAnswersOnLoopback) {
    make();
    // An optional tells a check that has not answered yet from one that answered false. The
    // callbacks write to these locals, so the test has to wait for both answers before it ends.
    std::optional<bool> open, closed;
    hc->quickTcpCheck("127.0.0.1", port(), [&](bool ok) { open = ok; });
    hc->quickTcpCheck("127.0.0.1", closedPort(), [&](bool ok) { closed = ok; });
    // The condition asks whether both answers have arrived, not what they are; the values are
    // checked after it.
    ASSERT_TRUE(waitUntil([&] { return open && closed; }));
    EXPECT_TRUE(*open);
    EXPECT_FALSE(*closed);
}

}  // namespace
}  // namespace korvex
