#!/usr/bin/env bash
# Fails when a library includes a header of a library it may not use: the
# folder tree is the architecture, and the root include path that every target
# exports would otherwise let a backwards include compile. Also fails on a Qt
# include outside ui/, the only library that links Qt.
# Usage: scripts/check-layering.sh [root]   (prints each offending line)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# What each library may include besides itself: the libraries its CMake target
# links, directly or through them (see the Layout table in the README).
declare -A may=(
  [log]=""
  [text]="log"
  [app]="text log"
  [engine]="app text log"
  [rdf]="engine app text log"
  [mysql]="engine app text log"
  [automation]="rdf mysql engine app text log"
  [ui]="automation rdf mysql engine app text log"
)

status=0
for lib in "${!may[@]}"; do
  [ -d "$lib" ] || continue
  allowed=" $lib ${may[$lib]} "
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    # Only includes of our own libraries are checked ("rapidjson/...", "libxml/..." are not ours).
    [ -n "${may[$target]+x}" ] || continue
    if [[ "$allowed" != *" $target "* ]]; then
      echo "$file:$line: $lib/ may not include $target/ (a layer above it or beside it):$text"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$lib" --include='*.h' --include='*.cpp' || true)
  if [ "$lib" != ui ]; then
    if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$lib" --include='*.h' --include='*.cpp'; then
      echo "$lib/: Qt is included below ui/"
      status=1
    fi
  fi
done
if [ "$status" -eq 0 ]; then echo "check-layering: every include keeps to the layering"; fi
exit "$status"
