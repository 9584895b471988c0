// Shot path of the scoring screen, one shot in flight at a time, on the offscreen platform:
//   bytes written by the stand-in target on 127.0.0.1 -> shot filed -> the target page, the
//   series grid's row, the shot card and the header's total painted.
// Over a 60-shot match and a 120-shot practice, reported as p50/p99 (microseconds) over all shots
// and for the first ten against the last ten: a screen whose cost per shot grows with the session
// shows as a last-ten figure well above the first-ten one. The bare baseline in the same run: the
// same bytes to the Shot delivered by the link alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/logging/app_logger.h"
#include "core/match_config.h"
#include "core/theme/theme_service.h"
#include "database/database_helper.h"
#include "device/device_detection_service.h"
#include "device/peer_check.h"
#include "home/ui/home_screen.h"
#include "home/ui/home_views.h"
#include "home/ui/series_grid.h"
#include "home/ui/target_display.h"
#include "home/ui/target_face_view.h"
#include "match/announcement_service.h"
#include "platform/speech_engine.h"
#include "support/google_bench_main.h"
#include "target_emulator/target_emulator.h"

using namespace korvex;
using SteadyClock = std::chrono::steady_clock;

namespace {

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

// Remembers when each watched widget, and each row of the series grid, last painted. It watches
// the whole application: a grid row made for a shot may paint before anyone could watch it alone.
struct PaintWatch : QObject {
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    std::map<QObject*, SteadyClock::time_point> last;
    std::set<QObject*> watched;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && (watched.count(o) || qobject_cast<SeriesGridRow*>(o)))
            last[o] = SteadyClock::now();
        return false;
    }
    void watch(QWidget* w) {
        watched.insert(w);
        last[w] = {};
    }
};

std::string shotMessage(int i) {
    const double a = i * 0.37, r = 0.5 + (i % 20) * 0.3;
    return R"({"x":)" + std::to_string(r * std::cos(a)) + R"(,"y":)" +
           std::to_string(r * std::sin(a)) + "}";
}

void percentiles(benchmark::State& state, const std::string& prefix, std::vector<double> us) {
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[static_cast<std::size_t>(q * (us.size() - 1))]; };
    state.counters[prefix + "p50_us"] = at(0.50);
    state.counters[prefix + "p99_us"] = at(0.99);
}

bool waitFor(const std::function<bool()>& pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

void runSession(benchmark::State& state, MatchMode mode, int shots) {
    QTemporaryDir dir;
    ThemeService theme(dir.filePath("theme.ini"));
    ThemeService::setInstance(&theme);
    emulator::TargetEmulator emu;
    emu.setGapMs(0);
    emu.setMarkerProvider([&](const QString&) {
        return QString::fromStdString(peer_check::marker(emu.identity(), peer_check::kDefaultKey));
    });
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

    MatchConfig config = MatchConfig::fromMode(mode, player);
    config.includePrepTime = false;
    config.includeSightingTime = false;
    HomeScreenServices s;
    s.database = &db;
    s.announcer = &announcer;
    const QString ini = dir.filePath("settings.ini");
    s.settings = [ini] { return SettingsService(ini, nullptr); };
    SettingsService(ini, nullptr).saveConnectionSettings("127.0.0.1", emu.port());
    DeviceDetectionService detection;
    HomeConnection::Options co;
    co.services.detection = &detection;
    co.link.addressPlan.targetAccessPointAddress = "127.0.0.2";
    co.defaultPort = emu.port();
    s.connectionOptions = co;
    s.startConnection = false;
    HomeScreen screen(config, std::nullopt, s);
    screen.resize(1280, 800);
    screen.show();
    screen.connection().dropdownActions().connectTo("127.0.0.1", emu.port());
    if (!waitFor([&] {
            return screen.connection().isConnected() &&
                   screen.connection().link().deviceInfo().has_value();
        })) {
        state.SkipWithError("the link did not come up");
        return;
    }
    waitFor([] { return false; }, 200);

    SteadyClock::time_point written, delivered;
    QObject::connect(&emu, &emulator::TargetEmulator::written,
                     [&] { written = SteadyClock::now(); });
    // The baseline: the link's own delivery, observed on the side (the shot still goes on).
    int deliveries = 0;
    QObject::connect(&screen.connection().link(), &ConnectionHandler::shotDelivered,
                     [&](const Shot&) {
                         delivered = SteadyClock::now();
                         ++deliveries;
                     });
    PaintWatch paints;
    paints.watch(screen.targetDisplay()->faceView());
    paints.watch(screen.shotCard());
    paints.watch(screen.header()->totalLabel());

    std::vector<double> all, base;
    for (int i = 0; i < shots; ++i) {
        const int before = screen.session().matchShotCount();
        const auto sent = SteadyClock::now();
        emu.send(QByteArray::fromStdString(shotMessage(i)));
        // The grid repaints only the row the shot lands in; which widget that is, the grid knows.
        auto painted = [&] {
            if (screen.session().matchShotCount() <= before || deliveries <= i)
                return false;
            bool row = false;
            for (SeriesGridRow* r : screen.seriesGrid()->rowWidgets())
                row = row || (paints.last.count(r) && paints.last[r] > sent);
            return row && paints.last[screen.targetDisplay()->faceView()] > sent &&
                   paints.last[screen.shotCard()] > sent &&
                   paints.last[screen.header()->totalLabel()] > sent;
        };
        if (!waitFor(painted, 15000)) {
            bool row = false;
            for (SeriesGridRow* r : screen.seriesGrid()->rowWidgets())
                row = row || (paints.last.count(r) && paints.last[r] > sent);
            auto missed = [&](QObject* w) { return !(paints.last[w] > sent); };
            const std::string what =
                "shot " + std::to_string(i + 1) + " was not painted:" + (row ? "" : " grid row") +
                (missed(screen.targetDisplay()->faceView()) ? " face" : "") +
                (missed(screen.shotCard()) ? " card" : "") +
                (missed(screen.header()->totalLabel()) ? " total" : "") +
                (screen.session().matchShotCount() <= before ? " (not filed)" : "");
            state.SkipWithError(what.c_str());
            return;
        }
        SteadyClock::time_point done{};
        for (auto& [w, t] : paints.last)
            if (t > sent)
                done = std::max(done, t);
        all.push_back(std::chrono::duration<double, std::micro>(done - written).count());
        base.push_back(std::chrono::duration<double, std::micro>(delivered - written).count());
        // The zoom, saves and card timers of this shot settle before the next one.
        waitFor([] { return false; }, 20);
    }
    percentiles(state, "all_", all);
    const auto ten = static_cast<std::ptrdiff_t>(std::min<std::size_t>(10, all.size()));
    percentiles(state, "first10_", std::vector<double>(all.begin(), all.begin() + ten));
    percentiles(state, "last10_", std::vector<double>(all.end() - ten, all.end()));
    percentiles(state, "link_only_", base);
    state.counters["shots"] = screen.session().matchShotCount();
    if (screen.session().matchShotCount() != shots)
        state.SkipWithError("a shot was not filed");
    ThemeService::setInstance(nullptr);
}

void BM_Match60(benchmark::State& state) {
    for (auto _ : state)
        runSession(state, MatchMode::match60, bench::workload(60, 12));
}
void BM_Practice120(benchmark::State& state) {
    for (auto _ : state)
        runSession(state, MatchMode::practice, bench::workload(120, 12));
}
BENCHMARK(BM_Match60)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Practice120)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("korvex.*.debug=false\nqt.*.debug=false"));
    QTemporaryDir logs;
    AppLogger::setDocumentsFolder(logs.filePath("documents"));
    const int result = bench::runGoogleBenchmarks(argc, argv);
    AppLogger::waitForIdle();
    return result;
}
