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

best() {  # best wall time of 3 runs of a command, in seconds
  local b=""
  for _ in 1 2 3; do
    local s e t
    s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}

for fmt in ntriples:nt turtle:ttl; do
  syntax=${fmt%%:*}; ext=${fmt##*:}
  file="$data/triples-$n.$ext"
  ref=$(best sh -c "serdi -i $syntax -o ntriples '$file' > /dev/null")
  ours=$(best "$bin" load "$file")
  printf '%-9s load %d triples: velmora %.2fs, serdi %.2fs, ratio %.2f (target <= 1.00)\n' \
    "$syntax" "$n" "$ours" "$ref" "$(echo "$ours / $ref" | bc -l)"
done

read -r load pivot rows < <("$bin" pivot "$data/relational-10k.ttl" "ex:Item")
printf 'relational 10k x 10: load %.2fs, pivot %.2fs (%d rows), pivot/load %.2f (target <= 1.00)\n' \
  "$load" "$pivot" "$rows" "$(echo "$pivot / $load" | bc -l)"
