// Shot latency percentiles over 10,000 shots, one shot in flight at a time:
//   in-process: a chunk handed to the link's router -> Shot delivered by onShot
//   loopback:   bytes written by the stand-in target on 127.0.0.1 -> Shot delivered by onShot
// Reported as counters p50_us and p99_us (and the mean) per run.
// Also the framer alone on a 1 KB and an 8 KB message split into 1-byte and 16-byte chunks and
// in one piece, beside a bare decode of the same bytes (per_byte: must not grow with size).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "device/connection_handler.h"
#include "device/device_detection_service.h"
#include "device/message_framer.h"
#include "device/peer_check.h"
#include "support/google_bench_main.h"
#include "target_emulator/target_emulator.h"

namespace korvex {

struct ConnectionHandlerTestAccess {
    static void setSession(ConnectionHandler& link, EventType event) {
        link.eventType_ = event;
        link.targetType_ = TargetType::airRifle;
    }
};

}  // namespace korvex

using namespace korvex;
using Clock = std::chrono::steady_clock;

namespace {

const int kShots = korvex::bench::workload(10'000, 200);

std::vector<std::string> shotMessages() {
    std::vector<std::string> out;
    for (int i = 0; i < kShots; ++i) {
        const double a = i * 0.37, r = (i % 50) * 0.4;
        out.push_back(R"({"x":)" + std::to_string(r * std::cos(a)) + R"(,"y":)" +
                      std::to_string(r * std::sin(a)) + "}");
    }
    return out;
}

void report(benchmark::State& state, std::vector<double> us) {
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[static_cast<std::size_t>(q * (us.size() - 1))]; };
    double sum = 0;
    for (double v : us) sum += v;
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["mean_us"] = sum / us.size();
    state.counters["shots"] = static_cast<double>(us.size());
}

struct Link {
    DeviceDetectionService detection;
    Clock::time_point delivered;
    int count = 0;
    std::unique_ptr<ConnectionHandler> link;

    Link() {
        LinkServices services;
        services.detection = &detection;
        link = std::make_unique<ConnectionHandler>(
            [] {}, [](const DeviceInfo&, EventType) {}, [](const std::string&) {},
            [this](const Shot&) {
                delivered = Clock::now();
                ++count;
            },
            [] {}, LinkSettings{}, services);
    }
};

void BM_ShotInProcess(benchmark::State& state) {
    const auto messages = shotMessages();
    for (auto _ : state) {
        Link l;
        ConnectionHandlerTestAccess::setSession(*l.link, EventType::airRifle10m);
        std::vector<double> us;
        us.reserve(kShots);
        for (const std::string& m : messages) {
            const int before = l.count;
            const auto t0 = Clock::now();
            l.link->handleSocketData(m);
            while (l.count == before) QCoreApplication::sendPostedEvents();
            us.push_back(std::chrono::duration<double, std::micro>(l.delivered - t0).count());
        }
        report(state, std::move(us));
    }
}
BENCHMARK(BM_ShotInProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ShotLoopback(benchmark::State& state) {
    const auto messages = shotMessages();
    for (auto _ : state) {
        emulator::TargetEmulator emu;
        emu.setGapMs(0);
        emu.setMarkerProvider([&](const QString&) {
            return QString::fromStdString(peer_check::marker(emu.identity(), peer_check::kDefaultKey));
        });
        if (!emu.listen(0)) {
            state.SkipWithError("the stand-in target cannot listen on loopback");
            return;
        }
        Link l;
        bool up = false;
        l.link->connect("127.0.0.1", emu.port(), TargetType::airRifle, EventType::airRifle10m,
                        [&](const std::optional<std::string>& e) { up = !e; });
        QElapsedTimer wait;
        wait.start();
        while ((!up || !l.link->deviceInfo()) && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!up || !l.link->deviceInfo()) {
            state.SkipWithError("the link did not come up");
            return;
        }
        Clock::time_point written;
        QObject::connect(&emu, &emulator::TargetEmulator::written, [&] { written = Clock::now(); });
        std::vector<double> us;
        us.reserve(kShots);
        for (const std::string& m : messages) {
            const int before = l.count;
            emu.send(QByteArray::fromStdString(m));
            while (l.count == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            us.push_back(std::chrono::duration<double, std::micro>(l.delivered - written).count());
        }
        report(state, std::move(us));
        l.link->dispose();
    }
}
BENCHMARK(BM_ShotLoopback)->Iterations(1)->Unit(benchmark::kMillisecond);

// A message of about `size` bytes with the mix of an identity or relay message: texts (with
// escapes and non-ASCII), numbers, flags, a nested list.
std::string splitMessage(std::size_t size) {
    std::string m = R"({"ECHO":1,"NAME":"LANE07 \"JÃ¼rg\"","MODEL":2)";
    for (int i = 0; m.size() + 60 < size; ++i) {
        const std::string k = std::to_string(i);
        m += R"(,"k)" + k + R"(":"value {)" + k + R"(} \u00e9","n)" + k + R"(":-12.5e-1,"b)" + k +
             R"(":[true,null,)" + k + "]";
    }
    m += R"(,"pad":")";
    while (m.size() + 2 < size)
        m += 'x';
    return m + "\"}";
}

// A message of range(0) bytes fed to the framer in chunks of range(1) bytes (0: one chunk),
// decoded when it closes. Counter per_byte (CPU time); the baseline below decodes the same bytes
// once.
void BM_FramerSplitMessage(benchmark::State& state) {
    const std::string message = splitMessage(static_cast<std::size_t>(state.range(0)));
    const std::size_t step =
        state.range(1) > 0 ? static_cast<std::size_t>(state.range(1)) : message.size();
    const std::string_view all(message);
    std::size_t framed = 0;
    for (auto _ : state) {
        MessageFramer f;
        for (std::size_t at = 0; at < all.size(); at += step)
            f.append(all.substr(at, step));
        auto o = f.next();
        if (!o || !o->value) {
            state.SkipWithError("the message did not frame");
            return;
        }
        framed += o->text.size();
        benchmark::DoNotOptimize(o);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(framed));
    // Seconds of CPU time per byte, shown with its SI prefix ("n" for nanoseconds).
    state.counters["per_byte"] = benchmark::Counter(
        static_cast<double>(framed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramerSplitMessage)
    ->ArgsProduct({{1024, 8192}, {1, 16, 0}})
    ->ArgNames({"bytes", "chunk"})
    ->Unit(benchmark::kMicrosecond);

// Baseline: the same message decoded once by the JSON reader, in one piece.
void BM_FramerSplitBaseline(benchmark::State& state) {
    const std::string message = splitMessage(static_cast<std::size_t>(state.range(0)));
    std::size_t framed = 0;
    for (auto _ : state) {
        auto v = json::tryParse(message);
        benchmark::DoNotOptimize(v);
        framed += message.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(framed));
    // Seconds of CPU time per byte, shown with its SI prefix ("n" for nanoseconds).
    state.counters["per_byte"] = benchmark::Counter(
        static_cast<double>(framed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramerSplitBaseline)
    ->Arg(1024)
    ->Arg(8192)
    ->ArgName("bytes")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("korvex.device.debug=false"));
    return korvex::bench::runGoogleBenchmarks(argc, argv);
}
