#!/usr/bin/env bash
# Fails when a library includes a header of a library it may not use, or a
# room of a library includes a room above it: the folder tree is the
# architecture, and the root include path that every target exports would
# otherwise let a backwards include compile. Also fails on a unit outside the
# rooms of a library that has them, and on a Qt include outside ui/, the only
# library that links Qt.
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

# The rooms of a library, bottom to top: a room may include itself and the
# rooms before it (each room's README.md says what it holds).
declare -A rooms=(
  [engine]="values io session report run"
  [rdf]="files triples loaders json views sources"
  [mysql]="connect read create_table write"
  [ui]="widgets database parts wizard shell"
)

# The position of room $2 in library $1's list; empty when it is none of them.
room_rank() {
  local i=0 r
  for r in ${rooms[$1]}; do
    [ "$r" = "$2" ] && { echo "$i"; return; }
    i=$((i + 1))
  done
}

status=0
for lib in "${!rooms[@]}"; do
  [ -d "$lib" ] || continue
  while IFS= read -r file; do
    rest=${file#"$lib"/}
    if [[ "$rest" != */* ]]; then
      echo "$file: a unit of $lib/ outside its rooms (${rooms[$lib]})"
      status=1
    elif [ -z "$(room_rank "$lib" "${rest%%/*}")" ]; then
      echo "$file: ${rest%%/*} is no room of $lib/ (${rooms[$lib]})"
      status=1
    fi
  done < <(find "$lib" \( -name '*.h' -o -name '*.cpp' -o -name '*.ui' \) | sort)
done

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
    elif [ "$target" = "$lib" ] && [ -n "${rooms[$lib]+x}" ]; then
      from=${file#"$lib"/}
      from=${from%%/*}
      to=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+\/([^/"]+)\/.*/\1/' <<<"$text")
      from_rank=$(room_rank "$lib" "$from")
      to_rank=$(room_rank "$lib" "$to")
      if [ -n "$from_rank" ] && { [ -z "$to_rank" ] || [ "$to_rank" -gt "$from_rank" ]; }; then
        echo "$file:$line: $lib/$from/ may not include $lib/$to/ (a room above it):$text"
        status=1
      fi
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$lib" --include='*.h' --include='*.cpp' || true)
  if [ "$lib" != ui ]; then
    if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$lib" --include='*.h' --include='*.cpp'; then
      echo "$lib/: Qt is included below ui/"
      status=1
    fi
  fi
done
if [ "$status" -eq 0 ]; then echo "check-layering: every include keeps to the layering and the rooms"; fi
exit "$status"
