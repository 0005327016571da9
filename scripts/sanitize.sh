#!/usr/bin/env bash
# Builds with a sanitizer into a folder of its own and runs tests there:
#   scripts/sanitize.sh address   AddressSanitizer + UndefinedBehaviorSanitizer, every
#                                 unit and integration test (build-asan/)
#   scripts/sanitize.sh thread    ThreadSanitizer, the tests of the threaded parts:
#                                 engine, batch writers, imports under faults, the
#                                 window's run observer (build-tsan/)
#   scripts/sanitize.sh           both, address first
# Extra arguments go to ctest. A finding fails the test that met it (the sanitizers
# abort on their first report).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
modes=("${1:-address}")
if [ $# -eq 0 ]; then modes=(address thread); else shift; fi
"$root/scripts/install-deps.sh"

services=$(mktemp -d /tmp/velmora-sanitize.XXXXXX)
trap '"$root/scripts/test-services.sh" stop "$services"' EXIT
VELMORA_TEST_CLUSTER=1 "$root/scripts/test-services.sh" start "$services"
set -a
. "$services/env"
set +a
export XDG_CONFIG_HOME="$services/config" XDG_DOCUMENTS_DIR="$services/documents"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The MariaDB client library and Qt are not built with the sanitizer: what
# they do inside themselves is not ours to report.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"

for mode in "${modes[@]}"; do
  case "$mode" in
    address) dir="$root/build-asan"; targets=(); tests=(-E 'MainWindowUnderXvfb|Package\.') ;;
    thread)
      dir="$root/build-tsan"
      targets=(--target velmora test_engine test_rdf test_import_integration test_fault_integration
               test_cluster_integration test_ui_run test_ui_integration)
      tests=(-R '^(ConvertSessionExecutor|Import|Fault|Cluster|QueuedRunObserver|FileStructCacheTest|SharedCaches|Wizards)\.') ;;
    *) echo "sanitize.sh: address or thread, not $mode" >&2; exit 2 ;;
  esac
  echo "== $mode sanitizer build in $dir"
  if [ ${#targets[@]} -eq 0 ]; then
    VELMORA_BUILD_DIR="$dir" "$root/scripts/build.sh" -DVELMORA_SANITIZE="$mode"
  else
    # Only what the chosen tests need.
    [ -f "$dir/build.ninja" ] || cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELMORA_WERROR=ON -DVELMORA_SANITIZE="$mode"
    CCACHE_DIR="${CCACHE_DIR:-$root/.cache/ccache}" cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
  fi
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" --timeout 1800 "${tests[@]}" "$@")
done
