#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build folder (libraries instrumented for
# coverage and AddressSanitizer) and runs each for a while; fails on a crash or sanitizer report.
#   scripts/fuzz.sh                  60 seconds per target
#   FUZZ_SECONDS=600 scripts/fuzz.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${FUZZ_SECONDS:-60}

if [ ! -f "$build_dir/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVEX_BUILD_FUZZ=ON -DKORVEX_BUILD_TESTS=OFF -DKORVEX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address" "${launcher[@]}"
fi
cmake --build "$build_dir" --target link_fuzzer -j "$(nproc 2>/dev/null || echo 2)"

run() {
  local name=$1
  local work="$build_dir/corpus/$name"
  mkdir -p "$work" "$build_dir/artifacts"
  echo "fuzz: $name for ${seconds}s"
  # New inputs go to the work corpus; the seeds in the repository are only read.
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} "$build_dir/fuzz/$name" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build_dir/artifacts/" "$work" "$here/fuzz/corpus/${name%_fuzzer}"
}

run link_fuzzer
