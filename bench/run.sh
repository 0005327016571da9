#!/usr/bin/env bash
# Every benchmark, each printing its figures next to the reference measured in
# the same run. Data is generated into bench/data/ on first use (not committed).
# Set BENCH_BIG=0 to skip the 1 GB preview memory run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >/dev/null
for script in bench_text bench_long_line bench_engine bench_sql bench_rdf bench_rdf_xml_json bench_import; do
  echo "== $script"
  bash "$root/bench/$script.sh"
done
