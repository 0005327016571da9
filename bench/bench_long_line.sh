#!/usr/bin/env bash
# Peak memory for one 50 MB line (an N-Triples statement with a 50 MB literal),
# against the line's own size and against python3 reading that line, in one
# run: the text path alone (a loader reading CurrentLineView), with the triple
# table (SQLite builds a record of the row and stores it: two more copies
# while the row goes in), and the whole preview (loader included).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMORA_BUILD_DIR:-$root/build}"
data="$root/bench/data"
mkdir -p "$data"
[ -x "$build/bench/bench_rdf" ] || cmake --build "$build" --target bench_rdf
[ -x "$build/bench/bench_text" ] || cmake --build "$build" --target bench_text
line="$data/long-line-50mb.nt"
[ -f "$line" ] || python3 -c "
import sys
open(sys.argv[1], 'w').write('<http://x/s> <http://x/p> \"' + 'a' * 50000000 + '\" .\n')" "$line"
size_mb=$(( $(stat -c %s "$line") / 1000000 ))
peak() { /usr/bin/time -f '%M' -o "$data/.rss" "$@" >/dev/null; echo $(( $(cat "$data/.rss") / 1024 )); }

empty=$(peak "$build/bench/bench_rdf" lines /dev/null)
python_ref=$(peak python3 -c "import sys; print(len(open(sys.argv[1], 'rb').readline()))" "$line")
python_base=$(peak python3 -c "print(0)")
text_empty=$(peak "$build/bench/bench_text" view /dev/null)
text=$(peak "$build/bench/bench_text" view "$line")
ours=$(peak "$build/bench/bench_rdf" lines "$line")
preview=$(peak "$build/velmora" preview="$line" rows=1)
ratio() { echo "scale=2; ($1) / $size_mb" | bc -l; }
printf 'one %d MB line: text path %d MB (%s x the line beyond the program'"'"'s own %d MB; target <= 2)\n' \
  "$size_mb" "$text" "$(ratio "$text - $text_empty")" "$text_empty"
printf 'one %d MB line: text path + triple table %d MB (%s x the line beyond the program'"'"'s own %d MB), python3 readline %d MB (%s x beyond its own %d MB)\n' \
  "$size_mb" "$ours" "$(ratio "$ours - $empty")" "$empty" "$python_ref" "$(ratio "$python_ref - $python_base")" "$python_base"
printf 'one %d MB line, whole preview (loader included): %d MB (%s x the line)\n' "$size_mb" "$preview" "$(ratio "$preview")"
