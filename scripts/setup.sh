#!/usr/bin/env bash
# Installs what the build, the program and the tests need (Debian 12, as root), then configures and
# builds. A second run installs nothing and rebuilds only what changed.
#   scripts/setup.sh            configure and build (Release with debug info)
#   BUILD_DIR=... scripts/setup.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Paths inside the checkout hash the same in every clone, so a fresh clone reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
build_dir=${BUILD_DIR:-$here/build}

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  qt6-speech-dev qt6-speech-flite-plugin qt6-declarative-dev
  qt6-connectivity-dev qtkeychain-qt6-dev
  libsqlite3-dev sqlite3 libsqlitecpp-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  poppler-utils xvfb xauth fonts-dejavu-core
  python3
  fonts-material-design-icons-iconfont
  fonts-liberation2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages and not root; install them with apt-get" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
# CMake 3.25's automoc can miss a Q_OBJECT header added to an existing build folder (the folders'
# sources are globbed); dropping its timestamps makes it rescan, which costs little.
find "$build_dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --build "$build_dir" -j "$jobs"
