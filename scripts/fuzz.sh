#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build folder (libraries instrumented for
# coverage and AddressSanitizer) and runs each; fails on a crash or sanitizer report.
#   scripts/fuzz.sh              the CI step: 150 s with short inputs, then 20 s at full length
#   scripts/fuzz.sh 600          a longer campaign: 600 s with short inputs, then 20 s at full length
#   FUZZ_JOBS=4 scripts/fuzz.sh  parallel jobs (default: the number of processors)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Paths inside the checkout hash the same in every clone, so a fresh clone reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
build_dir=${FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${1:-${FUZZ_SECONDS:-150}}
full_seconds=${FUZZ_FULL_SECONDS:-20}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Short inputs find most faults fastest; the receive buffer's 8192-byte bound needs inputs longer
# than that, which the full-length run gives.
short_len=${FUZZ_MAX_LEN:-1024}
full_len=16384

# A fixed time zone: without it every local-time conversion makes the C library look at
# /etc/localtime again.
export TZ=UTC
# A small quarantine and short allocation stacks keep AddressSanitizer's cost per input low;
# use-after-free is still caught, reports just name fewer callers.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16:malloc_context_size=5:fast_unwind_on_malloc=1}

if [ ! -f "$build_dir/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVEX_BUILD_FUZZ=ON -DKORVEX_BUILD_TESTS=OFF -DKORVEX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address" "${launcher[@]}"
fi
cmake --build "$build_dir" --target link_fuzzer -j "$jobs"

# One run: libFuzzer in fork mode with $jobs workers. Prints the inputs run and fails on a
# finding.
run() {
  local name=$1 time=$2 len=$3
  local work="$build_dir/corpus/$name" log="$build_dir/$name-$len.log"
  mkdir -p "$work" "$build_dir/artifacts"
  echo "fuzz: $name for ${time}s, inputs up to $len bytes, $jobs jobs"
  local start=$SECONDS status=0
  # New inputs go to the work corpus; the seeds in the repository are only read.
  (cd "$build_dir" && "$build_dir/fuzz/$name" -fork="$jobs" -print_funcs=0 -ignore_crashes=0 -ignore_ooms=0 \
    -ignore_timeouts=0 -max_total_time="$time" -max_len="$len" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build_dir/artifacts/" "$work" "$here/fuzz/corpus/${name%_fuzzer}") \
    >"$log" 2>&1 || status=$?
  # The fork-mode status line: "#<inputs>: cov: ... crash: <n> ..."
  local last
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
  echo "fuzz: $name: ${last:-no status line} (wall $((SECONDS - start)) s)"
  if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|deadly signal' "$log"; then
    tail -60 "$log"
    echo "fuzz: $name failed (log: $log)" >&2
    return 1
  fi
}

run link_fuzzer "$seconds" "$short_len"
run link_fuzzer "$full_seconds" "$full_len"
