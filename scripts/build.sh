#!/usr/bin/env bash
# Configures (once) and builds Velmora with Ninja and ccache into build/.
# Usage: scripts/build.sh [extra cmake -D options...]
# Every warning is an error (VELMORA_WERROR=OFF to build anyway): the demo and the
# test command then share one build instead of configuring it twice.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMORA_BUILD_DIR:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$root/.cache/ccache}"
set -- "$@" "-DVELMORA_WERROR=${VELMORA_WERROR:-ON}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake "$build" "$@"
fi
cmake --build "$build" -j"$(nproc)"
