#!/usr/bin/env bash
# Installs what is missing, builds, and takes a picture of every screen the tour of the screens
# reaches (tests/tour), at 1280x800 in the dark theme, on the offscreen platform (no display needed).
#   bash scripts/screenshots.sh [FOLDER]    FOLDER defaults to a new temporary folder
# The pictures are FOLDER/<stop>.png; the folder is printed at the end.
# KORVEX_TOUR_PICTURE_SIZE=1024x768 and KORVEX_TOUR_PICTURE_THEME=light take them at another size
# or in the light theme.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
if [ $# -gt 0 ]; then
  mkdir -p "$1"
  folder=$(cd "$1" && pwd)
else
  folder=$(mktemp -d "${TMPDIR:-/tmp}/korvex-screens.XXXXXX")
fi
BUILD_DIR=$build_dir bash "$here/scripts/setup.sh"
if [ ! -x "$build_dir/tests/tour/tour_tests" ]; then
  echo "screenshots: $build_dir/tests/tour/tour_tests was not built (KORVEX_BUILD_TESTS=OFF?)" >&2
  exit 1
fi
jobs=$(nproc 2>/dev/null || echo 2)
# Each stop runs in a process of its own, as under ctest; in picture mode it only takes its picture.
KORVEX_TOUR_PICTURES=$folder ctest --test-dir "$build_dir" -R '^Screens/TourTest\.' -j "$jobs" \
  --output-on-failure
echo "screenshots: $(ls "$folder"/*.png | wc -l) pictures in $folder"
