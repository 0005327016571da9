#!/usr/bin/env bash
# RDF/XML and JSON-LD loading against reference tools, in one run:
#  - a 100 MB RDF/XML document loaded whole, against rapper parsing it to
#    N-Triples (target: ratio <= 1.50);
#  - a 50 MB JSON-LD document loaded whole, against Python's json.load of the
#    same file (target: ratio <= 1.00);
#  - the peak memory of reading a 50 MB and a 300 MB JSON-LD "@graph", and
#    the 100 MB RDF/XML document (read a description at a time).
# Times are the best wall-clock time of RUNS runs of each whole process.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="${VELMORA_BUILD_DIR:-$root/build}/bench/bench_rdf"
data="$root/bench/data"
runs=${RUNS:-5}
mkdir -p "$data"
xml="$data/rdfxml-100mb.rdf"
json="$data/jsonld-50mb.jsonld"
[ -f "$xml" ] || python3 "$root/bench/gen_rdf.py" rdfxml 100 "$xml"
[ -f "$json" ] || python3 "$root/bench/gen_rdf.py" jsonld 50 "$json"

. "$root/bench/lib.sh"

mb() { echo "$(stat -c %s "$1") / 1000000" | bc -l; }

rows=$("$bin" load "$xml" | cut -d' ' -f2)
ref=$(best "$runs" sh -c "rapper -q -i rdfxml -o ntriples '$xml' > /dev/null")
ours=$(best "$runs" "$bin" load "$xml")
printf 'rdfxml  load %.0f MB (%d rows): velmora %.2fs, rapper %.2fs, ratio %.2f (target <= 1.50)\n' \
  "$(mb "$xml")" "$rows" "$ours" "$ref" "$(echo "$ours / $ref" | bc -l)"

rows=$("$bin" load "$json" | cut -d' ' -f2)
ref=$(best "$runs" python3 -c "import json, sys; json.load(open(sys.argv[1]))" "$json")
ours=$(best "$runs" "$bin" load "$json")
printf 'jsonld  load %.0f MB (%d rows): velmora %.2fs, python json.load %.2fs, ratio %.2f (target <= 1.00)\n' \
  "$(mb "$json")" "$rows" "$ours" "$ref" "$(echo "$ours / $ref" | bc -l)"

# A document of many node objects is read one node at a time: peak memory stays
# near the read buffer and one node, however large the document (target:
# under 150 MB for any size).
velmora="${VELMORA_BUILD_DIR:-$root/build}/velmora"
export XDG_CONFIG_HOME="$data/config"
big="$data/jsonld-${BENCH_JSONLD_MB:-300}mb.jsonld"
[ -f "$big" ] || python3 "$root/bench/gen_rdf.py" jsonld "${BENCH_JSONLD_MB:-300}" "$big"
{ /usr/bin/time -f '%e %M' "$velmora" preview="$xml" rows=0 > /dev/null; } 2> "$data/time.out"
read -r secs kb < <(tail -1 "$data/time.out")
printf 'rdfxml  preview rows=0 of %.0f MB: %.2fs, peak memory %d MB (target < 150)\n' \
  "$(mb "$xml")" "$secs" "$(( kb / 1024 ))"
for file in "$json" "$big"; do
  { /usr/bin/time -f '%e %M' "$velmora" preview="$file" rows=0 > /dev/null; } 2> "$data/time.out"
  read -r secs kb < <(tail -1 "$data/time.out")
  printf 'jsonld  preview rows=0 of %.0f MB: %.2fs, peak memory %d MB (target < 150)\n' \
    "$(mb "$file")" "$secs" "$(( kb / 1024 ))"
done
