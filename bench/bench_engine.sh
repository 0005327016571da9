#!/usr/bin/env bash
# Conversion engine throughput: builds bench_engine and prints values per second
# for 1M rows of 10 columns (BENCH_ROWS overrides the row count).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMORA_BUILD_DIR:-$root/build}"
[ -f "$build/build.ninja" ] || bash "$root/scripts/build.sh"
cmake --build "$build" --target bench_engine
"$build/bench/bench_engine" "${BENCH_ROWS:-1000000}" 5
