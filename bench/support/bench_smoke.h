#pragma once

#include <cstdlib>
#include <cstring>

// The smoke mode of the benchmarks: with KORVEX_BENCH_SMOKE=1 (set by the BenchSmoke.* tests) a
// bench runs once over a small amount of work, to show that it still runs to its end; its figures
// mean nothing then. By hand, without the variable, it measures as it always did.
namespace korvex::bench {

inline bool smoke() {
    const char* v = std::getenv("KORVEX_BENCH_SMOKE");
    return v && *v && std::strcmp(v, "0") != 0;
}

// The amount of work: `full` when measuring, `small` in smoke mode.
template <class T>
T workload(T full, T small) {
    return smoke() ? small : full;
}

}  // namespace korvex::bench
