#!/usr/bin/env bash
# Text reading figures in one run: line count against wc -l, line reading
# throughput, and peak memory while reading a file far larger than a block.
# Data (not committed) goes to bench/data/: a 100 MB and a 1 GB UTF-8 text.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMORA_BUILD_DIR:-$root/build}"
bin="$build/bench/bench_text"
data="$root/bench/data"
mkdir -p "$data"
[ -x "$bin" ] || cmake --build "$build" --target bench_text

small="$data/text-100mb.txt"
big="$data/text-1gb.txt"
generate() {  # generate SIZE PATH: N-Triples-like lines, some non-ASCII, mixed lengths
  python3 - "$1" "$2" <<'PY'
import random, sys
size, path = int(sys.argv[1]), sys.argv[2]
rnd = random.Random(7)
words = ["naïve", "café", "日本語", "Zürich", "data", "value", "example", "€uro", "x"]
lines = []
while sum(map(len, lines)) < 1 << 20:
    n = rnd.randrange(1, 12)
    text = " ".join(rnd.choice(words) for _ in range(n))
    lines.append(f'<http://example.org/s{rnd.randrange(10**6)}> <http://example.org/p{rnd.randrange(50)}> "{text}" .\n'.encode())
chunk = b"".join(lines)
with open(path + ".tmp", "wb") as f:
    written = 0
    while written + len(chunk) <= size:
        f.write(chunk)
        written += len(chunk)
    rest = chunk[: size - written]
    f.write(rest[: rest.rfind(b"\n") + 1])
import os
os.replace(path + ".tmp", path)
PY
}
[ -f "$small" ] || generate 100000000 "$small"
[ -f "$big" ] || generate 1000000000 "$big"
cat "$small" "$big" > /dev/null  # both served from the page cache below

now() { date +%s.%N; }
best() {  # best wall time of 5 runs, in seconds
  local b="" s e t
  for _ in 1 2 3 4 5; do
    s=$(now); "$@" > /dev/null; e=$(now)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}

lines_ours=$("$bin" count "$big" | awk '{print $2}')
lines_wc=$(wc -l < "$big")
wc_time=$(best wc -l "$big")
our_time=$(best "$bin" count "$big")
printf 'line count, 1 GB: velmora %.3fs (%s lines), wc -l %.3fs (%s lines), ratio %.2f (target <= 1.50)\n' \
  "$our_time" "$lines_ours" "$wc_time" "$lines_wc" "$(echo "$our_time / $wc_time" | bc -l)"

mbs=0
for _ in 1 2 3; do
  r=$("$bin" read "$small" | awk '{print $8}')
  if [ "$r" -gt "$mbs" ]; then mbs=$r; fi
done
printf 'read every line, 100 MB: %s MB/s (target >= 500)\n' "$mbs"

rss=$(/usr/bin/time -v "$bin" read "$big" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
printf 'peak memory reading every line, 1 GB: %.1f MB (target < 64)\n' "$(echo "$rss / 1024" | bc -l)"
