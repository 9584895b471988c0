// The competition data at about real volume (--scale 4 of the synthetic generator).
//  1. initialize: its time and the longest stall of the event loop while it runs, beside a bare
//     read and nlohmann::json::parse of the same six files in the same run;
//  2. loadShadowOpponents of a --scale 32 shadow file beside a bare read and parse of it;
//  3. each query at scales 1 and 4 beside a bare loop over the same entries: the query's cost
//     per entry must grow no faster than the data.
// KORVEX_BENCH_SMOKE set: scale 1 only, one repetition, no judgement, exit 0.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "academy/asset_text.h"
#include "academy/competition_data_service.h"
#include "competition_data_bench.h"
#include "core/assets_dir.h"

using namespace korvex;
using bench::bareReadAndParse;
using bench::generateCompetitionData;

namespace {

// Set once at the start of main, before anything is timed; timeQueries reads it to choose how many
// calls make up a sample.
bool g_smoke = false;

double ms(QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The best of `reps` runs, in milliseconds.
double best(int reps, const std::function<void()>& body) {
    // Larger than a real timing, so the first run replaces it. Taking the minimum drops the runs
    // that other load on the machine slowed down.
    double out = 1e300;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        out = std::min(out, ms(t));
    }
    return out;
}

// Handed only to the bare baseline. The printed ratio compares like with like only while this list
// matches what initialize loads.
const QStringList kLoadedFiles = {"10m_championship_sim.json", "10m_finals_APM.json",
                                  "10m_finals_APW.json",       "10m_finals_ARM.json",
                                  "10m_finals_ARW.json",       "difficulty_levels.json"};

// Both in milliseconds. longestStall is the widest gap between two timer ticks, so even an idle
// loop shows about the timer's own 1 ms.
struct InitFigures {
    double total = 0;
    double longestStall = 0;
};

// Runs initialize on a fresh service and watches the event loop with a 1 ms timer.
InitFigures timeInitialize() {
    // Without this, a later repetition could start from text cached by an earlier one and time
    // less than a full load.
    asset_text::clearCache();
    CompetitionDataService service;
    InitFigures f;
    QElapsedTimer t;
    QElapsedTimer sinceTick;
    QTimer watch;
    watch.setInterval(1);
    // The lambda holds f and sinceTick by reference; both are declared before watch, so they
    // outlive the timer that calls it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A tick can only arrive when the loop is free: work that holds it for 30 ms delays the
        // next tick, and about 30 is recorded here.
        f.longestStall = std::max(f.longestStall, ms(sinceTick));
        sinceTick.restart();
    });
    bool done = false;
    t.start();
    sinceTick.start();
    watch.start();
    // The callback writes to locals by reference, so this function must not return before it has
    // run; the wait below sees to that. The total is taken inside it, which leaves out the wait
    // loop's last turn.
    service.initialize([&] {
        f.total = ms(t);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Counts the stretch after the last tick too. A stall that ends with the callback, before the
    // timer fires again, would otherwise go unseen.
    f.longestStall = std::max(f.longestStall, ms(sinceTick));
    watch.stop();
    return f;
}

// One query's figures at one scale. main pairs the two scales by index, so timeQueries has to push
// the same queries in the same order on each run.
struct QueryFigure {
    std::string name;
    double perCall = 0;  // ms
    double bare = 0;     // ms for a bare loop over the same entries
};

std::vector<QueryFigure> timeQueries(const QString& dir, int reps) {
    // Has to come before initialize, which finds its data through this variable. The variable
    // still points at `dir` after the return.
    qputenv(kAssetsDirVariable, dir.toUtf8());
    asset_text::clearCache();
    CompetitionDataService s;
    bool done = false;
    s.initialize([&] { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Replaces the random pick with the middle one (n = 9 gives 4), so repetitions do the same
    // work.
    s.setRandomIndex([](std::size_t n) { return n / 2; });
    const std::string code = "ARM";
    const auto& finals = s.finalsEntriesByCode().at(code);
    const auto& sim = s.simEntriesByCode().at(code);
    // An id from the middle of the list. at() throws on an empty list instead of reading past its
    // end.
    const std::string someId = s.simCompetitions().at(s.simCompetitions().size() / 2).id;
    // Writes to a volatile must happen, so the compiler can't drop the loops and queries whose
    // results end up here.
    volatile double sink = 0;
    const int calls = g_smoke ? 1 : 50;
    // Times a batch of calls, since one may be too short to measure. If the best of the batches of
    // 50 takes 2 ms, the figure is 0.04 ms.
    auto perCall = [&](const std::function<void()>& body) {
        return best(reps,
                    [&] {
                        for (int i = 0; i < calls; ++i)
                            body();
                    }) /
               calls;
    };
    // Reads a number and two string sizes of each entry, so the loop has to visit the data and not
    // just count it.
    const double bareFinals = perCall([&] {
        double sum = 0;
        for (const FinalsEntry& e : finals)
            sum += e.totalNumeric + static_cast<double>(e.competition.size() + e.city.size());
        sink = sink + sum;
    });
    // Compares the id on each entry, the least that a search for one competition by scanning has
    // to do.
    const double bareSim = perCall([&] {
        double sum = 0;
        for (const SimEntry& e : sim)
            sum += e.competitionId == someId ? e.totalNumeric : 0;
        sink = sink + sum;
    });
    // Walks competitions, not entries: the baseline for the query that returns competitions of the
    // sim data.
    const double bareCompetitions = perCall([&] {
        std::size_t n = 0;
        for (const SimCompetition& c : s.simCompetitions())
            n += c.events.size();
        sink = sink + static_cast<double>(n);
    });
    std::vector<QueryFigure> out;
    out.push_back({"getFinalsCompetitionsByTier",
                   perCall([&] { sink = sink + s.getFinalsCompetitionsByTier(code).size(); }),
                   bareFinals});
    out.push_back({"getFinalists (name)", perCall([&] {
                       sink = sink + s.getFinalists("National Championship", code).size();
                   }),
                   bareFinals});
    out.push_back(
        {"loadShadowFinalsGoldMedalists", perCall([&] {
             sink =
                 sink +
                 s.loadShadowFinalsGoldMedalists(code, FinalsCompetitionTier::international).size();
         }),
         bareFinals});
    out.push_back({"getShadowFinalsGoldMedalistCounts",
                   perCall([&] { sink = sink + s.getShadowFinalsGoldMedalistCounts(code).size(); }),
                   bareFinals});
    out.push_back({"getSimCompetitionsForEvent",
                   perCall([&] { sink = sink + s.getSimCompetitionsForEvent(code).size(); }),
                   bareCompetitions});
    out.push_back({"getSimFieldSize",
                   perCall([&] { sink = sink + s.getSimFieldSize(someId, code); }), bareSim});
    out.push_back({"getSimQualificationField",
                   perCall([&] { sink = sink + s.getSimQualificationField(someId, code).size(); }),
                   bareSim});
    out.push_back({"getDifficultyAthletes",
                   perCall([&] { sink = sink + s.getDifficultyAthletes(code, "Pro").size(); }),
                   bareSim});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A variable set to an empty string counts as unset, while any other value, even 0, turns
    // smoke mode on.
    g_smoke = !qEnvironmentVariableIsEmpty("KORVEX_BENCH_SMOKE");
    const int scale = g_smoke ? 1 : 4;
    const int shadowScale = g_smoke ? 1 : 32;
    const int reps = g_smoke ? 1 : 5;
    QTemporaryDir tmp;
    const QString small = tmp.path() + "/scale1";
    const QString big = tmp.path() + "/scale" + QString::number(scale);
    const QString shadow = tmp.path() + "/shadow";
    const QString shadowFile = "10m_shadow_ARM_beginner.json";
    // At scale 1 `big` and `small` are the same folder, so the second generation is skipped. A
    // failed generator ends a smoke run with 0 but a full run with 1.
    if (!generateCompetitionData(small + "/competitions", 1) ||
        (scale != 1 && !generateCompetitionData(big + "/competitions", scale)) ||
        !generateCompetitionData(shadow + "/competitions", shadowScale, shadowFile))
        return g_smoke ? 0 : 1;
    const QString main = scale == 1 ? small : big;

    // 1. initialize against a bare read and parse.
    qint64 bytes = 0;
    // bytes is overwritten by each repetition, not added to, so it ends up as the size of one
    // pass.
    const double bare = best(reps, [&] { bareReadAndParse(main, kLoadedFiles, &bytes); });
    qputenv(kAssetsDirVariable, main.toUtf8());
    InitFigures init{1e300, 0};
    for (int i = 0; i < reps; ++i) {
        const InitFigures f = timeInitialize();
        init.total = std::min(init.total, f.total);
        // The time keeps the best run but the stall keeps the worst, because a single long freeze
        // in any repetition counts.
        init.longestStall = std::max(init.longestStall, f.longestStall);
    }
    std::printf("data at scale %d: %.1f MiB in 6 files\n", scale, bytes / 1048576.0);
    std::printf(
        "initialize                 %9.1f ms   bare read + json::parse %9.1f ms   "
        "(x%.2f)\n",
        init.total, bare, init.total / bare);
    std::printf("longest event-loop stall   %9.2f ms   (during initialize)\n", init.longestStall);

    // 2. a large shadow file.
    qputenv(kAssetsDirVariable, shadow.toUtf8());
    qint64 shadowBytes = 0;
    const double bareShadow =
        best(reps, [&] { bareReadAndParse(shadow, {shadowFile}, &shadowBytes); });
    CompetitionDataService reader;
    std::size_t opponents = 0;
    // The reader is never initialized; this call loads its file by itself. Clearing the cache
    // inside the timed body makes each repetition read again.
    const double load = best(reps, [&] {
        asset_text::clearCache();
        opponents = reader.loadShadowOpponents("ARM", "Beginner").size();
    });
    std::printf(
        "loadShadowOpponents        %9.1f ms   bare read + json::parse %9.1f ms   "
        "(x%.2f; %zu opponents, %.1f MiB)\n",
        load, bareShadow, load / bareShadow, opponents, shadowBytes / 1048576.0);

    // 3. the queries at scales 1 and 4.
    const std::vector<QueryFigure> q1 = timeQueries(small, reps);
    const std::vector<QueryFigure> q4 = scale == 1 ? q1 : timeQueries(big, reps);
    std::printf("%-36s %12s %12s %12s %12s %8s\n", "query (ARM)", "scale 1 ms", "bare 1 ms",
                "scale 4 ms", "bare 4 ms", "growth");
    bool ok = true;
    // If a query goes from 0.02 to 0.10 ms (x5) while its bare loop goes from 0.01 to 0.04 (x4),
    // growth is 1.25. A quadratic query over four times the data gives about 16 / 4 = 4 and fails.
    // The 1e-6 floors prevent division by zero.
    for (std::size_t i = 0; i < q1.size(); ++i) {
        // How much faster the query's cost grew than the bare loop's.
        const double growth = (q4[i].perCall / std::max(q1[i].perCall, 1e-6)) /
                              std::max(q4[i].bare / std::max(q1[i].bare, 1e-6), 1e-6);
        std::printf("%-36s %12.4f %12.4f %12.4f %12.4f %8.2f\n", q1[i].name.c_str(), q1[i].perCall,
                    q1[i].bare, q4[i].perCall, q4[i].bare, growth);
        if (growth > 2.0)
            ok = false;
    }
    // The tables are printed by now; only the judgement is skipped.
    if (g_smoke)
        return 0;
    // The load runs off the event loop: no stall may come near the work itself.
    if (init.longestStall > std::max(50.0, bare / 4)) {
        std::printf("FAIL: initialize stalled the event loop for %.1f ms\n", init.longestStall);
        ok = false;
    }
    if (load > 4 * bareShadow) {
        std::printf("FAIL: loadShadowOpponents takes more than 4x its bare parse\n");
        ok = false;
    }
    // A query that grew too fast has no FAIL line of its own; it shows in the table's growth
    // column and in this verdict.
    std::printf(ok ? "PASS\n" : "FAIL\n");
    return ok ? 0 : 1;
}
