#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs Velmora.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
velmora="${VELMORA_BUILD_DIR:-$root/build}/velmora"

services=$(mktemp -d /tmp/velmora-demo.XXXXXX)
trap '"$root/scripts/test-services.sh" stop "$services"' EXIT
"$root/scripts/test-services.sh" start "$services" >/dev/null
export XDG_CONFIG_HOME="$services/config"
mkdir -p "$XDG_CONFIG_HOME"

echo "== velmora info"
"$velmora" info
