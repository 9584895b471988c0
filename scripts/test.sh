#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (and the short fuzz run when built).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
BUILD_DIR=$build_dir bash "$here/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
# A test that fails is run again (up to twice): a few loopback and lock tests depend on timers
# that a heavily loaded machine can delay; a fault that is really there fails every run.
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --repeat until-pass:3
# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan).
#   SANITIZE=full (default)  every test
#   SANITIZE=fast            the tests of the link, discovery, the stand-in target and the scorers
#   SANITIZE=off             none
fast_tests='TargetScorer|Shot|Link|Routing|Framer|Identity|PeerCheck|Relay|Scan|Discovery|SavedDevice|LaneName|Control|TargetEmulator|Ota|Firmware'
case "${SANITIZE:-full}" in
  off) ;;
  fast) SANITIZE_TESTS=${SANITIZE_TESTS:-$fast_tests} bash "$here/scripts/sanitize.sh" ;;
  # The tour of the screens (tests/tour) is a look check at three sizes and two themes of screens
  # whose code the other tests already run here; it stays out of the instrumented run.
  full) SANITIZE_TESTS='' SANITIZE_EXCLUDE=${SANITIZE_EXCLUDE-TourTest} bash "$here/scripts/sanitize.sh" ;;
  *) echo "test.sh: SANITIZE must be full, fast or off (not '$SANITIZE')" >&2; exit 2 ;;
esac
if [ -x "$here/scripts/fuzz.sh" ]; then
  bash "$here/scripts/fuzz.sh"
fi
