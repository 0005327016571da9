#!/usr/bin/env bash
# The first import of a new user, driven through the accessibility bus alone
# (tests/ui/a11y/drive_wizard.py) against a real window under Xvfb and the
# test MariaDB; then the table must hold the file's rows. Skips (exit 77)
# without Xvfb, a session bus or pyatspi (scripts/install-deps.sh installs
# them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
velmora="${VELMORA_BINARY:-$root/build/velmora}"
: "${VELMORA_TEST_MYSQL_HOST:?run through scripts/test.sh}"
for tool in Xvfb xdotool dbus-launch /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: no pyatspi"; exit 77; }

work=$(mktemp -d /tmp/velmora-a11y.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb says which number it took.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
# The display takes clients once a client can ask it something (on a busy
# machine that comes a moment after it names itself).
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "the virtual display $DISPLAY takes no client:"; cat "$work/xvfb.log"; exit 1
fi
eval "$(dbus-launch --sh-syntax)"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config" XDG_DOCUMENTS_DIR="$work/documents"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"

db=velmora_a11y
sql() {
  mysql --no-defaults -h "$VELMORA_TEST_MYSQL_HOST" -P "$VELMORA_TEST_MYSQL_PORT" \
    -u "$VELMORA_TEST_MYSQL_USER" -p"$VELMORA_TEST_MYSQL_PASSWORD" -N -B -e "$1"
}
sql "drop database if exists $db; create database $db character set utf8mb4;
     create table $db.person (subject varchar(255), a varchar(255), ex_name varchar(50),
                              ex_age int)"
cp "$root/tests/data/ui/people.ttl" "$work/people.ttl"

${VELMORA_A11Y_WRAP:-} "$velmora" >"$work/velmora.log" 2>&1 &
pids+=($!)
if ! /usr/bin/python3 "$here/drive_wizard.py" "$VELMORA_TEST_MYSQL_HOST" \
    "$VELMORA_TEST_MYSQL_PORT" "$VELMORA_TEST_MYSQL_USER" "$VELMORA_TEST_MYSQL_PASSWORD" "$db" \
    "$work/people.ttl" person; then
  echo "--- velmora's output"; cat "$work/velmora.log"
  exit 1
fi
rows=$(sql "select concat_ws('|', subject, ex_name, ifnull(ex_age, 'NULL')) from $db.person order by 1")
expected="http://example.org/alice|Alice|30
http://example.org/bob|Bob|NULL"
sql "drop database $db"
if [ "$rows" != "$expected" ]; then
  echo "the table holds:"; echo "$rows"; echo "expected:"; echo "$expected"
  exit 1
fi
echo "1 passed, 0 failed"
