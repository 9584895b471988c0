/*
 * Checks the PIN verifier and the flow that leads from a tapped player to the match selector or
 * the profile, without any real dialog. Two harnesses fill the callback structs with lambdas that
 * count each request and either answer at once or keep the reply for the test to use later.
 * Because the replies are plain functions, a test can answer late, answer twice or destroy the
 * asker first. Time limits are played by calling the timeout methods directly, so nothing waits on
 * a clock. Players live in a real test database, which lets the tests see what was stored.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "players/pin_verifier.h"
#include "players/selection_flow.h"
#include "players_test_support.h"

namespace korvex::test {
namespace {

// A PIN dialog that waits for the test to answer, and the messages it leads to.
struct PinHarness {
    // Declared before the verifier, whose initializer takes the address of the store's helper;
    // members are built in the order they are declared.
    PlayersDb store;
    // The open dialog's reply function. It is empty while no dialog is open or after the verifier
    // closed one.
    std::optional<PinVerifier::Answer> pending;
    int opened = 0;
    int closed = 0;
    bool shown = true;
    std::vector<std::string> errors;
    // The comparison's reply, kept when holdCheck is set. It stays here after use, so a test can
    // send an answer that comes too late.
    std::optional<std::function<void(PinVerifier::CheckResult)>> heldCheck;
    bool holdCheck = false;
    PinVerifier verifier{
        PinVerifier::Deps{.openPrompt =
                              [this](const Player&, PinVerifier::Answer a) {
                                  ++opened;
                                  // Keeping the reply instead of calling it leaves the attempt
                                  // waiting, as with a real dialog.
                                  pending = a;
                              },
                          .closePrompt =
                              [this] {
                                  ++closed;
                                  pending.reset();
                              },
                          .check = holdCheckOr(),
                          .showError = [this](const std::string& m) { errors.push_back(m); },
                          .stillShown = [this] { return shown; }},
        &store.helper()};

    // The returned function reads holdCheck when it is called, not when it is made, so a test may
    // set the flag after the verifier has been built. Without the flag the store compares the PIN
    // and the reply comes before the call returns.
    std::function<void(const std::string&, const std::string&,
                       std::function<void(PinVerifier::CheckResult)>)>
    holdCheckOr() {
        return [this](const std::string& id, const std::string& entered,
                      std::function<void(PinVerifier::CheckResult)> done) {
            if (holdCheck) {
                heldCheck = done;
                return;
            }
            // The first field says whether the PIN matched; the second would carry the text of a
            // failed check.
            done({store.helper().verifyPlayerPin(id, entered), std::nullopt});
        };
    }

    // Starts a check and answers the dialog with `text` (nullopt: Cancel).
    std::optional<bool> run(const Player& p, std::optional<std::optional<std::string>> answer) {
        // The callback writes to this local by reference, so run suits attempts that end before it
        // returns. The outer optional of the answer says whether to reply at all, and the inner
        // one being empty means Cancel. An empty result means that the verifier has not reported
        // yet.
        std::optional<bool> result;
        verifier.verify(p, [&result](bool ok) { result = ok; });
        if (answer && pending)
            (*pending)(*answer);
        return result;
    }
};

TEST(PinVerifier, EveryOutcome) {
    PinHarness h;
    const Player ana = h.store.store(completePlayer("p1", "Ana"));
    Player letters = completePlayer("p2", "Bo");
    // A PIN of letters in mixed case shows that the comparison is case-sensitive: abCD passes and
    // ABCD does not.
    letters.pin = "abCD";
    letters = h.store.store(letters);

    struct Case {
        const Player* player;
        std::optional<std::string> entry;
        bool result;
        std::optional<std::string> message;
    };
    // An empty entry ends like Cancel, with false and no message; a message follows just when
    // something was typed and did not match.
    const Case cases[] = {
        {&ana, "1234", true, std::nullopt},
        {&ana, "9999", false, "Incorrect PIN. Please try again."},
        {&ana, "1234 ", false, "Incorrect PIN. Please try again."},  // compared as typed
        {&ana, "", false, std::nullopt},
        {&ana, std::nullopt, false, std::nullopt},  // Cancel
        {&letters, "abCD", true, std::nullopt},
        {&letters, "ABCD", false, "Incorrect PIN. Please try again."},
    };
    for (const auto& c : cases) {
        h.errors.clear();
        // The explicit wrapping makes an empty entry an engaged outer optional, which run sends as
        // Cancel. Passed on as "no answer", it would leave the attempt open.
        EXPECT_EQ(h.run(*c.player, std::optional<std::optional<std::string>>(c.entry)), c.result)
            << c.entry.value_or("<cancel>");
        EXPECT_EQ(h.errors.empty() ? std::nullopt : std::optional<std::string>(h.errors.front()),
                  c.message);
        // One verifier serves all the rows, so each attempt must have ended before the next row
        // starts.
        EXPECT_FALSE(h.verifier.running());
    }
}

TEST(PinVerifier, TimeLimits) {
    PinHarness h;
    const Player ana = h.store.store(completePlayer("p1", "Ana"));
    // No answer in 120 s: the dialog closes and the check counts as cancelled, quietly.
    std::optional<bool> result;
    h.verifier.verify(ana, [&result](bool ok) { result = ok; });
    // verify returns while the dialog is still open, so there is no result yet.
    EXPECT_FALSE(result);
    std::optional<bool> late;
    h.verifier.verify(ana, [&late](bool ok) { late = ok; });  // refused: one attempt at a time
    // The refused call gets its false at once, and the first attempt keeps its dialog and its
    // callback.
    EXPECT_EQ(late, false);
    late.reset();
    // Copied, because closing the dialog on the time limit clears pending, and the late answer
    // below still needs the function.
    auto answer = *h.pending;
    h.verifier.answerTimedOut();
    EXPECT_EQ(result, false);
    // Tells this false apart from a wrong PIN, which is also reported as false.
    EXPECT_TRUE(h.verifier.lastCancelled());
    EXPECT_EQ(h.closed, 1);
    EXPECT_TRUE(h.errors.empty());
    EXPECT_FALSE(h.verifier.running());
    answer(std::string("1234"));  // an answer after the limit changes nothing
    EXPECT_FALSE(h.verifier.running());

    // The store's comparison does not answer in 5 s.
    h.holdCheck = true;
    std::optional<bool> r;
    h.verifier.verify(ana, [&r](bool ok) { r = ok; });
    (*h.pending)(std::string("1234"));
    // The dialog has been answered but the comparison is held, so the attempt is now waiting for
    // the store.
    EXPECT_FALSE(r);
    // This limit is reported to the user, unlike the one on the dialog, since the PIN was entered
    // and the check itself gave no answer.
    h.verifier.checkTimedOut();
    EXPECT_EQ(r, false);
    EXPECT_EQ(h.errors,
              std::vector<std::string>{"PIN verification error: PIN verification timeout"});
    (*h.heldCheck)({true, std::nullopt});  // too late
    // The late reply says that the PIN matched, yet the attempt keeps the false it already
    // reported.
    EXPECT_EQ(r, false);

    // A check that fails says so.
    h.errors.clear();
    // Emptied so that the false of the previous attempt cannot satisfy the check below. That a new
    // attempt can start also shows the timed-out one was released.
    r.reset();
    h.verifier.verify(ana, [&r](bool ok) { r = ok; });
    (*h.pending)(std::string("1234"));
    (*h.heldCheck)({false, std::string("disk I/O error")});
    EXPECT_EQ(r, false);
    // The failure's own text follows the common prefix, and it is not shown as an incorrect PIN.
    EXPECT_EQ(h.errors, std::vector<std::string>{"PIN verification error: disk I/O error"});
}

TEST(PinVerifier, AScreenGoneMeanwhileGetsFalseQuietly) {
    PinHarness h;
    const Player ana = h.store.store(completePlayer("p1", "Ana"));
    std::optional<bool> r;
    h.verifier.verify(ana, [&r](bool ok) { r = ok; });
    // The screen goes while the dialog is open. A wrong PIN would normally bring a message, so the
    // empty error list shows that the verifier asks stillShown before it reports; the caller still
    // gets its false.
    h.shown = false;
    (*h.pending)(std::string("9999"));
    EXPECT_EQ(r, false);
    EXPECT_TRUE(h.errors.empty());
}

TEST(PinVerifier, AVerifierGoneMidAttemptClosesItsDialogAndIgnoresLateAnswers) {
    PlayersDb store;
    const Player ana = store.store(completePlayer("p1", "Ana"));
    // These outlive the verifiers, so the test can call a reply function after the verifier that
    // gave it out has been destroyed.
    std::optional<PinVerifier::Answer> dialog;
    std::optional<std::function<void(PinVerifier::CheckResult)>> check;
    int closed = 0;
    int answered = 0;
    // Each stage gets a new verifier, while the counters run on through all three. A new attempt
    // puts its own reply function into dialog.
    const auto make = [&] {
        return std::make_unique<PinVerifier>(
            PinVerifier::Deps{
                .openPrompt = [&](const Player&, PinVerifier::Answer a) { dialog = a; },
                .closePrompt = [&] { ++closed; },
                .check = [&](const std::string&, const std::string&,
                             std::function<void(PinVerifier::CheckResult)> done) { check = done; },
                .showError = {},
                .stillShown = [] { return true; }},
            &store.helper());
    };

    // Gone while the dialog waits: the dialog goes too, and its answer reaches nobody.
    auto verifier = make();
    verifier->verify(ana, [&](bool) { ++answered; });
    verifier.reset();
    // Destroying the verifier during an attempt has to close the dialog, which would otherwise
    // stay open with nobody to answer to.
    EXPECT_EQ(closed, 1);
    (*dialog)(std::string("1234"));

    // Gone while the store compares: the comparison's answer reaches nobody.
    verifier = make();
    verifier->verify(ana, [&](bool) { ++answered; });
    (*dialog)(std::string("1234"));
    // Stops the test if the comparison never started, because the call below would then read an
    // empty optional.
    ASSERT_TRUE(check);
    verifier.reset();
    (*check)({true, std::nullopt});
    // Neither abandoned attempt may call back, since the screen that asked could be gone along
    // with the verifier.
    EXPECT_EQ(answered, 0);

    // Gone after its attempt ended: nothing to close.
    verifier = make();
    verifier->verify(ana, [&](bool) { ++answered; });
    (*dialog)(std::nullopt);
    verifier.reset();
    // The one answer is the Cancel of the third attempt, which ended before its verifier went.
    EXPECT_EQ(answered, 1);
    // Still two, one for each abandoned attempt: a verifier with no attempt running has no dialog
    // to close.
    EXPECT_EQ(closed, 2);
}

// ---- The selection flow ----

// Records what the flow asked for and answers as the case says.
struct FlowHarness {
    // Declared before the flow, which is given the address of its helper while the members are
    // being built.
    PlayersDb store;
    bool pinRequired = true;
    std::deque<bool> pinAnswers;  // one per PIN dialog
    int pinAsked = 0;
    // True stands for every player having been asked; otherwise the answer comes from
    // handednessFlags, which the flow fills.
    bool handednessAsked = false;
    // Empty stands for a question closed without an answer; false is a real answer, meaning
    // left-handed.
    std::optional<bool> handAnswer = true;
    int handQuestions = 0;
    int notices = 0;
    int upgrades = 0;
    bool upgradeSaves = true;
    // Empty stands for a dismissed sheet.
    std::optional<EventPickerResult> sheetAnswer;
    int sheets = 0;
    int merges = 0;
    std::vector<std::string> errors;
    // Set when the flow opens the match selector, with the player exactly as the flow passed it
    // on, so tests can look at its active event.
    std::optional<Player> selector;
    std::optional<Player> profile;
    std::function<void()> pendingDelay;
    std::set<std::string> handednessFlags;

    SelectionFlow flow{SelectionFlow::Deps{
        .db = &store.helper(),
        .verifyPin =
            [this](const Player&, std::function<void(bool)> done) {
                ++pinAsked;
                // With no answer left the PIN counts as wrong, so a question the test did not plan
                // for stops the flow as well as raising pinAsked. The answer is taken off the
                // queue before done runs, because done carries the flow on and may ask again.
                bool ok = pinAnswers.empty() ? false : pinAnswers.front();
                if (!pinAnswers.empty())
                    pinAnswers.pop_front();
                done(ok);
            },
        .pinRequired = [this] { return pinRequired; },
        .wasHandednessAsked =
            [this](const std::string& id) {
                return handednessAsked || handednessFlags.count(id) > 0;
            },
        .setHandednessAsked = [this](const std::string& id) { handednessFlags.insert(id); },
        .updateLastActive = {},
        .delay = [](int, std::function<void()> then) { then(); },
        .askHandedness =
            [this](SelectionFlow::Reply<bool> reply) {
                ++handQuestions;
                // The reply runs inside the request, so select has gone through all its steps by
                // the time it returns to the test.
                reply(handAnswer);
            },
        .showUpgradeNotice =
            [this](std::function<void()> done) {
                ++notices;
                done();
            },
        .openUpgrade =
            [this](const Player& p, SelectionFlow::Reply<Player> reply) {
                ++upgrades;
                if (!upgradeSaves)
                    return reply(std::nullopt);
                // Saves the missing details to the store, while the reply below hands back the
                // player as it was before. The new values can therefore reach the selector just by
                // being read from the store.
                store.helper().updatePlayerProfile(p.id, {.dob = DateTime::local(2001, 1, 1),
                                                          .mobile = "0123456789",
                                                          .email = "x@y.org",
                                                          .club = "C",
                                                          .state = "S",
                                                          .country = "K",
                                                          .profileVersion = 1});
                reply(p);
            },
        .openEventSheet =
            [this](const Player&, SelectionFlow::Reply<EventPickerResult> reply) {
                ++sheets;
                reply(sheetAnswer);
            },
        .openMerge =
            [this](const Player&, SelectionFlow::Reply<Player> reply) {
                // Counts the request and answers that no merge took place, so the flow has to
                // carry on with the player it had.
                ++merges;
                reply(std::nullopt);
            },
        .openMatchSelector = [this](const Player& p) { selector = p; },
        .openProfile = [this](const Player& p) { profile = p; },
        .showError = [this](const std::string& m) { errors.push_back(m); },
        .stillShown = [] { return true; },
    }};
};

// Missing the country is enough for the flow to treat a profile as incomplete and ask for the
// upgrade.
Player incomplete(PlayersDb& store, const std::string& id, std::vector<EventType> events) {
    Player p = completePlayer(id, "Ana", std::move(events));
    p.country.reset();
    return store.store(p);
}

// Each row gives the settings and the player first, then how often each question is expected and
// which event reaches the selector. A wrong PIN ends the flow before any later question.
TEST(SelectionFlow, Branches) {
    using E = EventType;
    struct Case {
        const char* name;
        bool pinRequired;
        bool complete;
        std::vector<E> events;
        bool handednessAsked;
        std::deque<bool> pins;
        // expected
        int pinAsked;
        int handQuestions;
        int upgrades;
        int sheets;
        bool reachesSelector;
        std::optional<E> active;
    };
    // An upgrade needs a PIN even when the setting is off, so those rows expect one question. With
    // the setting on, the PIN entered at the start also covers the upgrade, and the count stays at
    // one instead of two.
    const std::vector<Case> cases = {
        {"no pin, complete, one event, asked",
         false,
         true,
         {E::airRifle10m},
         true,
         {},
         0,
         0,
         0,
         0,
         true,
         E::airRifle10m},
        {"pin right, complete, one event",
         true,
         true,
         {E::airRifle10m},
         false,
         {true},
         1,
         1,
         0,
         0,
         true,
         E::airRifle10m},
        {"pin wrong", true, true, {E::airRifle10m}, true, {false}, 1, 0, 0, 0, false, std::nullopt},
        {"no pin, incomplete: pin before upgrade",
         false,
         false,
         {E::airPistol10m},
         true,
         {true},
         1,
         0,
         1,
         0,
         true,
         E::airPistol10m},
        {"no pin, incomplete, wrong pin",
         false,
         false,
         {E::airPistol10m},
         true,
         {false},
         1,
         0,
         0,
         0,
         false,
         std::nullopt},
        {"pin, incomplete: asked once",
         true,
         false,
         {E::airPistol10m},
         true,
         {true},
         1,
         0,
         1,
         0,
         true,
         E::airPistol10m},
        {"several events: sheet",
         false,
         true,
         {E::airPistol10m, E::rapidFire25m},
         true,
         {},
         0,
         0,
         0,
         1,
         true,
         E::rapidFire25m},
        {"no events", false, true, {}, true, {}, 0, 0, 0, 0, true, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new harness for each row keeps counts, flags and stored players from carrying over.
        FlowHarness h;
        const std::string id = "p" + std::to_string(++n);
        Player p = completePlayer(id, "Ana", c.events);
        if (!c.complete)
            p.country.reset();
        p = h.store.store(p);
        // Cleared again after the store call, so that select gets a player without events whatever
        // store returned.
        if (c.events.empty())
            p.events.clear();
        h.pinRequired = c.pinRequired;
        h.pinAnswers = c.pins;
        h.handednessAsked = c.handednessAsked;
        // Set for every row but used just where the sheet opens. It picks the second of the two
        // events, so the result cannot come from simply taking the first.
        h.sheetAnswer = EventPickerResult{E::rapidFire25m, false};
        h.flow.select(p);
        EXPECT_EQ(h.pinAsked, c.pinAsked) << c.name;
        EXPECT_EQ(h.handQuestions, c.handQuestions) << c.name;
        EXPECT_EQ(h.upgrades, c.upgrades) << c.name;
        EXPECT_EQ(h.sheets, c.sheets) << c.name;
        EXPECT_EQ(h.selector.has_value(), c.reachesSelector) << c.name;
        // Rows that stop early have no player to compare.
        if (h.selector)
            EXPECT_EQ(h.selector->activeEventType, c.active) << c.name;
        // Whichever way it ended, the flow must be free for the next tap.
        EXPECT_FALSE(h.flow.running()) << c.name;
        EXPECT_TRUE(h.errors.empty()) << c.name;
    }
}

TEST(SelectionFlow, StampsLastActiveAndEventUse) {
    FlowHarness h;
    h.pinRequired = false;
    h.handednessAsked = true;
    Player p = h.store.store(completePlayer("p1", "Ana", {EventType::airRifle10m}));
    // An old date and an empty use time are written straight to the tables, so any stamp made by
    // the flow shows as a change. The harness leaves updateLastActive unset, and the row in the
    // players table must still be stamped.
    sql::execute(h.store.db(), "UPDATE players SET lastActive = '2000-01-01T00:00:00.000'");
    sql::execute(h.store.db(), "UPDATE player_events SET lastUsedAt = NULL");
    h.flow.select(p);
    ASSERT_TRUE(h.selector);
    EXPECT_NE(sql::queryValue(h.store.db(), "SELECT lastActive FROM players"),
              "2000-01-01T00:00:00.000");
    EXPECT_FALSE(sql::queryValue(h.store.db(), "SELECT lastUsedAt FROM player_events").is_null());
}

TEST(SelectionFlow, HandednessAnswerIsStoredOnceAndKeptWhenTheUpgradeIsLeft) {
    FlowHarness h;
    h.pinRequired = true;
    h.pinAnswers = {true};
    // The player answers left-handed, then leaves the upgrade page without saving.
    h.handAnswer = false;
    h.upgradeSaves = false;
    Player p = incomplete(h.store, "p1", {EventType::airPistol10m});
    h.flow.select(p);
    EXPECT_FALSE(h.selector);  // left the upgrade page: the list stays
    EXPECT_EQ(h.notices, 1);
    // The answer was written as soon as it was given, so giving up the upgrade does not undo it.
    EXPECT_EQ(sql::queryValue(h.store.db(), "SELECT isRightHanded FROM players"), 0);
    EXPECT_TRUE(h.handednessFlags.count("p1"));
    // No answer: nothing is stored, and the question comes again.
    FlowHarness g;
    g.pinRequired = false;
    // No answer is not the same as left-handed: the flow goes on to the selector, but the flag
    // stays unset.
    g.handAnswer = std::nullopt;
    Player q = g.store.store(completePlayer("q1", "Bo"));
    g.flow.select(q);
    EXPECT_TRUE(g.selector);
    EXPECT_FALSE(g.handednessFlags.count("q1"));
}

// The harness saves the upgrade but replies with the old player, so the country K and version 1
// show that the flow loads the player from the store again before it opens the selector.
TEST(SelectionFlow, UpgradedProfileIsReadBack) {
    FlowHarness h;
    h.pinRequired = false;
    // The setting is off, yet one answer is needed, for the PIN asked before the upgrade.
    h.pinAnswers = {true};
    h.handednessAsked = true;
    Player p = incomplete(h.store, "p1", {EventType::airPistol10m});
    h.flow.select(p);
    ASSERT_TRUE(h.selector);
    EXPECT_EQ(h.selector->country, "K");
    EXPECT_EQ(h.selector->profileVersion, 1);
}

// Closing the sheet without a choice does not end the flow; the selector opens with the event the
// player already had as current.
TEST(SelectionFlow, DismissedSheetUsesTheCurrentEvent) {
    FlowHarness h;
    h.pinRequired = false;
    h.handednessAsked = true;
    h.sheetAnswer = std::nullopt;
    Player p = h.store.store(
        completePlayer("p1", "Ana", {EventType::rapidFire25m, EventType::airPistol10m}));
    h.flow.select(p);
    ASSERT_TRUE(h.selector);
    EXPECT_EQ(h.selector->activeEventType, p.currentEventType());
}

// Merging changes stored profiles, so it needs a PIN that was verified in this same flow. A second
// question in the third row would find the queue empty, count as wrong and leave merges at 0.
TEST(SelectionFlow, MergeFromTheSheetAsksTheKeptProfilesPinUnlessVerified) {
    struct Case {
        bool pinRequired;
        std::deque<bool> pins;
        int pinAsked;
        int merges;
    };
    const Case cases[] = {
        {false, {true}, 1, 1},   // requirement off: asked before the merge
        {false, {false}, 1, 0},  // wrong: no merge, on to the selector
        {true, {true}, 1, 1},    // verified at the start: not asked again
    };
    for (const auto& c : cases) {
        FlowHarness h;
        h.pinRequired = c.pinRequired;
        h.pinAnswers = c.pins;
        h.handednessAsked = true;
        // No event was chosen and the merge was asked for instead.
        h.sheetAnswer = EventPickerResult{std::nullopt, true};
        Player p = h.store.store(
            completePlayer("p1", "Ana", {EventType::rapidFire25m, EventType::airPistol10m}));
        h.flow.select(p);
        EXPECT_EQ(h.pinAsked, c.pinAsked);
        EXPECT_EQ(h.merges, c.merges);
        // A refused PIN and a merge that did not happen both still lead to the selector, with the
        // current event.
        ASSERT_TRUE(h.selector);
        EXPECT_EQ(h.selector->activeEventType, p.currentEventType());
    }
}

TEST(SelectionFlow, ASecondTapWhileAFlowWaitsDoesNothing) {
    FlowHarness h;
    h.pinRequired = false;
    h.handednessAsked = true;
    std::function<void()> held;
    // Hold the 100 ms wait.
    SelectionFlow::Deps deps;
    Player p = h.store.store(completePlayer("p1", "Ana"));
    int selectors = 0;
    // A flow of its own, because the harness runs the wait at once and so never leaves a flow half
    // done.
    SelectionFlow flow(SelectionFlow::Deps{
        .db = &h.store.helper(),
        .verifyPin = [](const Player&, std::function<void(bool)> d) { d(true); },
        .pinRequired = [] { return false; },
        .wasHandednessAsked = [](const std::string&) { return true; },
        .setHandednessAsked = [](const std::string&) {},
        .delay = [&held](int, std::function<void()> then) { held = then; },
        .openMatchSelector = [&selectors](const Player&) { ++selectors; },
        .stillShown = [] { return true; },
    });
    flow.select(p);
    EXPECT_TRUE(flow.running());
    // Both further taps come while the first flow waits, and neither may start anything of its
    // own.
    flow.select(p);
    flow.edit(p);
    held();
    // One selector from three taps: the held step belongs to the first one and finishes it.
    EXPECT_EQ(selectors, 1);
    EXPECT_FALSE(flow.running());
}

TEST(SelectionFlow, LastActiveTimeLimitLetsTheFlowGoOn) {
    PlayersDb store;
    Player p = store.store(completePlayer("p1", "Ana"));
    // Holds the reply of the stamp, so the test can send it after the time limit has passed.
    std::function<void()> stampDone;
    int selectors = 0;
    SelectionFlow flow(SelectionFlow::Deps{
        .db = &store.helper(),
        .pinRequired = [] { return false; },
        .wasHandednessAsked = [](const std::string&) { return true; },
        .updateLastActive = [&stampDone](const std::string&,
                                         std::function<void()> d) { stampDone = d; },
        .delay = [](int, std::function<void()> then) { then(); },
        .openMatchSelector = [&selectors](const Player&) { ++selectors; },
        .stillShown = [] { return true; },
    });
    flow.select(p);
    // The wait ran at once, so the unanswered stamp is what holds the flow back.
    EXPECT_EQ(selectors, 0);
    // A slow stamp must not keep the player from the selector; the limit carries the flow on as if
    // the stamp had been answered.
    flow.lastActiveTimedOut();
    EXPECT_EQ(selectors, 1);
    stampDone();  // the late answer does not run the rest twice
    EXPECT_EQ(selectors, 1);
}

// The profile opens just after a right PIN. One question is expected either way, so a wrong entry
// is not followed by a second dialog.
TEST(SelectionFlow, EditNeedsThePin) {
    for (bool right : {true, false}) {
        FlowHarness h;
        h.pinAnswers = {right};
        Player p = h.store.store(completePlayer("p1", "Ana"));
        h.flow.edit(p);
        EXPECT_EQ(h.profile.has_value(), right);
        EXPECT_EQ(h.pinAsked, 1);
    }
}

TEST(SelectionFlow, AListGoneMeanwhileEndsQuietly) {
    PlayersDb store;
    Player p = store.store(completePlayer("p1", "Ana"));
    bool shown = true;
    int selectors = 0;
    SelectionFlow flow(SelectionFlow::Deps{
        .db = &store.helper(),
        .verifyPin =
            [&shown](const Player&, std::function<void(bool)> d) {
                // The list disappears before the right PIN is reported, so the flow has to ask
                // stillShown after the answer and not just at the start.
                shown = false;
                d(true);
            },
        .pinRequired = [] { return true; },
        .openMatchSelector = [&selectors](const Player&) { ++selectors; },
        .stillShown = [&shown] { return shown; },
    });
    flow.select(p);
    EXPECT_EQ(selectors, 0);
    // Ending quietly also means letting go of the attempt, not just skipping the selector.
    EXPECT_FALSE(flow.running());
}

}  // namespace
}  // namespace korvex::test
