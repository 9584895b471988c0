#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/bench_smoke.h"

namespace korvex::bench {

// Google Benchmark's console report, remembering whether a benchmark stopped with an error
// (SkipWithError): the run then ends with a failing exit code.
class FailingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            failed_ = failed_ || run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed() const { return failed_; }

private:
    bool failed_ = false;
};

// Runs the registered benchmarks; in smoke mode each runs once, briefly. Returns the process's
// exit code: 1 when a benchmark reported an error, an argument was not understood or nothing ran.
inline int runGoogleBenchmarks(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (smoke()) {
        args.emplace_back("--benchmark_min_time=0.001");
        args.emplace_back("--benchmark_repetitions=1");
    }
    std::vector<char*> pointers;
    for (std::string& a : args)
        pointers.push_back(a.data());
    int count = static_cast<int>(pointers.size());
    pointers.push_back(nullptr);
    benchmark::Initialize(&count, pointers.data());
    if (benchmark::ReportUnrecognizedArguments(count, pointers.data()))
        return 1;
    FailingReporter reporter;
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed() || ran == 0 ? 1 : 0;
}

}  // namespace korvex::bench
