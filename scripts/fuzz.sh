#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build folder (libraries instrumented for
# coverage, AddressSanitizer and UndefinedBehaviorSanitizer) and runs them; fails on a crash or
# sanitizer report and prints the inputs each target ran.
#   scripts/fuzz.sh                  the CI step: about three minutes shared among all targets
#   scripts/fuzz.sh 600              every target for 600 s
#   scripts/fuzz.sh 600 db_rows      one target (the name without "_fuzzer") for 600 s
#   FUZZ_JOBS=3 scripts/fuzz.sh ...  parallel jobs (default: the number of processors)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Paths inside the checkout hash the same in every clone, so a fresh clone reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
build_dir=${FUZZ_BUILD_DIR:-$here/build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

# name:max_len:share[:leaks]. max_len fits the format (a player file or a data file needs a few
# KiB; the headband's line bound of 4 KiB and the discovery reply's of 8 KiB need longer inputs
# to be crossed). share weighs the CI step's time by what an input costs (a restore writes a
# database, a data file is parsed whole, the coaching baselines are looked up 300 times per
# input, the headband's lines go through a loopback socket), so that every target runs at least
# 100,000 inputs there (measured with 4 jobs on a busy machine, twice that expected on 8: about
# 190k-400k each, link's long inputs 100k). leaks "exit": Qt's thread pool, sockets and SQLite
# keep caches from one input to the next, so checking for leaks after every input would scan
# the whole heap each time; those targets are checked when each process exits.
targets=(
  link:1024:2
  link:16384:1
  player_file:4096:1
  zidaro:4096:1
  backup_restore:4096:2:exit
  competition:4096:2:exit
  baselines:8192:2
  firmware_manifest:1024:1
  discovery:9000:1
  headband:9000:2:exit
  db_rows:2048:1
)
ci_seconds=${FUZZ_CI_SECONDS:-170}

# A fixed time zone: without it every local-time conversion makes the C library look at
# /etc/localtime again.
export TZ=UTC
# A small quarantine and short allocation stacks keep AddressSanitizer's cost per input low;
# use-after-free is still caught, reports just name fewer callers. No filling of new blocks
# (AddressSanitizer does not report reads of uninitialised memory anyway).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16:malloc_context_size=5:fast_unwind_on_malloc=1:max_malloc_fill_size=0}
# The targets that read files make them in a temporary folder per process: in memory when there
# is a memory file system, which makes those targets several times faster.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=undefined"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Configured every time (quick when nothing changed), so a build folder of older flags follows.
CC=clang CXX=clang++ cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVEX_BUILD_FUZZ=ON -DKORVEX_BUILD_TESTS=OFF -DKORVEX_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_C_FLAGS="$sanitize" "${launcher[@]}" >/dev/null

only=${2:-}
selected=()
for entry in "${targets[@]}"; do
  name=${entry%%:*}
  if [ -z "$only" ] || [ "$only" = "$name" ] || [ "$only" = "${name}_fuzzer" ]; then
    selected+=("$entry")
  fi
done
if [ ${#selected[@]} -eq 0 ]; then
  echo "fuzz: no target named $only (targets: ${targets[*]%%:*})" >&2
  exit 2
fi
build_targets=()
for entry in "${selected[@]}"; do build_targets+=("${entry%%:*}_fuzzer"); done
cmake --build "$build_dir" --target "${build_targets[@]}" -j "$jobs"

# One run with $jobs processes. Prints the inputs run and fails on a finding.
# A short run (the CI step's slices) runs one process per job for the whole time: fork mode
# gives its n-th job n seconds and counts only finished jobs, so in a slice of a few seconds most
# of the time went to jobs that never finished. A long run (FUZZ_FORK_FROM seconds and more) uses
# fork mode: fresh processes now and then, each checked for leaks when it exits, and one
# crashing input ends the whole run.
run() {
  local name=$1 time=$2 len=$3 leaks=${4:-}
  local work="$build_dir/corpus/$name" log="$build_dir/$name-$len.log"
  local dict=()
  [ -f "$here/fuzz/$name.dict" ] && dict=(-dict="$here/fuzz/$name.dict")
  local detect_leaks=1
  [ "$leaks" = exit ] && detect_leaks=0
  mkdir -p "$work" "$build_dir/artifacts"
  echo "fuzz: $name for ${time}s, inputs up to $len bytes, $jobs jobs"
  local start=$SECONDS status=0
  local flags=(-print_funcs=0 -max_total_time="$time" -max_len="$len" -timeout=10
    -detect_leaks="$detect_leaks" -rss_limit_mb=2048 "${dict[@]}"
    -artifact_prefix="$build_dir/artifacts/$name-")
  # New inputs go to the work corpus; the seeds in the repository are only read.
  local corpora=("$work" "$here/fuzz/corpus/$name")
  local summary
  if [ "$time" -ge "${FUZZ_FORK_FROM:-120}" ]; then
    (cd "$build_dir" && "$build_dir/fuzz/${name}_fuzzer" -fork="$jobs" -ignore_crashes=0 \
      -ignore_ooms=0 -ignore_timeouts=0 "${flags[@]}" "${corpora[@]}") >"$log" 2>&1 || status=$?
    # The fork-mode status line: "#<inputs>: cov: ... crash: <n> ..."
    summary=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
  else
    # Each process logs to fuzz-<n>.log in its folder; they share the work corpus.
    local folder="$build_dir/run-$name-$len"
    rm -rf "$folder" && mkdir -p "$folder"
    (cd "$folder" && "$build_dir/fuzz/${name}_fuzzer" -jobs="$jobs" -workers="$jobs" \
      -print_final_stats=1 "${flags[@]}" "${corpora[@]}") >"$log" 2>&1 || status=$?
    # The processes' logs, each once (libFuzzer may echo them into its own output too).
    local logs
    logs=$(cat "$folder"/fuzz-*.log 2>/dev/null || true)
    local inputs
    inputs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)$/\1/p' <<<"$logs" |
      awk '{ n += $1 } END { print n + 0 }')
    summary="#$inputs: inputs in $(grep -c '^stat::number_of_executed_units' <<<"$logs") processes"
    printf '%s\n' "$logs" >"$folder/all.log"
    log="$log $folder/all.log"
  fi
  echo "fuzz: $name: ${summary:-no status line} (wall $((SECONDS - start)) s)"
  # shellcheck disable=SC2086 # $log may name two files
  if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error:|deadly signal|fuzz finding' $log; then
    tail -n 60 $log
    echo "fuzz: $name failed (log: $log)" >&2
    return 1
  fi
}

total_share=0
for entry in "${selected[@]}"; do
  IFS=: read -r name len share leaks <<<"$entry"
  total_share=$((total_share + share))
done
failed=0
for entry in "${selected[@]}"; do
  IFS=: read -r name len share leaks <<<"$entry"
  if [ $# -ge 1 ]; then
    time=$1
  else
    time=$((ci_seconds * share / total_share))
  fi
  run "$name" "$time" "$len" "$leaks" || failed=1
done
exit $failed
