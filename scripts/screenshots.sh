#!/usr/bin/env bash
# Renders each page and dialog of the window to a PNG, so anyone can look at
# them without a display: scripts/screenshots.sh [FOLDER] (default
# build/screenshots), once as they are, once with a dark palette (FOLDER/dark)
# and once at scale 2 (FOLDER/scale2), as users' desktops show them. The private test servers (scripts/test-services.sh, all
# on 127.0.0.1) give the URL page a download and the SQL window, "View Data" and
# the logon dialog a MariaDB to show.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMORA_BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots}"
"$root/scripts/build.sh" >/dev/null
cmake --build "$build" --target ui_screenshots >/dev/null

services=$(mktemp -d /tmp/velmora-shots.XXXXXX)
trap '"$root/scripts/test-services.sh" stop "$services" >/dev/null' EXIT
"$root/scripts/test-services.sh" start "$services" >/dev/null
set -a
. "$services/env"
set +a

mkdir -p "$out" "$out/dark" "$out/scale2"
XDG_CONFIG_HOME="$services/config" QT_QPA_PLATFORM=offscreen \
  "$build/tests/ui/ui_screenshots" "$out"
XDG_CONFIG_HOME="$services/config" QT_QPA_PLATFORM=offscreen \
  "$build/tests/ui/ui_screenshots" "$out/dark" dark
XDG_CONFIG_HOME="$services/config" QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 \
  "$build/tests/ui/ui_screenshots" "$out/scale2"
