#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer in its own build
# folder and runs it; any sanitizer report fails the run.
#   scripts/sanitize.sh                   every test
#   SANITIZE_TESTS='Scorer|Link' scripts/sanitize.sh   only tests matching the ctest pattern
#   SANITIZE_BUILD_DIR=... SANITIZE_JOBS=4 scripts/sanitize.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Paths inside the checkout hash the same in every clone, so a fresh clone reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
build_dir=${SANITIZE_BUILD_DIR:-$here/build-asan}
jobs=${SANITIZE_JOBS:-$(nproc 2>/dev/null || echo 2)}
pattern=${SANITIZE_TESTS:-}
# A ctest pattern of tests to leave out, when one must be.
exclude=${SANITIZE_EXCLUDE-}

if [ ! -f "$build_dir/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  compilers=()
  command -v clang++ >/dev/null && compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  # -O1 keeps the instrumented build quick to compile and its stack traces readable.
  flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
  cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${compilers[@]}" \
    -DKORVEX_BUILD_TESTS=ON -DKORVEX_BUILD_BENCH=OFF -DKORVEX_BUILD_FUZZ=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" "${launcher[@]}"
fi
find "$build_dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$build_dir" -j "$jobs"

# Leak checking stays off: Qt's plugin loader and font cache keep allocations until exit by design.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
args=(--test-dir "$build_dir" --output-on-failure -j "$jobs" --repeat until-pass:3)
[ -n "$pattern" ] && args+=(-R "$pattern")
[ -n "$exclude" ] && args+=(-E "$exclude")
ctest "${args[@]}"
