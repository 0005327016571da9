#!/usr/bin/env bash
# Renders each page of the window to a PNG, so anyone can look at the pages
# without a display: scripts/screenshots.sh [FOLDER] (default build/screenshots).
# A private HTTP server on 127.0.0.1 gives the URL page a download to show.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMORA_BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots}"
"$root/scripts/build.sh" >/dev/null
cmake --build "$build" --target ui_screenshots >/dev/null

work=$(mktemp -d /tmp/velmora-shots.XXXXXX)
python3 "$root/scripts/http_test_server.py" "$root/tests/data" "$work/port" &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done

mkdir -p "$out"
XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
  VELMORA_TEST_HTTP_URL="http://127.0.0.1:$(cat "$work/port")" \
  "$build/tests/ui/ui_screenshots" "$out"
