#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in a window.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
BUILD_DIR=$build_dir bash "$here/scripts/setup.sh"
exe="$build_dir/src/app/korvex"
if [ ! -x "$exe" ]; then
  echo "run: $exe was not built" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display found (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
  echo "run: start it under a virtual display instead:  xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
exec "$exe" "$@"
