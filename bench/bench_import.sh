#!/usr/bin/env bash
# Importing into MySQL against LOAD DATA LOCAL INFILE of the same rows, in one run
# on a private MariaDB. Prints seconds, rows per second, ratios and peak memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMORA_BUILD_DIR:-$root/build}"
velmora="$build/velmora"
data="$root/bench/data"
mkdir -p "$data"
n=${BENCH_TRIPLES:-1000000}
nt="$data/triples-$n.nt"
[ -f "$nt" ] || python3 "$root/bench/gen_rdf.py" ntriples "$n" "$nt"
rel="$data/relational-10k.ttl"
[ -f "$rel" ] || python3 "$root/bench/gen_rdf.py" relational 10000 10 "$rel"
books="$data/books-100000.nt"
[ -f "$books" ] || python3 "$root/bench/gen_rdf.py" books 100000 "$books"

work=$(mktemp -d /tmp/velmora-bench.XXXXXX)
trap '"$root/scripts/test-services.sh" stop "$work/services"; rm -rf "$work"' EXIT
VELMORA_TEST_CLUSTER="${BENCH_CLUSTER:-}" "$root/scripts/test-services.sh" start "$work/services" >/dev/null
set -a; . "$work/services/env"; set +a
export XDG_CONFIG_HOME="$work/config" XDG_DOCUMENTS_DIR="$work/docs"
sql() { mariadb --no-defaults -h "$VELMORA_TEST_MYSQL_HOST" -P "$VELMORA_TEST_MYSQL_PORT" \
          -u root -p"$VELMORA_TEST_MYSQL_PASSWORD" --local-infile=1 "$@"; }
logon=(mysql_server="$VELMORA_TEST_MYSQL_HOST" mysql_port="$VELMORA_TEST_MYSQL_PORT"
       mysql_username=root mysql_password="$VELMORA_TEST_MYSQL_PASSWORD" mysql_database=bench mysql_unicode=true)
sql -e "create database bench character set utf8mb4"
# Users' servers run MariaDB's durable default (the log flushed at every
# commit); the test servers flush once a second. Every figure is taken
# durable; the folder's also the other way, where a commit per file shows.
durable() { sql -e "set global innodb_flush_log_at_trx_commit = $1"; }
durable 1
now() { date +%s.%N; }
. "$root/bench/lib.sh"

# S-P-O, Append, batches.
spo_table="(subject varchar(255), predicate varchar(255), object text) engine=InnoDB default charset=utf8mb4"
sql -e "create table bench.spo $spo_table; create table bench.spo_ref $spo_table"
cat > "$work/spo.rif" <<RIF
[Load]
ConvertType=RdfToTable
SourceType=Rdf
DestType=Table
SourceFile=$nt
RdfDataMode=S-P-O
DestSchema=bench
DestTable=spo
LoadType=0
ErrorsToAllow=0
RIF
"$velmora" preview="$nt" rows=0 | tail -n +2 > "$work/spo.csv"
s=$(now)
sql -e "load data local infile '$work/spo.csv' into table bench.spo_ref character set utf8mb4 fields terminated by ',' enclosed by '\"' escaped by '' lines terminated by '\n'"
ref=$(echo "$(now) - $s" | bc -l)
s=$(now)
/usr/bin/time -f '%M' -o "$work/rss" "$velmora" session="$work/spo.rif" logfile="$work/spo.log" "${logon[@]}"
ours=$(echo "$(now) - $s" | bc -l)
rows=$(sql -N -e "select count(*) from bench.spo")
printf 'S-P-O append %d triples: velmora %.2fs (%d rows/s), LOAD DATA %.2fs, ratio %.2f (target <= 1.30), peak memory %d MB (target < 200)\n' \
  "$rows" "$ours" "$(echo "$rows / $ours" | bc)" "$ref" "$(echo "$ours / $ref" | bc -l)" "$(( $(cat "$work/rss") / 1024 ))"

# The same import with several writers (batches on connections of their own),
# each into an empty table, against the same LOAD DATA; then on the Galera
# cluster when the test services started one (BENCH_CLUSTER=1).
writers_runs() {  # writers_runs LABEL LOAD_DATA_SECONDS SQL_FUNCTION LOGON...
  local label=$1 reference=$2 run_sql=$3 writers ours start
  shift 3
  for writers in 1 2 4; do
    "$run_sql" -e "truncate table bench.spo"
    start=$(now)
    "$velmora" session="$work/spo.rif" logfile="$work/spo-w$writers.log" writers="$writers" "$@"
    ours=$(echo "$(now) - $start" | bc -l)
    printf '%s S-P-O append, %d writers: %.2fs, LOAD DATA %.2fs, ratio %.2f (goal <= 1.00)\n' \
      "$label" "$writers" "$ours" "$reference" "$(echo "$ours / $reference" | bc -l)"
  done
}
writers_runs "One server:" "$ref" sql "${logon[@]}"
if [ -n "${VELMORA_TEST_CLUSTER_SERVERS:-}" ]; then
  csql() { mariadb --no-defaults -h 127.0.0.1 -P "$VELMORA_TEST_CLUSTER_PORT" -u root \
             -p"$VELMORA_TEST_CLUSTER_PASSWORD" --local-infile=1 "$@"; }
  csql -e "create database if not exists bench character set utf8mb4;
           drop table if exists bench.spo; create table bench.spo $spo_table;
           drop table if exists bench.spo_ref; create table bench.spo_ref $spo_table"
  s=$(now)
  csql -e "load data local infile '$work/spo.csv' into table bench.spo_ref character set utf8mb4 fields terminated by ',' enclosed by '\"' escaped by '' lines terminated by '\n'"
  cref=$(echo "$(now) - $s" | bc -l)
  writers_runs "Cluster:" "$cref" csql mysql_server="$VELMORA_TEST_CLUSTER_SERVERS" \
    mysql_port="$VELMORA_TEST_CLUSTER_PORT" mysql_username=root \
    mysql_password="$VELMORA_TEST_CLUSTER_PASSWORD" mysql_database=bench mysql_unicode=true
fi

# Replace over a table that holds the same number of rows: one transaction
# (the old rows deleted inside it, so a failed run keeps them), against what
# the same import cost as TRUNCATE + append (the old rows gone at once).
seconds() {  # seconds COMMAND...: wall time of one run
  local start; start=$(now)
  "$@" >/dev/null
  echo "$(now) - $start" | bc -l
}
truncate_and_append() {
  sql -e "truncate table bench.spo"
  "$velmora" session="$work/spo.rif" logfile="$work/spo-again.log" "${logon[@]}"
}
sed 's/^LoadType=0$/LoadType=1/' "$work/spo.rif" > "$work/spo-replace.rif"
replace=$(seconds "$velmora" session="$work/spo-replace.rif" logfile="$work/spo-replace.log" "${logon[@]}")
rows=$(sql -N -e "select count(*) from bench.spo")
truncate_append=$(seconds truncate_and_append)
printf 'Replace %d rows over %d: one transaction %.2fs, TRUNCATE + append %.2fs, ratio %.2f\n' \
  "$rows" "$rows" "$replace" "$truncate_append" "$(echo "$replace / $truncate_append" | bc -l)"

# Relational, 10k subjects x 10 predicates.
rel_cols="subject varchar(255), a varchar(100)"
for i in $(seq 0 9); do rel_cols="$rel_cols, p$i varchar(100)"; done
sql -e "create table bench.item ($rel_cols) engine=InnoDB default charset=utf8mb4; create table bench.item_ref ($rel_cols) engine=InnoDB default charset=utf8mb4"
"$velmora" preview="$rel" mode=Relational class=ex:Item rows=0 > "$work/rel.csv"
names=$(head -1 "$work/rel.csv" | tr -d '"' | tr ',' '|')
fields=$(echo "subject|a|p0|p1|p2|p3|p4|p5|p6|p7|p8|p9" | sed 's/[^|]*/&;;;/g')
cat > "$work/rel.rif" <<RIF
[Load]
ConvertType=RdfToTable
SourceType=Rdf
DestType=Table
SourceFile=$rel
RdfDataMode=Relational
RdfClassType=ex:Item
MapColumns=1
SelectedColumnNames=subject|a|ex_p0|ex_p1|ex_p2|ex_p3|ex_p4|ex_p5|ex_p6|ex_p7|ex_p8|ex_p9
DestSchema=bench
DestTable=item
DestFields=$fields
LoadType=0
ErrorsToAllow=0
RIF
awk -F'","' 'NR>1' "$work/rel.csv" > /dev/null
tail -n +2 "$work/rel.csv" > "$work/rel-rows.csv"
s=$(now)
sql -e "load data local infile '$work/rel-rows.csv' into table bench.item_ref character set utf8mb4 fields terminated by ',' enclosed by '\"' escaped by '' lines terminated by '\n'"
ref=$(echo "$(now) - $s" | bc -l)
s=$(now)
"$velmora" session="$work/rel.rif" logfile="$work/rel.log" "${logon[@]}"
ours=$(echo "$(now) - $s" | bc -l)
rows=$(sql -N -e "select count(*) from bench.item")
printf 'Relational 10k x 10: velmora %.2fs (%d rows), LOAD DATA %.2fs, ratio %.2f (target <= 1.50)   [columns: %s]\n' \
  "$ours" "$rows" "$ref" "$(echo "$ours / $ref" | bc -l)" "$names"

# Relational, 100 000 books x 10 statements (a file past the whole-load size):
# against serdi reading the file plus LOAD DATA of the same 100 000 pivoted rows.
book_cols="subject varchar(255), type varchar(100), title varchar(100), author varchar(100), year int,
  isbn varchar(20), pages int, publisher varchar(100), language varchar(5), price decimal(6,2), summary varchar(200)"
sql -e "create table bench.book ($book_cols) engine=InnoDB default charset=utf8mb4; create table bench.book_ref ($book_cols) engine=InnoDB default charset=utf8mb4"
"$velmora" preview="$books" mode=Relational class=http://example.org/Book rows=0 | tail -n +2 > "$work/books.csv"
cat > "$work/books.rif" <<RIF
[Load]
ConvertType=RdfToTable
SourceType=Rdf
DestType=Table
SourceFile=$books
RdfDataMode=Relational
RdfClassType=http://example.org/Book
MapColumns=1
SelectedColumnNames=subject|type|title|author|year|isbn|pages|publisher|language|price|summary_en
DestSchema=bench
DestTable=book
LoadType=0
ErrorsToAllow=0
RIF
parse=$(best 3 sh -c "serdi -i ntriples -o ntriples '$books' > /dev/null")
s=$(now)
sql -e "load data local infile '$work/books.csv' into table bench.book_ref character set utf8mb4 fields terminated by ',' enclosed by '\"' escaped by '' lines terminated by '\n'"
load=$(echo "$(now) - $s" | bc -l)
ref=$(echo "$parse + $load" | bc -l)
s=$(now)
/usr/bin/time -f '%M' -o "$work/rss" "$velmora" session="$work/books.rif" logfile="$work/books.log" "${logon[@]}"
ours=$(echo "$(now) - $s" | bc -l)
rows=$(sql -N -e "select count(*) from bench.book")
printf 'Relational books %d rows of 11 columns: velmora %.2fs, serdi %.2fs + LOAD DATA %.2fs = %.2fs, ratio %.2f (target <= 1.50), peak memory %d MB\n' \
  "$rows" "$ours" "$parse" "$load" "$ref" "$(echo "$ours / $ref" | bc -l)" "$(( $(cat "$work/rss") / 1024 ))"

# A folder of 1 000 N-Triples files of 100 statements against the same 100 000
# statements in one file (S-P-O, Append, one table), best of 3 each; then a
# folder ten times as many files, for peak memory (per-file state must not
# pile up). What a file costs beyond its rows: the item's setup, reading and
# reporting; its rows share batches and commits with the files around it.
folder_run() {  # folder_run DIR FILES TRIPLES: prints "<best seconds> <peak MB of the last run>"
  local dir=$1
  [ -f "$dir/one.nt" ] || python3 "$root/bench/gen_rdf.py" folder "$2" "$3" "$dir"
  sql -e "drop table if exists bench.folder; create table bench.folder $spo_table"
  printf '[Load]\nConvertType=RdfSetToTable\nSourceType=RdfSet\nDestType=Table\nDataFolder=%s\nFilter=*.nt\nRdfDataMode=S-P-O\nDestSchema=bench\nDestTable=folder\nLoadType=0\nErrorsToAllow=0\n' \
    "$dir/in" > "$work/folder.rin"
  printf '[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\nSourceFile=%s\nRdfDataMode=S-P-O\nDestSchema=bench\nDestTable=folder\nLoadType=0\nErrorsToAllow=0\n' \
    "$dir/one.nt" > "$work/one.rif"
}
folder_dir="$data/folder-1000x100"
folder_run "$folder_dir" 1000 100000
for flush in 2 1; do
  durable "$flush"
  words=$([ "$flush" = 1 ] && echo "durable server" || echo "log flushed once a second")
  sql -e "truncate table bench.folder"
  many=$(best 3 /usr/bin/time -f '%M' -o "$work/rss-many" "$velmora" session="$work/folder.rin" logfile="$work/folder.log" "${logon[@]}")
  one=$(best 3 "$velmora" session="$work/one.rif" logfile="$work/one.log" "${logon[@]}")
  rows=$(sql -N -e "select count(*) from bench.folder")
  printf 'Folder of 1000 files x 100 statements (%s): %.2fs, the same in one file %.2fs, ratio %.2f (target <= 1.50); %d rows after 3 + 3 runs, peak memory %d MB\n' \
    "$words" "$many" "$one" "$(echo "$many / $one" | bc -l)" "$rows" "$(( $(cat "$work/rss-many") / 1024 ))"
done
# What the server itself needs for the rows of the folder as one transaction
# per file (the unit a folder run commits and reports), against the same rows
# in transactions of 1 000: MariaDB's own client, the rows read back from the
# table, so the per-file floor shows beside our ratio.
sql -N -e "select concat('(', quote(subject), ',', quote(predicate), ',', quote(object), ')')
           from bench.folder limit 100000" > "$work/folder-rows.txt"
per_tx_sql() {  # per_tx_sql ROWS: the rows as INSERT + COMMIT of ROWS rows each
  awk -v n="$1" 'BEGIN { print "set autocommit=0;" }
    { row[c++] = $0; if (c == n) { out(); c = 0 } }
    END { if (c) out() }
    function out(   i, s) { s = row[0]; for (i = 1; i < c; ++i) s = s "," row[i]
                            print "insert into bench.folder_ref values " s ";"; print "commit;" }' "$work/folder-rows.txt"
}
per_tx_sql 100 > "$work/folder-100.sql"
per_tx_sql 1000 > "$work/folder-1000.sql"
sql -e "drop table if exists bench.folder_ref; create table bench.folder_ref $spo_table"
ref_many=$(best 3 sh -c "mariadb --no-defaults -h '$VELMORA_TEST_MYSQL_HOST' -P '$VELMORA_TEST_MYSQL_PORT' -u root -p'$VELMORA_TEST_MYSQL_PASSWORD' < '$work/folder-100.sql'")
ref_one=$(best 3 sh -c "mariadb --no-defaults -h '$VELMORA_TEST_MYSQL_HOST' -P '$VELMORA_TEST_MYSQL_PORT' -u root -p'$VELMORA_TEST_MYSQL_PASSWORD' < '$work/folder-1000.sql'")
printf 'The server alone, the same rows: 1000 transactions of 100 rows %.2fs, 100 of 1000 rows %.2fs, ratio %.2f\n' \
  "$ref_many" "$ref_one" "$(echo "$ref_many / $ref_one" | bc -l)"
big_dir="$data/folder-10000x10"
folder_run "$big_dir" 10000 100000
s=$(now)
/usr/bin/time -f '%M' -o "$work/rss-big" "$velmora" session="$work/folder.rin" logfile="$work/folder.log" "${logon[@]}"
ours=$(echo "$(now) - $s" | bc -l)
printf 'Folder of 10000 files x 10 statements: %.2fs, peak memory %d MB (against %d MB for 1000 files)\n' \
  "$ours" "$(( $(cat "$work/rss-big") / 1024 ))" "$(( $(cat "$work/rss-many") / 1024 ))"
