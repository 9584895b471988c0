#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (and the short fuzz run when built).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
BUILD_DIR=$build_dir bash "$here/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
if [ -x "$here/scripts/fuzz.sh" ]; then
  bash "$here/scripts/fuzz.sh"
fi
