/*
 * Times the group-size calculation on normally scattered synthetic shots, built before the timed
 * loop: one benchmark calls it directly over growing lists, the other builds a GroupStatistics
 * each time and reads its size.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/analysis/group_analysis.h"
#include "support/google_bench_main.h"

using namespace korvex;

namespace {

std::vector<Shot> group(std::size_t n) {
    // The fixed seed gives the same shots for the same count, so repeated runs time equal input.
    std::mt19937 rng(5);
    std::normal_distribution<double> d(0.0, 4.0);
    std::vector<Shot> shots;
    shots.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        shots.push_back(Shot{.x = d(rng), .y = d(rng), .score = 9, .decimalScore = 9.5});
    return shots;
}

// One live redraw: the group size of every shot so far.
void BM_GroupSize(benchmark::State& state) {
    const std::vector<Shot> shots = group(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(GroupAnalysis::calculateGroupSize(shots));
    state.SetComplexityN(state.range(0));
}
// Runs at 10, 100, 1,000, 10,000 and 100,000 shots; the complexity fit uses the N set above.
BENCHMARK(BM_GroupSize)->RangeMultiplier(10)->Range(10, 100000)->Complexity();

void BM_GroupStatistics(benchmark::State& state) {
    const std::vector<Shot> shots = group(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(GroupStatistics(shots).groupSize());
}
BENCHMARK(BM_GroupStatistics)->Arg(60)->Arg(1000);

}  // namespace

int main(int argc, char** argv) {
    return korvex::bench::runGoogleBenchmarks(argc, argv);
}
