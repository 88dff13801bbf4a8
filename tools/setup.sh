#!/bin/sh
# Shared set-up of ./play and ./check: installs the Debian packages the build needs (when
# run as root; otherwise prints the one apt-get line to run), then configures and builds.
# Usage: tools/setup.sh BUILD_DIR [extra cmake arguments]
set -eu

PACKAGES="build-essential cmake pkg-config libbullet-dev libsqlite3-dev nlohmann-json3-dev libfmt-dev \
libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev libepoxy-dev libimgui-dev \
xvfb xauth libgl1-mesa-dri fonts-dejavu-core clang-16 libclang-rt-16-dev"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "busroute: installing$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq $missing
  else
    echo "busroute: missing Debian packages. Run this, then try again:"
    echo "  sudo apt-get install -y$missing"
    exit 1
  fi
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build="$1"
shift
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$jobs"
