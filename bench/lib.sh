# Shared by the benchmark scripts (sourced, not run).

# best RUNS COMMAND...: the best wall time of RUNS runs of a command, in seconds.
best() {
  local runs=$1
  shift
  local b=""
  for _ in $(seq "$runs"); do
    local s e t
    s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
