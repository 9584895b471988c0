// Crash consistency: real matches (the three training games, a Shadow Finals race against a
// recorded final, and a practice match recording a simulated headband) run in a child process
// against the stand-in target on loopback and are killed with SIGKILL, at named points inside
// their writes and at random moments. The parent then reads the database file as the next start
// of the program would and checks that nothing acknowledged was lost and that no record disagrees
// with another; then the match resumes in a second child and the checks run again.
//
// The child is this same test program, run with KORVEX_CRASH_CHILD naming its scenario. A CI run
// kills a few times per scenario; KORVEX_CRASH_KILLS=<n> asks for n kills per scenario, and
// KORVEX_CRASH_SEED for another sequence of kill points.
//
// The end of a match is several commits (the complete row with the player's figures, the race's
// result, the performance memory's fold). The parent reads the file after the next start has
// finished what a killed match's end still owed, and checks that each of them counts every
// complete match exactly once; a child can also run that start ("startup") and be killed in it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/match_end_recovery.h"
#include "coach/rag_service.h"
#include "core/crash_point.h"
#include "database/sql.h"
#include "focus/lumivo_focus_hooks.h"
#include "focus/lumivo_service.h"
#include "focus/simulated_headband_link.h"
#include "games/catch_me_service.h"
#include "games/home_game_hooks.h"
#include "games/kx_spread_service.h"
#include "games/kx_trainer_service.h"
#include "headband_simulator/headband_simulator.h"
#include "home_screen/home_screen_test_support.h"
#include "shadow/shadow_finals_home_hooks.h"
#include "shadow/shadow_finals_service.h"
#include "shadow/shadow_test_support.h"

namespace korvex::test {
namespace {

constexpr const char* kChildEnv = "KORVEX_CRASH_CHILD";

std::string env(const char* name, const std::string& fallback = {}) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : fallback;
}
int envInt(const char* name, int fallback) {
    const std::string v = env(name);
    return v.empty() ? fallback : std::atoi(v.c_str());
}

// What a child is asked to do.
struct Plan {
    std::string scenario;  // trainer, spread, catchMe, shadow, focus, startup
    std::string folder;
    std::string point;  // a named point, "any", or empty (a random moment, or none)
    int hit = 0;        // the point's n-th reach
    int afterMs = -1;   // a random moment after the start
    unsigned seed = 1;
    bool resume = false;
};

std::optional<Plan> childPlan() {
    const std::string scenario = env(kChildEnv);
    if (scenario.empty())
        return std::nullopt;
    return Plan{.scenario = scenario,
                .folder = env("KORVEX_CRASH_FOLDER"),
                .point = env("KORVEX_CRASH_POINT"),
                .hit = envInt("KORVEX_CRASH_HIT", 0),
                .afterMs = envInt("KORVEX_CRASH_AFTER_MS", -1),
                .seed = static_cast<unsigned>(envInt("KORVEX_CRASH_SEED", 1)),
                .resume = env("KORVEX_CRASH_RESUME") == "1"};
}

// The child's log of what the program confirmed, one line each, written straight through so a
// kill leaves every line written before it.
class Acks {
public:
    explicit Acks(const std::string& folder) : file_(QString::fromStdString(folder + "/acks.txt")) {
        file_.open(QIODevice::Append | QIODevice::Unbuffered);
    }
    void add(const std::string& line) { file_.write(QByteArray::fromStdString(line + "\n")); }

private:
    QFile file_;
};

// What a file of acknowledgements says.
struct Acknowledged {
    std::string sessionId;
    long long shots = 0;           // match shots whose save was confirmed
    long long filed = 0;           // match shots the match had taken (saved or not)
    long long samplesFlushed = 0;  // focus samples of confirmed batches
    // The batches being written when a child stopped (one per killed child): each stored whole
    // or not at all.
    std::vector<long long> samplesInDoubt;
    bool raceResult = false;  // a race ended with its result stored
    bool done = false;
};

Acknowledged readAcks(const std::string& folder) {
    Acknowledged a;
    long long pending = 0;
    QFile f(QString::fromStdString(folder + "/acks.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return a;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const QString word = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1);
        if (word == "session")
            a.sessionId = rest.toStdString();
        else if (word == "shot")
            a.shots = std::max(a.shots, rest.toLongLong());
        else if (word == "filed")
            a.filed = std::max(a.filed, rest.toLongLong());
        else if (word == "pending") {
            if (pending > 0)
                a.samplesInDoubt.push_back(pending);
            pending = rest.toLongLong();
        } else if (word == "flushed") {
            a.samplesFlushed += rest.toLongLong();
            pending = 0;
        } else if (word == "result")
            a.raceResult = true;
        else if (word == "done")
            a.done = true;
    }
    if (pending > 0)
        a.samplesInDoubt.push_back(pending);
    return a;
}

struct QuietDialogs : GameDialogs {
    void showDialog(const GameDialogContent&) override {}
    void openTrainerCertificate(const TrainerCertificateRoute&) override {}
    void openMatchCertificate(const MatchCertificateContent&) override {}
};

// ---- The child ---------------------------------------------------------------------------------

class CrashChild : public HomeScreenFixture {
public:
    void SetUp() override {
        plan = childPlan();
        if (!plan)
            GTEST_SKIP() << "runs only as the crash harness's child";
        // The parent's database in place of the fixture's own.
        DatabaseHelper::setInstance(nullptr);
        db = std::make_unique<DatabaseHelper>(QString::fromStdString(plan->folder + "/db"));
        DatabaseHelper::setInstance(db.get());
        const Player player = screenPlayer();
        if (!sql::queryFirst(db->database(), "SELECT id FROM players WHERE id = ?", {player.id}))
            db->insertPlayer(player);
        acks = std::make_unique<Acks>(plan->folder);
        trainer = std::make_unique<KXTrainerService>(*db, &clock);
        spread = std::make_unique<KXSpreadService>(*db, &clock);
        catchMe = std::make_unique<CatchMeService>(*db, &clock, [] { return 0.5; });
        rag = std::make_unique<coach::RagService>(*db);
        ragHooks = std::make_unique<coach::RagMatchHooks>(*rag);
        armKill();
    }
    void TearDown() override {
        crash_point::setHandler({});
        // The screen goes before the services and the headband it uses.
        screen.reset();
        shadowHooks.reset();
        focusHooks.reset();
        lumivo.reset();
        link.reset();
    }

    void armKill() {
        if (plan->point == "any") {
            crash_point::setHandler([this](std::string_view) {
                if (++hits >= plan->hit)
                    std::raise(SIGKILL);
            });
        } else if (!plan->point.empty()) {
            crash_point::setHandler([this](std::string_view name) {
                if (name == plan->point && ++hits >= plan->hit)
                    std::raise(SIGKILL);
            });
        }
        if (plan->afterMs >= 0)
            QTimer::singleShot(plan->afterMs, [] { std::raise(SIGKILL); });
    }

    MatchMode mode() const {
        if (plan->scenario == "shadow")
            return MatchMode::shadowFinals;
        if (plan->scenario == "trainer")
            return MatchMode::kxAcademy;
        if (plan->scenario == "spread")
            return MatchMode::kxSpread;
        if (plan->scenario == "catchMe")
            return MatchMode::catchMe;
        return MatchMode::practice;
    }

    // The match as it starts, or as the resume list opens the stored one; none when the stored
    // match has nothing left to resume.
    HomeScreen* openMatch(long long totalShots) {
        MatchConfig c = MatchConfig::fromMode(mode(), screenPlayer());
        c.includePrepTime = false;
        c.includeSightingTime = false;
        c.totalShots = totalShots;
        // A new race carries its opponent, as the picker hands it over; a resumed one has none
        // (the stored match does not keep it) and runs on as a plain final.
        if (mode() == MatchMode::shadowFinals && !plan->resume)
            c = c.copyWith(EventType::airRifle10m,
                           {.competitionEventCode = std::string("ARM"),
                            .shadowFinalsOpponent = recordedFinal(recordedScores()),
                            .shadowFinalsTier = std::string("World Cup")});
        std::optional<Session> stored;
        if (plan->resume) {
            const Acknowledged before = readAcks(plan->folder);
            if (before.sessionId.empty())
                return nullptr;
            stored = db->getSessionById(before.sessionId);
            if (!stored || stored->status == "complete")
                return nullptr;
            long long fired = 0;
            for (const Series& s : stored->series)
                fired += static_cast<long long>(s.shots.size());
            c.totalShots = totalShots - fired;
        }
        if (mode() == MatchMode::shadowFinals)
            shadowHooks = std::make_unique<ShadowFinalsHomeHooks>(ShadowFinalsHomeHooks::Context{
                .config = c, .service = &race, .database = db.get()});
        adjustServices = [this](HomeScreenServices& s) {
            s.matchHooks.memory = ragHooks.get();
            if (focusHooks)
                s.matchHooks.focus = focusHooks.get();
            if (shadowHooks) {
                // As the program's opener: the race's hooks in place of the training games'.
                s.matchHooks.games = shadowHooks.get();
                s.makeGameHooks = nullptr;
                return;
            }
            s.makeGameHooks = [this](std::function<MatchSession*()> match) {
                auto made = std::make_unique<HomeGameHooks>(
                    HomeGameHooks::Services{.trainer = trainer.get(),
                                            .spread = spread.get(),
                                            .catchMe = catchMe.get(),
                                            .dialogs = &dialogs,
                                            .random = [] { return 0.5; }},
                    std::move(match));
                hooks = made.get();
                return std::unique_ptr<GameHooks>(std::move(made));
            };
        };
        HomeScreen& home = open(c, stored);
        if (!plan->resume)
            acks->add("session " + home.session().sessionId());
        QObject::connect(
            &home.session(), &MatchSession::shotFiled, &home, [this, &home](const Shot& shot, int) {
                if (shot.type == ShotType::match)
                    acks->add("filed " + std::to_string(home.session().matchShotCount()));
            });
        if (shadowHooks) {
            shadowHooks->attachScreen([&home] { return &home.session(); }, {}, {}, {});
        } else {
            while (home.session().currentPhase() != MatchPhase::match &&
                   home.session().currentPhase() != MatchPhase::complete)
                home.session().skipPhase();
        }
        connect();
        return &home;
    }

    // One shot from the target; its save confirmed, it is acknowledged.
    void fireAndAck(double x, double y) {
        // The program's clock moves between shots, as a shooter's does.
        clock.advance(std::chrono::seconds(20));
        fire(x, y);
        MatchSession& m = screen->session();
        const long long n = m.matchShotCount();
        m.saveSessionState([this, n](bool ok) {
            if (ok)
                acks->add("shot " + std::to_string(n));
        });
        drainEvents();
    }

    void playHeadStart() {
        if (!hooks || !catchMe->session())
            return;
        hooks->playVirtualShots();
        while (hooks->isTimerActive(HomeGameHooks::Timer::virtualShot)) {
            hooks->onVirtualShotTimer();
            drainEvents();
        }
        hooks->onCatchMeChallengeStart();
        drainEvents();
    }

    void runGame() {
        HomeScreen* home = openMatch(60);
        if (!home) {
            acks->add("done");
            return;
        }
        if (mode() == MatchMode::catchMe && !plan->resume)
            playHeadStart();
        // A third of the matches are lost, at a random shot.
        std::mt19937 rng(plan->seed);
        const int losingShot = rng() % 3 == 0 ? static_cast<int>(rng() % 60) : -1;
        for (int i = 0; screen->session().currentPhase() != MatchPhase::complete && i < 80; ++i) {
            const bool lose = i == losingShot;
            if (mode() == MatchMode::catchMe)
                fireAndAck(lose ? 40.0 : 0.0, lose ? 40.0 : 0.0);
            else
                fireAndAck(lose ? 15.0 : 0.1 * (i % 3), lose ? 0.0 : -0.1 * (i % 2));
            if (HasFatalFailure())
                return;
        }
        screen->session().onCompletionFallback();
        if (hooks && hooks->isTimerActive(HomeGameHooks::Timer::dialog))
            hooks->onDialogTimer();
        drainEvents();
        acks->add("done");
    }

    // The recorded final: 10.0 to 10.7 in turn; the shooter's shots win some races, lose others.
    static std::vector<double> recordedScores() {
        std::vector<double> scores;
        for (int i = 0; i < 24; ++i)
            scores.push_back(10.0 + 0.1 * (i % 8));
        return scores;
    }

    void runShadow() {
        HomeScreen* home = openMatch(24);
        if (!home) {
            acks->add("done");
            return;
        }
        std::mt19937 rng(plan->seed);
        for (int i = 0; screen->session().currentPhase() != MatchPhase::complete && i < 40; ++i) {
            ASSERT_TRUE(runFinalsToFire(*home)) << "no fire command before shot " << i + 1;
            fireAndAck(0.6 * (rng() % 8), -0.4 * (rng() % 5));
            if (HasFatalFailure())
                return;
        }
        screen->session().onCompletionFallback();
        drainEvents();
        if (shadowHooks->hasStarted() && !shadowHooks->isRacing())
            acks->add("result");
        acks->add("done");
    }

    void runFocus() {
        sim = std::make_unique<headband_sim::HeadbandSimulator>(
            headband_sim::HeadbandSimulator::Options{
                .name = "LumiBand-Crash", .seed = plan->seed, .battery = 70, .autoFrames = false});
        ASSERT_TRUE(sim->listen(0));
        link = std::make_unique<SimulatedHeadbandLink>(QHostAddress::LocalHost, sim->port());
        DatabaseHelper* database = db.get();
        Acks* log = acks.get();
        lumivo = std::make_unique<LumivoService>(
            LumivoService::Deps{.link = link.get(),
                                .writeSamples =
                                    [database, log](const sql::Rows& rows) {
                                        log->add("pending " + std::to_string(rows.size()));
                                        const bool ok = database->insertFocusSamplesBatch(rows);
                                        if (ok)
                                            log->add("flushed " + std::to_string(rows.size()));
                                        return ok;
                                    },
                                .announcer = nullptr,
                                .beep = {}});
        focusHooks = std::make_unique<LumivoFocusHooks>(*lumivo);
        int frames = 0;
        QObject::connect(lumivo.get(), &LumivoService::focusChanged, [&frames] { ++frames; });
        lumivo->startScan();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lumivo->foundDevices().empty(); }, 5000));
        lumivo->connectToDevice(lumivo->foundDevices().front());
        ASSERT_TRUE(QTest::qWaitFor([&] { return lumivo->isConnected(); }, 5000));
        HomeScreen* home = openMatch(20);
        if (!home) {
            acks->add("done");
            return;
        }
        lumivo->startRecording(home->session().sessionId());
        std::mt19937 rng(plan->seed);
        for (int i = 0; screen->session().currentPhase() != MatchPhase::complete && i < 30; ++i) {
            for (int f = 0; f < 5; ++f) {
                clock.advance(std::chrono::milliseconds(100));
                sim->tick();
                const int before = frames;
                ASSERT_TRUE(QTest::qWaitFor([&] { return frames > before; }, 5000));
            }
            fireAndAck(0.3 * (rng() % 5), -0.2 * (rng() % 4));
            if (HasFatalFailure())
                return;
            if (i % 3 == 2)
                lumivo->flushBuffer();
        }
        lumivo->stopRecording();
        screen->session().onCompletionFallback();
        drainEvents();
        acks->add("done");
    }

    std::optional<Plan> plan;
    std::unique_ptr<Acks> acks;
    std::unique_ptr<KXTrainerService> trainer;
    std::unique_ptr<KXSpreadService> spread;
    std::unique_ptr<CatchMeService> catchMe;
    std::unique_ptr<coach::RagService> rag;
    std::unique_ptr<coach::RagMatchHooks> ragHooks;
    std::unique_ptr<headband_sim::HeadbandSimulator> sim;
    std::unique_ptr<SimulatedHeadbandLink> link;
    std::unique_ptr<LumivoService> lumivo;
    std::unique_ptr<LumivoFocusHooks> focusHooks;
    ShadowFinalsService race;
    std::unique_ptr<ShadowFinalsHomeHooks> shadowHooks;
    QuietDialogs dialogs;
    HomeGameHooks* hooks = nullptr;
    int hits = 0;
};

TEST_F(CrashChild, Run) {
    if (plan->scenario == "startup")
        finishOwedMatchEnds(*db, *rag);  // the next start's step, on its own
    else if (plan->scenario == "focus")
        runFocus();
    else if (plan->scenario == "shadow")
        runShadow();
    else
        runGame();
}

// ---- The parent
// ----------------------------------------------------------------------------------

struct Scenario {
    const char* name;
    const char* sessions;  // the game's tables (none for the race and the focus match)
    const char* progress;
    // The named points its writes pass, each with how often a run reaches it at most.
    std::vector<std::pair<std::string, int>> points;
    const char* races = nullptr;  // the race results' table
};

// What a run of the child came to.
struct ChildRun {
    bool killed = false;
    bool finished = false;
    std::string output;
};

ChildRun runChild(const Scenario& s, const std::string& folder, const Plan& plan) {
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(kChildEnv, s.name);
    e.insert("KORVEX_CRASH_FOLDER", QString::fromStdString(folder));
    e.insert("KORVEX_CRASH_POINT", QString::fromStdString(plan.point));
    e.insert("KORVEX_CRASH_HIT", QString::number(plan.hit));
    e.insert("KORVEX_CRASH_AFTER_MS", QString::number(plan.afterMs));
    e.insert("KORVEX_CRASH_SEED", QString::number(plan.seed));
    e.insert("KORVEX_CRASH_RESUME", plan.resume ? "1" : "0");
    // The child's own temporary files (the test program's scratch preferences and documents) go
    // inside the run's folder, which this side removes: a killed child cleans up nothing itself.
    const QString childTemp = QString::fromStdString(folder) + QStringLiteral("/tmp");
    QDir().mkpath(childTemp);
    for (const char* variable : {"TMPDIR", "TMP", "TEMP"})
        e.insert(QString::fromLatin1(variable), childTemp);
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=CrashChild.Run", "--gtest_brief=1"});
    ChildRun r;
    if (!child.waitForFinished(90'000)) {
        child.kill();
        child.waitForFinished();
        r.output = "timed out\n" + child.readAll().toStdString();
        return r;
    }
    r.output = child.readAll().toStdString();
    r.killed = child.exitStatus() == QProcess::CrashExit;
    r.finished = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return r;
}

long long integer(const Json& v) {
    return v.is_number() ? v.get<long long>() : 0;
}

// The sessions stored complete.
std::set<std::string> completeSessions(const std::string& folder) {
    DatabaseHelper helper(QString::fromStdString(folder + "/db"));
    std::set<std::string> ids;
    for (const sql::Row& r :
         sql::query(helper.database(), "SELECT id FROM sessions WHERE status = 'complete'"))
        ids.insert(r["id"].get<std::string>());
    return ids;
}

// Everything the stored file must hold after a kill, once the next start has finished what the
// ends of its matches owed; each disagreement is one finding. `liveRaces`: the sessions whose
// race ran until their match ended (a resumed race runs on as a plain final and stores none).
std::vector<std::string> checkFile(const Scenario& s, const std::string& folder,
                                   const std::set<std::string>& liveRaces = {}) {
    std::vector<std::string> findings;
    const Acknowledged a = readAcks(folder);
    DatabaseHelper helper(QString::fromStdString(folder + "/db"));
    {
        coach::RagService memory(helper);
        finishOwedMatchEnds(helper, memory);
    }
    SQLite::Database& db = helper.database();
    const Json integrity = sql::queryValue(db, "PRAGMA integrity_check");
    if (!integrity.is_string() || integrity.get<std::string>() != "ok")
        findings.push_back("integrity_check: " + json::dump(integrity));
    auto storedShots = [&](const std::string& sessionId) {
        return integer(sql::queryValue(db,
                                       "SELECT COUNT(*) FROM shots JOIN series ON shots.seriesId = "
                                       "series.id WHERE series.sessionId = ?",
                                       {sessionId}));
    };
    if (!a.sessionId.empty() && storedShots(a.sessionId) < a.shots)
        findings.push_back("acknowledged shots lost: " + std::to_string(a.shots) +
                           " acknowledged, " + std::to_string(storedShots(a.sessionId)) +
                           " stored");
    // A complete match is never resumed: it must hold every shot the match took before its end.
    const bool complete =
        !a.sessionId.empty() && sql::queryValue(db, "SELECT status FROM sessions WHERE id = ?",
                                                {a.sessionId}) == "complete";
    if (complete && storedShots(a.sessionId) < a.filed)
        findings.push_back("complete match without its last shots: " + std::to_string(a.filed) +
                           " taken, " + std::to_string(storedShots(a.sessionId)) + " stored");
    if (s.races && !a.sessionId.empty()) {
        const sql::Rows results = sql::query(
            db, std::string("SELECT * FROM ") + s.races + " WHERE sessionId = ?", {a.sessionId});
        if (results.size() > 1)
            findings.push_back("race result stored " + std::to_string(results.size()) + " times");
        if (results.empty() && a.raceResult)
            findings.push_back("race result lost: the race ended with its result stored");
        if (!results.empty()) {
            const sql::Row& r = results.front();
            // The race scored the match's shots: its total is theirs, as stored.
            const double stored = sql::queryValue(db,
                                                  "SELECT COALESCE(SUM(decimalScore), 0) FROM "
                                                  "shots JOIN series ON shots.seriesId = "
                                                  "series.id WHERE series.sessionId = ?",
                                                  {a.sessionId})
                                      .get<double>();
            const Json stages = json::tryParse(r["stageResultsJson"].is_string()
                                                   ? r["stageResultsJson"].get<std::string>()
                                                   : std::string())
                                    .value_or(Json());
            if (!complete)
                findings.push_back("race result of a match not complete");
            if (!r["userTotal"].is_number() || !r["opponentTotal"].is_number() ||
                !r["margin"].is_number() || !stages.is_array() || stages.empty())
                findings.push_back("race result not whole: " + json::dump(r));
            else if (std::abs(r["userTotal"].get<double>() - stored) > 0.05)
                findings.push_back(
                    "race result disagrees with the match: " + json::dump(r["userTotal"]) +
                    " raced, " + std::to_string(stored) + " stored");
        }
    }
    if (s.sessions) {
        const std::string ended =
            "(isSuccess = 1 OR (endTime IS NOT NULL AND endTime <> startTime))";
        for (const sql::Row& r : sql::query(db, std::string("SELECT * FROM ") + s.sessions)) {
            const long long counted = integer(r["totalShots"]);
            const long long held = storedShots(r["sessionId"].get<std::string>());
            if (counted > held)
                findings.push_back("game row ahead of the match: " + std::to_string(counted) +
                                   " counted, " + std::to_string(held) + " stored");
        }
        const std::optional<sql::Row> p =
            sql::queryFirst(db, std::string("SELECT * FROM ") + s.progress);
        const long long won = integer(sql::queryValue(
            db, std::string("SELECT COUNT(*) FROM ") + s.sessions + " WHERE isSuccess = 1"));
        const long long lost =
            integer(sql::queryValue(db, std::string("SELECT COUNT(*) FROM ") + s.sessions +
                                            " WHERE isSuccess = 0 AND " + ended));
        const long long wins = p ? integer((*p)["totalWins"]) : 0;
        const long long losses = p ? integer((*p)["totalLosses"]) : 0;
        const long long streak = p ? integer((*p)["currentStreak"]) : 0;
        const long long certificates =
            integer(sql::queryValue(db, "SELECT COUNT(*) FROM kx_trainer_certificates"));
        if (wins != won)
            findings.push_back("progress counts " + std::to_string(wins) + " wins, sessions say " +
                               std::to_string(won));
        if (losses != lost)
            findings.push_back("progress counts " + std::to_string(losses) +
                               " losses, sessions say " + std::to_string(lost));
        if (streak > wins)
            findings.push_back("streak " + std::to_string(streak) + " beyond its wins");
        // Every win of a new player is at the beginner stage: it completes the stage.
        if (certificates != wins)
            findings.push_back(std::to_string(certificates) + " certificates for " +
                               std::to_string(wins) + " wins");
    }
    // The performance memory: the common record has folded exactly the sessions of the others.
    const sql::Rows rags =
        sql::query(db,
                   "SELECT match_mode, json_extract(lifetime_stats, '$.totalSessions') AS n FROM "
                   "player_performance_rag");
    long long modes = 0;
    std::optional<long long> common;
    for (const sql::Row& r : rags) {
        if (r["match_mode"] == coach::PlayerRag::kCommonMode)
            common = integer(r["n"]);
        else
            modes += integer(r["n"]);
    }
    if ((common && *common != modes) || (!common && modes > 0))
        findings.push_back("performance memory between updates: modes " + std::to_string(modes) +
                           " sessions, common " + (common ? std::to_string(*common) : "none"));
    // Each complete match with match shots folded exactly once, and no unfinished one (a
    // resumed match that folded itself before would count twice).
    const long long foldable = integer(
        sql::queryValue(db,
                        "SELECT COUNT(*) FROM sessions WHERE status = 'complete' AND EXISTS "
                        "(SELECT 1 FROM shots JOIN series ON shots.seriesId = series.id "
                        "WHERE series.sessionId = sessions.id)"));
    if (modes != foldable)
        findings.push_back("performance memory folded " + std::to_string(modes) + " sessions for " +
                           std::to_string(foldable) + " complete matches");
    // The player's figures count each complete match exactly once.
    for (const sql::Row& p :
         sql::query(db, "SELECT id, totalSessions, bestScore, averageScore FROM players")) {
        const sql::Rows scores = sql::query(db,
                                            "SELECT totalDecimalScore AS score FROM sessions "
                                            "WHERE playerId = ? AND status = 'complete'",
                                            {p["id"]});
        double best = 0;
        double sum = 0;
        for (const sql::Row& r : scores) {
            best = std::max(best, r["score"].get<double>());
            sum += r["score"].get<double>();
        }
        const auto n = static_cast<long long>(scores.size());
        const double average = n > 0 ? sum / static_cast<double>(n) : 0.0;
        const auto real = [](const Json& v) { return v.is_number() ? v.get<double>() : 0.0; };
        if (integer(p["totalSessions"]) != n || std::abs(real(p["bestScore"]) - best) > 1e-6 ||
            std::abs(real(p["averageScore"]) - average) > 1e-6)
            findings.push_back("player figures: " + std::to_string(integer(p["totalSessions"])) +
                               " sessions, best " + json::dump(p["bestScore"]) + ", average " +
                               json::dump(p["averageScore"]) + " for " + std::to_string(n) +
                               " complete matches, best " + std::to_string(best) + ", average " +
                               std::to_string(average));
    }
    // Each event's row holds the player's complete matches of that event (a merge's rule: the
    // mean to one decimal, so within half a tenth of the exact one).
    for (const sql::Row& e : sql::query(
             db,
             "SELECT e.playerId AS player, e.eventType AS event, e.totalSessions AS n, e.bestScore AS best, "
             "e.avgScore AS average, COUNT(s.id) AS matches, COALESCE(MAX(s.totalDecimalScore), 0) AS top, "
             "COALESCE(AVG(s.totalDecimalScore), 0) AS mean FROM player_events e LEFT JOIN sessions s "
             "ON s.playerId = e.playerId AND s.eventType = e.eventType AND s.status = 'complete' "
             "GROUP BY e.id")) {
        const auto real = [](const Json& v) { return v.is_number() ? v.get<double>() : 0.0; };
        if (integer(e["n"]) != integer(e["matches"]) || std::abs(real(e["best"]) - real(e["top"])) > 1e-6 ||
            std::abs(real(e["average"]) - real(e["mean"])) > 0.051)
            findings.push_back("event " + json::dump(e["event"]) + " of " + json::dump(e["player"]) + ": " +
                               json::dump(e["n"]) + " sessions, best " + json::dump(e["best"]) + ", average " +
                               json::dump(e["average"]) + " for " + json::dump(e["matches"]) +
                               " complete matches, best " + json::dump(e["top"]) + ", average " +
                               json::dump(e["mean"]));
    }
    // A race that ran to its match's end is in the history exactly once; no other match is.
    if (s.races) {
        for (const sql::Row& r : sql::query(
                 db, std::string("SELECT sessions.id AS id, (SELECT COUNT(*) FROM ") + s.races +
                         " WHERE sessionId = sessions.id) AS n FROM sessions WHERE "
                         "status = 'complete'")) {
            const std::string id = r["id"].get<std::string>();
            const long long expected = liveRaces.contains(id) ? 1 : 0;
            if (integer(r["n"]) != expected)
                findings.push_back(
                    "race results of a complete match: " + std::to_string(integer(r["n"])) +
                    " stored, " + std::to_string(expected) + " raced");
        }
    }
    if (!a.sessionId.empty() && (a.samplesFlushed > 0 || !a.samplesInDoubt.empty())) {
        const long long samples = integer(sql::queryValue(
            db, "SELECT COUNT(*) FROM focus_samples WHERE session_id = ?", {a.sessionId}));
        // Lost only what was not yet flushed: the confirmed batches all there, each batch in
        // flight at a kill whole or absent.
        std::set<long long> possible{a.samplesFlushed};
        std::string doubt;
        for (long long batch : a.samplesInDoubt) {
            for (long long p : std::set<long long>(possible))
                possible.insert(p + batch);
            doubt += " " + std::to_string(batch);
        }
        if (!possible.contains(samples))
            findings.push_back("focus samples: " + std::to_string(samples) + " stored, " +
                               std::to_string(a.samplesFlushed) +
                               " flushed, batches in flight:" + (doubt.empty() ? " none" : doubt));
    }
    return findings;
}

class CrashHarness : public ::testing::TestWithParam<Scenario> {};

TEST_P(CrashHarness, KilledMatchesLeaveAConsistentFileAndResume) {
#if !defined(Q_OS_UNIX)
    GTEST_SKIP() << "kills itself with a POSIX signal";
#endif
    if (childPlan())
        GTEST_SKIP();
    const Scenario& s = GetParam();
    const int kills = envInt("KORVEX_CRASH_KILLS", 3);
    std::mt19937 rng(static_cast<unsigned>(envInt("KORVEX_CRASH_SEED", 42)));
    std::map<std::string, int> findings;
    int killed = 0;
    int ranThrough = 0;
    int resumed = 0;
    // A point's pass of a run the child never reaches (or a moment after its end) kills nothing:
    // runs go on until the kills asked for are done, within a bound.
    unsigned reaches = 0;
    for (const auto& [point, most] : s.points)
        reaches += static_cast<unsigned>(most);
    int runs = 0;
    for (int i = 0; killed < kills && i < 4 * kills; ++i, ++runs) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString();
        Plan plan{.seed = static_cast<unsigned>(rng())};
        // In turn: a named point inside a write, any point at random, a random moment.
        switch (i % 3) {
            case 0: {
                const auto& [point, most] =
                    s.points[static_cast<std::size_t>(i / 3) % s.points.size()];
                plan.point = point;
                plan.hit = 1 + static_cast<int>(rng() % static_cast<unsigned>(most));
                break;
            }
            case 1:
                plan.point = "any";
                plan.hit = 1 + static_cast<int>(rng() % reaches);
                break;
            default:
                plan.afterMs = static_cast<int>(rng() % 4000u);
                break;
        }
        const std::string what = plan.point.empty()
                                     ? "after " + std::to_string(plan.afterMs) + " ms"
                                     : plan.point + " #" + std::to_string(plan.hit);
        const ChildRun run = runChild(s, folder, plan);
        ASSERT_TRUE(run.killed || run.finished) << what << "\n" << run.output;
        killed += run.killed ? 1 : 0;
        ranThrough += run.killed ? 0 : 1;
        // A race whose match the first run ended ran live to the end.
        const std::set<std::string> liveRaces =
            s.races ? completeSessions(folder) : std::set<std::string>{};
        for (const std::string& f : checkFile(s, folder, liveRaces)) {
            ++findings[f.substr(0, f.find(':'))];
            ADD_FAILURE() << s.name << ", killed " << what << ": " << f;
        }
        // The stored match resumes and runs to its end.
        Plan again{.seed = plan.seed, .resume = true};
        const ChildRun resume = runChild(s, folder, again);
        EXPECT_TRUE(resume.finished) << s.name << ", resumed after a kill " << what << "\n"
                                     << resume.output;
        resumed += resume.finished ? 1 : 0;
        for (const std::string& f : checkFile(s, folder, liveRaces)) {
            ++findings[f.substr(0, f.find(':'))];
            ADD_FAILURE() << s.name << ", resumed after a kill " << what << ": " << f;
        }
    }
    std::string summary;
    for (const auto& [f, n] : findings)
        summary += "\n  " + std::to_string(n) + " x " + f;
    std::printf("[crash] %s: %d runs, %d killed, %d ran through, %d resumed%s\n", s.name, runs,
                killed, ranThrough, resumed, summary.c_str());
    EXPECT_GE(killed, kills) << "too few runs were killed";
}

const std::vector<std::pair<std::string, int>> kGamePoints = {
    {"match.shot_saved", 60},     {"game_end.session_row", 1},  {"game_end.progress", 1},
    {"game_end.certificates", 1}, {"match.marked_complete", 1}, {"memory.mode_written", 1},
    {"match.saved_complete", 1},  {"match.status_written", 1},  {"memory.folded", 1},
};

INSTANTIATE_TEST_SUITE_P(
    Matches, CrashHarness,
    ::testing::Values(Scenario{"trainer", "kx_trainer_sessions", "kx_trainer_progress",
                               kGamePoints},
                      Scenario{"spread", "kx_spread_sessions", "kx_spread_progress", kGamePoints},
                      Scenario{"catchMe", "catch_me_sessions", "catch_me_progress", kGamePoints},
                      Scenario{"shadow",
                               nullptr,
                               nullptr,
                               {{"shadow_finals.before_result", 1},
                                {"shadow_finals.result_written", 1},
                                {"match.marked_complete", 1},
                                {"memory.mode_written", 1},
                                {"match.saved_complete", 1},
                                {"match.status_written", 1},
                                {"memory.folded", 1}},
                               "shadow_finals_sessions"},
                      Scenario{"focus",
                               nullptr,
                               nullptr,
                               {{"focus.batch_half", 6},
                                {"match.shot_saved", 20},
                                {"match.marked_complete", 1},
                                {"memory.mode_written", 1},
                                {"match.saved_complete", 1},
                                {"memory.folded", 1}}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

const Scenario kShadow{"shadow", nullptr, nullptr, {}, "shadow_finals_sessions"};
const Scenario kTrainer{"trainer", "kx_trainer_sessions", "kx_trainer_progress", {}};
const Scenario kStartUp{"startup", nullptr, nullptr, {}};

void expectNoFindings(const Scenario& s, const std::string& folder, const std::string& what) {
    const std::set<std::string> liveRaces =
        s.races ? completeSessions(folder) : std::set<std::string>{};
    for (const std::string& f : checkFile(s, folder, liveRaces))
        ADD_FAILURE() << s.name << ", " << what << ": " << f;
}

// Killed at each commit of a match's end (and between them), the next start finishes the end:
// the figures, the memory and the race count the match exactly once. A second start finds
// nothing left to do.
TEST(CrashMatchEnd, KilledAtEachCommitOfTheEndTheNextStartFinishesItOnce) {
#if !defined(Q_OS_UNIX)
    GTEST_SKIP() << "kills itself with a POSIX signal";
#endif
    if (childPlan())
        GTEST_SKIP();
    // Every commit of a race's end; a training game's end is the same but for its game's rows
    // (which the harness above kills in), so two of its points suffice.
    std::vector<std::pair<Scenario, std::string>> kills;
    for (const char* point :
         {"match.saved_complete", "match.status_written", "match.marked_complete",
          "shadow_finals.before_result", "shadow_finals.result_written", "memory.mode_written",
          "memory.folded"})
        kills.emplace_back(kShadow, point);
    for (const char* point : {"match.saved_complete", "memory.folded"})
        kills.emplace_back(kTrainer, point);
    for (const auto& [s, point] : kills) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString();
        const ChildRun run = runChild(s, folder, Plan{.point = point, .hit = 1, .seed = 7});
        ASSERT_TRUE(run.killed) << s.name << " never reached " << point << "\n" << run.output;
        expectNoFindings(s, folder, "killed at " + point);
        expectNoFindings(s, folder, "started twice after a kill at " + point);
    }
}

// The next start killed while it finishes a match's end: the start after it finishes the rest,
// each effect still exactly once. With no memory stored before, the start's load rebuilds it
// from the stored matches, which folds the interrupted one (and the fold then leaves it alone).
TEST(CrashMatchEnd, KilledWhileTheStartFinishesAnEndTheNextStartFinishesTheRest) {
#if !defined(Q_OS_UNIX)
    GTEST_SKIP() << "kills itself with a POSIX signal";
#endif
    if (childPlan())
        GTEST_SKIP();
    struct Case {
        const char* point;  // where the start is killed
        bool earlierMatch;  // a whole match played before: the memory holds records
    };
    const Case cases[] = {
        {"memory.rebuild_mode_written", false}, {"match_end.counted", true},
        {"shadow_finals.before_result", true},  {"shadow_finals.result_written", true},
        {"memory.mode_written", true},          {"memory.folded", true},
    };
    // The earlier match is played once; each case starts from a copy of its file.
    QTemporaryDir earlier;
    ASSERT_TRUE(earlier.isValid());
    const ChildRun whole = runChild(kShadow, earlier.path().toStdString(), Plan{.seed = 3});
    ASSERT_TRUE(whole.finished) << whole.output;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString();
        if (c.earlierMatch) {
            // The database's files as the child left them (the write-ahead log with them); the
            // interrupted match keeps acknowledgements of its own.
            ASSERT_TRUE(QDir().mkpath(dir.filePath("db")));
            const QDir files(earlier.filePath("db"));
            for (const QString& name : files.entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(files.filePath(name), dir.filePath("db/" + name)));
        }
        // Killed right after the match is stored complete: its whole end is owed.
        const ChildRun match =
            runChild(kShadow, folder, Plan{.point = "match.saved_complete", .hit = 1, .seed = 7});
        ASSERT_TRUE(match.killed) << match.output;
        const ChildRun start = runChild(kStartUp, folder, Plan{.point = c.point, .hit = 1});
        ASSERT_TRUE(start.killed) << "the start never reached " << c.point << "\n" << start.output;
        expectNoFindings(kShadow, folder, std::string("start killed at ") + c.point);
    }
}

}  // namespace
}  // namespace korvex::test
