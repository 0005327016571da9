#!/usr/bin/env bash
# Builds the .deb from the build folder, unpacks it into a fresh folder (as
# `dpkg -x` does, no root needed) and runs the program from there.
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d /tmp/velmora-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/velmora_*.deb)
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libmariadb3 libsqlite3-0 libxml2 libssh-4 libcurl4; do
  case "$depends" in *"$lib"*) ;; *) echo "FAIL: Depends lacks $lib" >&2; exit 1 ;; esac
done

dpkg -x "$deb" "$work/root"
for f in usr/bin/velmora usr/share/man/man1/velmora.1 usr/share/applications/velmora.desktop \
         usr/share/icons/hicolor/scalable/apps/velmora.svg usr/share/doc/velmora/html/index.html \
         usr/share/doc/velmora/html/logon/mysql_logon.html usr/share/doc/velmora/html/contents.html; do
  [ -f "$work/root/$f" ] || { echo "FAIL: $f is not in the package" >&2; exit 1; }
done

export XDG_CONFIG_HOME="$work/config" XDG_DOCUMENTS_DIR="$work/docs"
version=$("$work/root/usr/bin/velmora" --version)
echo "$version" | head -1 | grep -Eq '^velmora [0-9]+\.[0-9]+\.[0-9]+$' || { echo "FAIL: --version said: $version" >&2; exit 1; }
preview=$("$work/root/usr/bin/velmora" preview="$source/examples/books.ttl" rows=2)
lines=$(printf '%s\n' "$preview" | wc -l)
[ "$lines" -eq 3 ] || { echo "FAIL: preview gave $lines lines, expected a header and 2 rows:" >&2; echo "$preview" >&2; exit 1; }
man -l "$work/root/usr/share/man/man1/velmora.1" 2>/dev/null | grep -q 'EXIT STATUS' || { echo "FAIL: the man page does not render" >&2; exit 1; }
echo "ok: $(echo "$version" | head -1) from the unpacked .deb; preview:"
printf '%s\n' "$preview"
