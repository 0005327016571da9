#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it with the
# committed .clang-format; lists those files. Fix them with
#   clang-format -i FILE...
# Usage: scripts/check-format.sh [root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing (scripts/install-deps.sh)" >&2; exit 2; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.h' '*.cpp' ':!:tests/data/**')
else
  mapfile -t files < <(find . -path ./tests/data -prune -o -path './build*' -prune -o \
                        \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort)
fi

bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! clang-format --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} file(s) differ from clang-format:"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files are clang-format clean"
