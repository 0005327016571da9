#!/usr/bin/env bash
# RDF loading and the relational view against serdi, in one run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="${VELMORA_BUILD_DIR:-$root/build}/bench/bench_rdf"
data="$root/bench/data"
mkdir -p "$data"
n=${BENCH_TRIPLES:-1000000}
[ -f "$data/triples-$n.nt" ] || python3 "$root/bench/gen_rdf.py" ntriples "$n" "$data/triples-$n.nt"
[ -f "$data/triples-$n.ttl" ] || python3 "$root/bench/gen_rdf.py" turtle "$n" "$data/triples-$n.ttl"
[ -f "$data/relational-10k.ttl" ] || python3 "$root/bench/gen_rdf.py" relational 10000 10 "$data/relational-10k.ttl"

. "$root/bench/lib.sh"

for fmt in ntriples:nt turtle:ttl; do
  syntax=${fmt%%:*}; ext=${fmt##*:}
  file="$data/triples-$n.$ext"
  ref=$(best 3 sh -c "serdi -i $syntax -o ntriples '$file' > /dev/null")
  ours=$(best 3 "$bin" load "$file")
  printf '%-9s load %d triples: velmora %.2fs, serdi %.2fs, ratio %.2f (target <= 1.00)\n' \
    "$syntax" "$n" "$ours" "$ref" "$(echo "$ours / $ref" | bc -l)"
done

# The whole command a user runs to see a file, against serdi reading it (the
# S-P-O rows go from the loader to the output without being stored).
velmora="${VELMORA_BUILD_DIR:-$root/build}/velmora"
export XDG_CONFIG_HOME="$data/config"
for fmt in ntriples:nt turtle:ttl; do
  syntax=${fmt%%:*}; ext=${fmt##*:}
  file="$data/triples-$n.$ext"
  ref=$(best 3 sh -c "serdi -i $syntax -o ntriples '$file' > /dev/null")
  ours=$(best 3 "$velmora" preview="$file" rows=0)
  printf '%-9s preview rows=0 of %d triples: velmora %.2fs, serdi %.2fs, ratio %.2f (target <= 1.30)\n' \
    "$syntax" "$n" "$ours" "$ref" "$(echo "$ours / $ref" | bc -l)"
done

# The profile of a class reads the document as the Relational preview does,
# and keeps one state per column: the same time within 1.2x, bounded memory.
file="$data/triples-$n.nt"
rel=$(best 3 "$velmora" preview="$file" mode=Relational class=http://example.org/Thing rows=0)
prof=$(best 3 "$velmora" profile="$file" class=http://example.org/Thing)
rss=$( { /usr/bin/time -f '%M' "$velmora" profile="$file" class=http://example.org/Thing > /dev/null; } 2>&1 | tail -1)
printf 'profile  of %d triples: velmora %.2fs, Relational preview %.2fs, ratio %.2f (target <= 1.20), peak memory %d MB\n' \
  "$n" "$prof" "$rel" "$(echo "$prof / $rel" | bc -l)" "$(( rss / 1024 ))"

read -r load pivot rows < <("$bin" pivot "$data/relational-10k.ttl" "ex:Item")
printf 'relational 10k x 10: load %.2fs, pivot %.2fs (%d rows), pivot/load %.2f (target <= 1.50)\n' \
  "$load" "$pivot" "$rows" "$(echo "$pivot / $load" | bc -l)"

# Streaming a large file through the RDF reader (chunks of 1000 lines) against
# loading it whole.
file="$data/triples-$n.nt"
read -r load_s _ < <("$bin" load "$file")
read -r read_s rows < <("$bin" read "$file")
printf 'reader   %d rows of %s MB streamed: %.2fs vs load-all %.2fs, ratio %.2f (target <= 1.50)\n' \
  "$rows" "$(( $(stat -c %s "$file") / 1000000 ))" "$read_s" "$load_s" "$(echo "$read_s / $load_s" | bc -l)"

# Peak memory of a full preview of a 1 GB N-Triples file (BENCH_BIG=0 skips it).
if [ "${BENCH_BIG:-1}" = 1 ]; then
  big="$data/triples-10000000.nt"
  [ -f "$big" ] || python3 "$root/bench/gen_rdf.py" ntriples 10000000 "$big"
  rss=$( { /usr/bin/time -f '%M' "$velmora" preview="$big" rows=0 > /dev/null; } 2>&1 | tail -1)
  printf 'preview  rows=0 of %s MB: peak memory %d MB (target < 200)\n' \
    "$(( $(stat -c %s "$big") / 1000000 ))" "$(( rss / 1024 ))"
  # The relational view needs the whole document at once: it lives in a
  # temporary file, and the rows are spooled.
  s=$(date +%s.%N)
  rss=$( { /usr/bin/time -f '%M' "$velmora" preview="$big" mode=Relational class=http://example.org/Thing rows=0 \
           > "$data/big-relational.csv"; } 2>&1 | tail -1)
  printf 'preview  mode=Relational of %s MB: %d rows in %.0fs, peak memory %d MB (target < 300)\n' \
    "$(( $(stat -c %s "$big") / 1000000 ))" "$(( $(wc -l < "$data/big-relational.csv") - 1 ))" \
    "$(echo "$(date +%s.%N) - $s" | bc -l)" "$(( rss / 1024 ))"
  rm -f "$data/big-relational.csv"
fi
