// Shot path of a 999-shot practice session, one shot in flight at a time:
//   bytes written by the stand-in target on 127.0.0.1 -> shot filed -> its save finished
// against a temporary SQLite file. Reported as p50/p99 (microseconds) for shots 1-100 and
// 900-999 apart: a save whose cost grows with the shots already fired shows as a later figure
// well above the first. The bare baseline in the same run: the same bytes to the Shot delivered
// by the link alone (no filing, no save).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "core/logging/app_logger.h"
#include "core/match_config.h"
#include "database/database_helper.h"
#include "device/device_detection_service.h"
#include "device/home/home_connection.h"
#include "device/peer_check.h"
#include "match/announcement_service.h"
#include "match/match_session.h"
#include "support/google_bench_main.h"
#include "target_emulator/target_emulator.h"

using namespace korvex;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Set during static initialisation, before main runs; the loop length, the sample windows and the
// final count check all depend on it.
const int kShots = bench::workload(999, 30);

// Finds no targets and reports a scan as done at once, within startScan itself. Every address
// counts as reachable, so the connection rests on the explicit connectTo call.
struct NoScanner : TargetScanner {
    std::vector<FoundTarget> devices() const override { return {}; }
    void startScan(std::function<void()> done) override { done(); }
    bool isIpReachableOnCurrentNetwork(const std::string&) override { return true; }
    void beginHandshake(const std::string&) override {}
    void endHandshake() override {}
};
// Offers no remembered devices and drops what it is asked to save, so no run leaves a device
// behind for the next.
struct NoSavedDevices : SavedDeviceStore {
    std::vector<SavedTarget> getDefaultDevices() override { return {}; }
    void saveFromConnection(const DeviceInfo&, const std::string&, int) override {}
};
// Accepts every speech call without making a sound, so announcements add no speech engine time to
// the shot path.
struct SilentEngine : SpeechEngine {
    void setLanguage(const std::string&) override {}
    void setPitch(double) override {}
    void setRate(double) override {}
    void setVolume(double) override {}
    std::vector<SpeechVoice> voices() override { return {}; }
    void setVoice(const SpeechVoice&) override {}
    int speak(const std::string&) override { return 1; }
    void stop() override {}
};

// Walks the shots around the centre by 0.37 radians each, while the radius grows from 0 to 19.6 in
// steps of 0.4 and starts over every 50 shots. Shot index 51 therefore has radius 0.4 again, but
// at another angle.
std::string shotMessage(int i) {
    const double a = i * 0.37, r = (i % 50) * 0.4;
    return R"({"x":)" + std::to_string(r * std::cos(a)) + R"(,"y":)" +
           std::to_string(r * std::sin(a)) + "}";
}

void percentiles(benchmark::State& state, const std::string& prefix, std::vector<double> us) {
    // An empty set adds no counters; it must stop here because size() - 1 would wrap around for an
    // unsigned size.
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    // The index is rounded down, with no interpolation: for 100 samples p50 reads index 49 and p99
    // index 98, the second largest.
    auto at = [&](double q) { return us[static_cast<std::size_t>(q * (us.size() - 1))]; };
    state.counters[prefix + "p50_us"] = at(0.50);
    state.counters[prefix + "p99_us"] = at(0.99);
}

// Keeps the event loop running until the condition holds or the time is up. The condition is
// tested once more at the end, so it must be repeatable and without side effects.
bool waitFor(const std::function<bool()>& pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return pred();
}

void BM_MatchShotPath(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        emulator::TargetEmulator emu;
        emu.setGapMs(0);
        emu.setMarkerProvider([&](const QString&) {
            return QString::fromStdString(
                peer_check::marker(emu.identity(), peer_check::kDefaultKey));
        });
        // Port 0 lets the system pick a free port; the settings and the connection below therefore
        // ask emu.port() for it.
        if (!emu.listen(0)) {
            state.SkipWithError("the stand-in target cannot listen on loopback");
            return;
        }
        DatabaseHelper db(dir.filePath("db"));
        Player player;
        player.id = "bench-player";
        player.name = "Bench";
        player.age = 30;
        player.pin = "1234";
        player.eventType = EventType::airRifle10m;
        db.insertPlayer(player);

        SilentEngine engine;
        AnnouncementService announcer(engine);
        MatchSession::Options o;
        o.config = MatchConfig::fromMode(MatchMode::practice, player);
        o.database = &db;
        o.announcer = &announcer;
        // The session is declared after the database and announcer it points to, so it is
        // destroyed before them.
        MatchSession session(std::move(o));
        int saved = 0, delivered = 0;
        SteadyClock::time_point savedAt, deliveredAt, written;
        QObject::connect(&session, &MatchSession::sessionEvent,
                         [&](const QString& e, const QString&) {
                             // Only a successful save moves the counter. A failed one leaves it
                             // unchanged, and the shot's wait then runs into its time limit.
                             if (e == "SAVE_STATE_SUCCESS") {
                                 savedAt = SteadyClock::now();
                                 ++saved;
                             }
                         });
        NoScanner scanner;
        NoSavedDevices savedDevices;
        DeviceDetectionService detection;
        HomeConnection::Options co;
        co.services.detection = &detection;
        co.link.addressPlan.targetAccessPointAddress = "127.0.0.2";
        co.defaultPort = emu.port();
        HomeConnectionHooks base;
        SettingsService settings(dir.filePath("settings.ini"), nullptr);
        settings.saveConnectionSettings("127.0.0.1", emu.port());
        // The connection is built with hooks taken from the session and then attached to it, so
        // the session has to exist first. Both are in place before the session starts and the link
        // is dialled.
        HomeConnection hc(settings, scanner, savedDevices, session.connectionHooks(base), co);
        session.attachConnection(&hc);
        session.start();
        hc.dropdownActions().connectTo("127.0.0.1", emu.port());
        // Being connected is not enough: the shots wait until the device information has arrived
        // too.
        if (!waitFor([&] { return hc.isConnected() && hc.link().deviceInfo().has_value(); })) {
            state.SkipWithError("the link did not come up");
            return;
        }
        // Lets a save still pending from the start finish, since its success event could otherwise
        // be taken for the first shot's. The result is ignored, so the run goes on even if the
        // limit passes.
        waitFor([&] { return !session.hasUnsavedChanges(); }, bench::workload(5000, 200));
        QObject::connect(&emu, &emulator::TargetEmulator::written,
                         [&] { written = SteadyClock::now(); });
        // The baseline: the link's own delivery of the same bytes, observed on the side (the
        // shot still goes to the match).
        QObject::connect(&hc.link(), &ConnectionHandler::shotDelivered, [&](const Shot&) {
            deliveredAt = SteadyClock::now();
            ++delivered;
        });

        std::vector<double> first, last, baseFirst, baseLast;
        for (int i = 0; i < kShots; ++i) {
            // Read before sending, so that only a save finished after this point ends the wait.
            // The next shot is not sent until then, which keeps the shared time stamps tied to a
            // single shot.
            const int before = saved;
            emu.send(QByteArray::fromStdString(shotMessage(i)));
            // The delivery count must exceed the index: shot index 0 needs one delivery, index 1
            // needs two. Without this check the baseline could use the previous shot's time.
            if (!waitFor([&] { return saved > before && delivered > i; })) {
                state.SkipWithError("a shot was not saved");
                return;
            }
            // Both durations start at the same written stamp, so the difference between them is
            // what filing and saving add to the link.
            const double total =
                std::chrono::duration<double, std::micro>(savedAt - written).count();
            const double base =
                std::chrono::duration<double, std::micro>(deliveredAt - written).count();
            // Shots 1-100 and 900-999 (fewer in smoke mode).
            const int window = std::min(100, kShots / 2);
            // With 999 shots the window is 100, so indexes 0 to 99 and 899 to 998 are kept and the
            // middle is dropped. With 30 it is 15, and the halves meet without overlapping.
            if (i < window) {
                first.push_back(total);
                baseFirst.push_back(base);
            } else if (i >= kShots - window) {
                last.push_back(total);
                baseLast.push_back(base);
            }
        }
        // The counter names are fixed text and stay the same when a shorter run fills the windows
        // with other shots.
        percentiles(state, "shots1-100_", first);
        percentiles(state, "shots900-999_", last);
        percentiles(state, "link_only_1-100_", baseFirst);
        percentiles(state, "link_only_900-999_", baseLast);
        // The session's own count is checked against the shots sent, because the save counter
        // alone does not show how many were filed.
        state.counters["filed"] = session.matchShotCount();
        if (session.matchShotCount() != kShots)
            state.SkipWithError("a shot was not filed");
        // Ends the session while its connection, announcer and database are all still alive.
        session.dispose();
    }
}
// One iteration is a complete session, so the benchmark's own time includes setup and connecting;
// the per-shot figures are in the counters.
BENCHMARK(BM_MatchShotPath)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The core application is enough, as nothing here is painted, but it must exist before the
    // sockets and the event loop are used.
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(
        QStringLiteral("korvex.device.debug=false\nkorvex.*.debug=false"));
    QTemporaryDir logs;
    AppLogger::setDocumentsFolder(logs.filePath("documents"));
    const int result = bench::runGoogleBenchmarks(argc, argv);
    // Waits for the logger before logs goes out of scope, because QTemporaryDir removes the folder
    // when destroyed.
    AppLogger::waitForIdle();
    return result;
}
