#!/usr/bin/env bash
# Statement builder and date detection speed: builds bench_sql and prints values
# per second for BindLiteral on a 10-column template and columns per second for
# date detection of 10-row sample columns.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMORA_BUILD_DIR:-$root/build}"
[ -f "$build/build.ninja" ] || bash "$root/scripts/build.sh"
cmake --build "$build" --target bench_sql
"$build/bench/bench_sql" "${BENCH_ROWS:-200000}" "${BENCH_COLUMNS:-200000}" 5
