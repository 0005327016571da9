#!/usr/bin/env bash
# The main job: installs what is missing, builds, starts a private MariaDB,
# imports the bundled example (a Turtle file, Relational view of one class)
# through a saved session run by the command line, and prints the table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
velmora="${VELMORA_BUILD_DIR:-$root/build}/velmora"

work=$(mktemp -d /tmp/velmora-demo.XXXXXX)
services="$work/services"
trap '"$root/scripts/test-services.sh" stop "$services"; rm -rf "$work"' EXIT
"$root/scripts/test-services.sh" start "$services" >/dev/null
set -a
. "$services/env"
set +a
export XDG_CONFIG_HOME="$work/config" XDG_DOCUMENTS_DIR="$work/documents"
logon=(mysql_server="$VELMORA_TEST_MYSQL_HOST" mysql_port="$VELMORA_TEST_MYSQL_PORT"
       mysql_username="$VELMORA_TEST_MYSQL_USER" mysql_password="$VELMORA_TEST_MYSQL_PASSWORD"
       mysql_unicode=true)

echo "== 1. the destination table (velmora dest_sql=examples/library.sql)"
"$velmora" dest_sql="$root/examples/library.sql" logfile="$work/setup.log" "${logon[@]}"

echo "== 2. what will be imported (velmora preview=... mode=Relational class=ex:Book)"
"$velmora" preview="$root/examples/books.ttl" mode=Relational class=ex:Book

echo "== 3. the saved session, run headless (velmora session=books.rif logfile=books.log)"
sed "s|@EXAMPLES@|$root/examples|" "$root/examples/books.rif" > "$work/books.rif"
status=0
"$velmora" session="$work/books.rif" logfile="$work/books.log" "${logon[@]}" mysql_database=library || status=$?
sed 's/^/   /' "$work/books.log"

echo "== 4. the table"
mariadb --no-defaults --default-character-set=utf8mb4 -h "$VELMORA_TEST_MYSQL_HOST" -P "$VELMORA_TEST_MYSQL_PORT" \
  -u "$VELMORA_TEST_MYSQL_USER" -p"$VELMORA_TEST_MYSQL_PASSWORD" --table \
  -e "select * from library.book order by published" 2>/dev/null
echo "velmora exit status: $status"
exit "$status"
