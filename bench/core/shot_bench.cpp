#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/json.h"
#include "core/models/shot.h"
#include "core/scoring/target_scorer.h"
#include "support/google_bench_main.h"

using namespace korvex;

namespace {

// A spread of hits over the scoring area and a little beyond, the same every run.
std::vector<double> distances(double outer) {
    std::vector<double> out;
    for (int i = 0; i < 1024; ++i)
        out.push_back(outer * 1.1 * i / 1023.0);
    return out;
}

void BM_ShotFromJson(benchmark::State& state) {
    const auto type = static_cast<LegacyTargetType>(state.range(0));
    std::vector<Json> messages;
    for (int i = 0; i < 256; ++i) {
        const double a = i * 0.7;
        messages.push_back(Json{{"x", 12.0 * std::cos(a) * (i % 7) / 7.0},
                                {"y", 12.0 * std::sin(a) * (i % 5) / 5.0},
                                {"index", i},
                                {"type", i % 10 == 0 ? "sighter" : "match"}});
    }
    std::size_t i = 0;
    for (auto _ : state) {
        Shot shot = Shot::fromJson(messages[i++ & 255], type);
        benchmark::DoNotOptimize(shot);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShotFromJson)->Arg(0)->Arg(1)->ArgName("legacyType");

// Parsing the message text as well: the whole cost of a shot arriving from the wire.
void BM_ShotFromText(benchmark::State& state) {
    const std::string text = R"({"x":1.234,"y":-3.456,"index":17,"type":"match"})";
    for (auto _ : state) {
        Shot shot = Shot::fromJson(json::parse(text), LegacyTargetType::airRifle);
        benchmark::DoNotOptimize(shot);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShotFromText);

// Scoring one distance with a scorer made per shot, as the link does for shots without a score.
void BM_ScorePerShot(benchmark::State& state) {
    const auto event = static_cast<EventType>(state.range(0));
    const auto ds = distances(TargetScorerFactory::createScorer(event)->getOuterRadius());
    std::size_t i = 0;
    for (auto _ : state) {
        const auto scorer = TargetScorerFactory::createScorer(event);
        ScoredDistance scored = scoreDistance(*scorer, ds[i++ & 1023]);
        benchmark::DoNotOptimize(scored);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScorePerShot)
    ->DenseRange(0, static_cast<int>(enumCount<EventType>()) - 1)
    ->ArgName("event");

// The same with one shared scorer: the cost of the rule alone.
void BM_ScoreSharedScorer(benchmark::State& state) {
    const auto scorer = TargetScorerFactory::createScorer(EventType::airRifle10m);
    const auto ds = distances(scorer->getOuterRadius());
    std::size_t i = 0;
    for (auto _ : state) {
        ScoredDistance scored = scoreDistance(*scorer, ds[i++ & 1023]);
        benchmark::DoNotOptimize(scored);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScoreSharedScorer);

}  // namespace

int main(int argc, char** argv) {
    return korvex::bench::runGoogleBenchmarks(argc, argv);
}
