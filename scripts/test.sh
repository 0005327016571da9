#!/usr/bin/env bash
# Installs what is missing, checks the format, builds (warnings are errors),
# starts the test servers and runs every test.
# Extra arguments go to ctest (e.g. -L integration, -R Log).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The tree is clang-format clean and builds without a single warning.
bash "$root/scripts/check-format.sh" "$root"
export VELMORA_WERROR="${VELMORA_WERROR:-ON}"
"$root/scripts/build.sh"

services=$(mktemp -d /tmp/velmora-services.XXXXXX)
trap '"$root/scripts/test-services.sh" stop "$services"' EXIT
VELMORA_TEST_CLUSTER=1 "$root/scripts/test-services.sh" start "$services"
set -a
. "$services/env"
set +a
# Tests never touch the user's own settings.
export XDG_CONFIG_HOME="$services/config"
export XDG_DOCUMENTS_DIR="$services/documents"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"
export QT_QPA_PLATFORM=offscreen

cd "${VELMORA_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"
