/*
 * Tests how the program starts, from the list of start-up steps to the first screen and the error
 * pages. RecordingHooks stands in for the real services: its hooks write to one shared list, and
 * the tests compare that list, or its last entry, with what runStartupSequence() should have done.
 * rootServicesFor() gives the same hooks to an AppRoot with simple buttons and labels as screens,
 * so failure, retry and restore can be followed through real widgets. The last tests cover
 * AppErrorBoundary and Navigator by themselves.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_root.h"
#include "app/error_boundary.h"
#include "app/startup_sequence.h"
#include "database/database_exception.h"
#include "support/test_support.h"
#include "ui/navigator.h"

using namespace korvex;

namespace {

// Hooks that record every call in order; individual steps can be made to fail.
struct RecordingHooks {
    // One list for steps and messages alike, so their order to each other can be checked: plain
    // words are steps, and the prefixes log:, warn:, step: and print: mark messages.
    std::vector<std::string> calls;
    bool healthy = true;
    bool intact = true;
    bool safety = false;
    int players = 0;
    std::vector<std::string> backups;
    std::string throwIn;  // the step that throws
    std::optional<std::string> themeError;
    bool themeErrorLogged = false;  // the theme service logged its failure itself
    bool unlocked = false;          // the troubleshooting mode's stored state

    // Called after the step has been recorded, so a step that fails is still in the list. Only
    // "ready", "schema" and "matchEnds" call it; any other name in throwIn has no effect.
    void maybeThrow(const std::string& step) {
        if (throwIn == step) throw DatabaseException("boom in " + step);
    }

    // The hooks read the fields through `this` at the time they run. A test can thus change a
    // field between two runs of the same hooks, and the object has to outlive whatever holds them.
    StartupHooks hooks() {
        StartupHooks h;
        h.initializeLogger = [this] { calls.push_back("logger"); };
        h.log = [this](std::string_view m, LogLevel level, const std::optional<std::string>&) {
            calls.push_back(std::string(level == LogLevel::warning ? "warn:" : "log:") +
                            std::string(m));
        };
        h.logStep = [this](std::string_view s) { calls.push_back("step:" + std::string(s)); };
        h.debugPrint = [this](std::string_view s) { calls.push_back("print:" + std::string(s)); };
        h.ensureDatabaseReady = [this] { calls.push_back("ready"); maybeThrow("ready"); };
        h.checkAndFixDatabaseSchema = [this] { calls.push_back("schema"); maybeThrow("schema"); };
        h.verifyDataIntegrity = [this] { calls.push_back("integrity"); return intact; };
        h.finishInterruptedMatchEnds = [this] { calls.push_back("matchEnds"); maybeThrow("matchEnds"); };
        h.initializeExportDirectory = [this] { calls.push_back("exportFolder"); };
        h.initializeTroubleshootingFeatures = [this] {
            calls.push_back("troubleshooting");
            return unlocked;
        };
        h.initializeCoach = [this] { calls.push_back("coach"); };
        h.startThemeInitialize = [this](auto done) {
            calls.push_back("theme");
            // Calls back before returning, so the theme's outcome comes at a fixed place in the
            // list.
            done(themeError, themeErrorLogged);
        };
        h.moveSecretsToProtectedStorage = [this] { calls.push_back("secrets"); };
        h.isDatabaseHealthy = [this] { calls.push_back("healthy"); return healthy; };
        h.rootAlive = [] { return true; };
        h.getSafetyGuidelinesAccepted = [this] { calls.push_back("safety"); return safety; };
        h.countPlayers = [this] { calls.push_back("players"); return players; };
        h.findBackupFiles = [this] { calls.push_back("backups"); return backups; };
        h.triggerBackupIfNeeded = [this] { calls.push_back("backup"); };
        return h;
    }
};

}  // namespace

// The defaults take the plain path: no players and no backup files, so the run ends with the
// search for backups and no backup is started. The whole list is compared, so a step or log line
// added to the sequence needs its line here too.
TEST(StartupSequenceTest, RunsEveryStepInItsFixedOrder) {
    RecordingHooks r;
    const StartupOutcome out = runStartupSequence(r.hooks());
    EXPECT_EQ(out.state, StartupOutcome::State::ready);
    const std::vector<std::string> expected = {
        "logger",
        "log:Application starting",
        "step:before ensureDatabaseReady",
        "ready",
        "step:after ensureDatabaseReady",
        "log:Database initialized successfully",
        "schema",
        "log:Database schema verified and fixed if needed",
        "integrity",
        "log:Database integrity check: PASSED",
        "matchEnds",
        "exportFolder",
        "log:Export directory initialized",
        "troubleshooting",
        "log:Advanced features service initialized - Unlocked: false",
        "coach",
        "log:Veyra service initialized",
        "theme",
        "log:Theme service initialized",
        "secrets",
        "log:Initializing platform-specific implementation for mobile",
        "healthy",
        "safety",
        "players",
        "backups",
    };
    EXPECT_EQ(r.calls, expected);
}

// The last recorded call shows how far a start came: a fatal failure ends with the printed error,
// while a failure that is only logged lets the run go on to "backups".
TEST(StartupSequenceTest, FailuresAndTheirEffects) {
    struct Case {
        const char* name;
        std::function<void(RecordingHooks&)> setUp;
        StartupOutcome::State state;
        std::string errorText;
        std::string lastCall;
    };
    // The two prefixes tell the sources apart: a failed health check is raised by the sequence as
    // AppDatabaseException, a throwing step keeps its own DatabaseException text.
    const Case cases[] = {
        {"health check", [](RecordingHooks& r) { r.healthy = false; },
         StartupOutcome::State::failed, "AppDatabaseException: Database health check failed",
         "print:Fatal initialization error: AppDatabaseException: Database health check failed"},
        {"database not ready", [](RecordingHooks& r) { r.throwIn = "ready"; },
         StartupOutcome::State::failed, "DatabaseException: boom in ready",
         "print:Fatal initialization error: DatabaseException: boom in ready"},
        {"schema repair", [](RecordingHooks& r) { r.throwIn = "schema"; },
         StartupOutcome::State::failed, "DatabaseException: boom in schema",
         "print:Fatal initialization error: DatabaseException: boom in schema"},
        {"integrity only logged", [](RecordingHooks& r) { r.intact = false; },
         StartupOutcome::State::ready, "", "backups"},
        {"theme failure only warned", [](RecordingHooks& r) { r.themeError = "no store"; },
         StartupOutcome::State::ready, "", "backups"},
        {"interrupted matches only warned", [](RecordingHooks& r) { r.throwIn = "matchEnds"; },
         StartupOutcome::State::ready, "", "backups"},
    };
    for (const auto& c : cases) {
        RecordingHooks r;
        c.setUp(r);
        const StartupOutcome out = runStartupSequence(r.hooks());
        EXPECT_EQ(out.state, c.state) << c.name;
        EXPECT_EQ(out.errorText, c.errorText) << c.name;
        EXPECT_EQ(r.calls.back(), c.lastCall) << c.name;
    }
    // The table cannot tell these starts from a faultless one, as all end ready with "backups"
    // last, so the runs below look for the line each failure leaves.
    RecordingHooks integrity;
    integrity.intact = false;
    runStartupSequence(integrity.hooks());
    EXPECT_NE(std::find(integrity.calls.begin(), integrity.calls.end(),
                        "log:Database integrity check: FAILED"),
              integrity.calls.end());
    RecordingHooks theme;
    theme.themeError = "no store";
    runStartupSequence(theme.hooks());
    EXPECT_NE(std::find(theme.calls.begin(), theme.calls.end(),
                        "warn:Theme service initialization failed: no store"),
              theme.calls.end());

    RecordingHooks matchEnds;
    matchEnds.throwIn = "matchEnds";
    runStartupSequence(matchEnds.hooks());
    EXPECT_NE(std::find(matchEnds.calls.begin(), matchEnds.calls.end(),
                        "warn:Finishing interrupted matches failed: DatabaseException: boom in matchEnds"),
              matchEnds.calls.end());

    // A failure the service logged itself: one line in all, and no claim of success after it.
    RecordingHooks logged;
    logged.themeError = "no store";
    logged.themeErrorLogged = true;
    EXPECT_EQ(runStartupSequence(logged.hooks()).state, StartupOutcome::State::ready);
    for (const auto& call : logged.calls)
        EXPECT_EQ(call.find("Theme service"), std::string::npos) << call;
}

// Players decide first. With 0 players and 3 files a restore is pending and the 3 names are handed
// on; with 2 players a file is passed over and a backup starts; with neither players nor files
// nothing happens.
TEST(StartupSequenceTest, PlayersAndBackupsDecideRestoreOrBackup) {
    struct Case {
        int players;
        std::vector<std::string> backups;
        bool restorePending;
        bool backupStarted;
    };
    const Case cases[] = {
        {0, {}, false, false},
        {0, {"a.json", "b.json", "c.json"}, true, false},
        {2, {"a.json"}, false, true},
        {2, {}, false, true},
    };
    for (const auto& c : cases) {
        RecordingHooks r;
        r.players = c.players;
        r.backups = c.backups;
        const StartupOutcome out = runStartupSequence(r.hooks());
        EXPECT_EQ(out.restorePending, c.restorePending) << c.players;
        EXPECT_EQ(out.backupFiles.size(), c.restorePending ? c.backups.size() : 0u);
        EXPECT_EQ(r.calls.back() == "backup", c.backupStarted) << c.players;
    }
    // A failure while reading players skips both and still starts.
    RecordingHooks broken;
    StartupHooks h = broken.hooks();
    // Takes the place of the recording hook, so "players" is not in this list either; what remains
    // last is the printed failure.
    h.countPlayers = []() -> int { throw std::runtime_error("no table"); };
    const StartupOutcome out = runStartupSequence(h);
    EXPECT_EQ(out.state, StartupOutcome::State::ready);
    EXPECT_FALSE(out.restorePending);
    EXPECT_EQ(broken.calls.back(), "print:Auto-backup/restore check failed: no table");
}

namespace {

// Keeps a reference to `r` and the pointer to the counter inside the services, so both must
// outlive the AppRoot built from them.
AppRootServices rootServicesFor(RecordingHooks& r, int* mainScreensBuilt) {
    AppRootServices s;
    s.startup = r.hooks();
    s.makeMainScreen = [mainScreensBuilt](Navigator&) -> QWidget* {
        ++*mainScreensBuilt;
        auto* w = new QLabel("players");
        w->setObjectName("mainScreen");
        return w;
    };
    s.makeSafetyScreen = [](std::function<void()> accepted) -> QWidget* {
        auto* b = new QPushButton("accept");
        b->setObjectName("safetyScreen");
        QObject::connect(b, &QPushButton::clicked, b, [accepted] { accepted(); });
        return b;
    };
    return s;
}

}  // namespace

TEST(StartupSequenceTest, TroubleshootingFeaturesLoadAfterTheExportFolderBeforeTheTheme) {
    // The log line follows the stored state, whichever it is.
    for (const bool unlocked : {false, true}) {
        RecordingHooks r;
        r.unlocked = unlocked;
        EXPECT_EQ(runStartupSequence(r.hooks()).state, StartupOutcome::State::ready);
        const auto at = std::find(r.calls.begin(), r.calls.end(), "troubleshooting");
        ASSERT_NE(at, r.calls.end());
        // The neighbours are checked by position from the troubleshooting step: one before it, and
        // four after it, up to the theme.
        EXPECT_EQ(*(at - 1), "log:Export directory initialized");
        EXPECT_EQ(*(at + 1), std::string("log:Advanced features service initialized - Unlocked: ") +
                                 (unlocked ? "true" : "false"));
        // The coach's baselines load between them.
        EXPECT_EQ(*(at + 2), "coach");
        EXPECT_EQ(*(at + 3), "log:Veyra service initialized");
        EXPECT_EQ(*(at + 4), "theme");
    }
}

TEST(AppRootTest, FailedPageRetriesIntoTheFirstScreen) {
    RecordingHooks r;
    r.healthy = false;
    int built = 0;
    AppRoot root(rootServicesFor(r, &built));
    root.initializeApp();
    ASSERT_EQ(root.page(), AppRoot::Page::failed);
    EXPECT_EQ(root.errorText(), "AppDatabaseException: Database health check failed");
    EXPECT_EQ(root.findChild<QLabel*>("errorText")->text(), root.errorText());

    // The root holds the hooks made before, and they read this field when run, so the Retry below
    // meets a healthy database.
    r.healthy = true;
    root.findChild<QPushButton*>("retryButton")->click();
    ASSERT_EQ(root.page(), AppRoot::Page::ready);
    // Not accepted yet: the guidelines come first, and accepting replaces them for good.
    ASSERT_EQ(root.navigator()->top()->objectName(), "safetyScreen");
    // The cast holds because makeSafetyScreen returned a QPushButton. The click runs `accepted`,
    // which swaps this screen for the main one.
    static_cast<QPushButton*>(root.navigator()->top())->click();
    EXPECT_EQ(root.navigator()->top()->objectName(), "mainScreen");
    // Depth 1 shows the guidelines were replaced and not covered, so there is no way back to them.
    EXPECT_EQ(root.navigator()->depth(), 1);
    EXPECT_EQ(built, 1);

    // Ready is final: running again does nothing.
    const size_t callsBefore = r.calls.size();
    root.initializeApp();
    EXPECT_EQ(r.calls.size(), callsBefore);
}

TEST(AppRootTest, AcceptedGuidelinesGoStraightToTheMainScreen) {
    RecordingHooks r;
    r.safety = true;
    int built = 0;
    AppRoot root(rootServicesFor(r, &built));
    root.initializeApp();
    ASSERT_EQ(root.page(), AppRoot::Page::ready);
    EXPECT_EQ(root.navigator()->top()->objectName(), "mainScreen");
}

TEST(AppRootTest, RestorePromptOffersTheBackupsOnceAfterTheFirstFrame) {
    RecordingHooks r;
    r.backups = {"1", "2", "3"};
    int built = 0;
    AppRootServices s = rootServicesFor(r, &built);
    int asked = -1;
    std::vector<std::string> restored;
    // Answers yes on the spot, so the restore is set off within the prompt's own call.
    s.askRestore = [&asked](QWidget*, int n, std::function<void(bool)> answered) {
        asked = n;
        answered(true);
    };
    s.restoreFromBackupFiles = [&restored](const std::vector<std::string>& files) {
        restored = files;
        return 3;
    };
    AppRoot root(std::move(s));
    root.initializeApp();
    // The prompt waits for the event loop, so without this `asked` could still be -1.
    test::drainEvents();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(restored.size(), 3u);
    // The top screen (here still the guidelines) is replaced by a fresh main screen.
    EXPECT_EQ(root.navigator()->top()->objectName(), "mainScreen");
    EXPECT_NE(std::find(r.calls.begin(), r.calls.end(),
                        "log:Auto-restore completed: 3 player(s) restored"),
              r.calls.end());
}

TEST(ErrorBoundaryTest, ViewErrorReplacesEverythingAndTryAgainStartsAfresh) {
    int roots = 0;
    // The builder runs once for every fresh start of the tree, so `roots` counts the starts: 1
    // from the constructor, 2 after Try Again.
    AppErrorBoundary boundary([&roots](AppErrorBoundary& b) -> QWidget* {
        ++roots;
        auto* w = new QLabel("root", &b);
        w->setObjectName("root");
        return w;
    });
    ASSERT_EQ(AppErrorBoundary::current(), &boundary);
    EXPECT_EQ(roots, 1);
    EXPECT_FALSE(boundary.showingError());

    // An exception out of a widget's event handler is a view error.
    GuardedApplication::routeError(boundary.child(), "Bad state: list is empty\nat frame 1");
    ASSERT_TRUE(boundary.showingError());
    // Only the first line of the message makes the summary; the part after the line break is left
    // out.
    EXPECT_EQ(boundary.findChild<QLabel*>("boundarySummary")->text(), "Bad state: list is empty");

    boundary.findChild<QPushButton*>("tryAgainButton")->click();
    EXPECT_FALSE(boundary.showingError());
    EXPECT_EQ(roots, 2);

    // An empty message would leave the page without a summary, so a fixed text takes its place.
    boundary.reportViewError("");
    EXPECT_EQ(boundary.summary(), "An unknown error occurred");
}

TEST(ErrorBoundaryTest, NonViewErrorsAreLoggedNotShown) {
    AppErrorBoundary boundary([](AppErrorBoundary& b) -> QWidget* { return new QWidget(&b); });
    // A plain QObject as the receiver is what makes this a failure outside the view; the same call
    // with a widget brings up the error page.
    QObject notAWidget;
    GuardedApplication::routeError(&notAWidget, "socket handler failed");
    EXPECT_FALSE(boundary.showingError());
}

TEST(NavigatorTest, AScreenThatFailsToBuildShowsItsErrorInPlace) {
    Navigator nav;
    QString reported;
    QObject::connect(&nav, &Navigator::buildFailed, [&reported](const QString& e) { reported = e; });
    // The exception does not leave push(): its text goes out by the signal, and an error screen
    // takes the place on the stack.
    nav.push([]() -> QWidget* { throw std::runtime_error("missing player"); });
    EXPECT_EQ(reported, "missing player");
    auto* label = nav.top()->findChild<QLabel*>("buildErrorText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "An error occurred: missing player");
    nav.push([] { return new QWidget; });
    // The failed screen counts as one of the two, so the first pop() goes back to it and the
    // second, with one screen left, is refused.
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_TRUE(nav.pop());
    EXPECT_FALSE(nav.pop());
}
