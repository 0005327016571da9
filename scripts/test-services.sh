#!/usr/bin/env bash
# Starts and stops the real servers the integration tests and the demo use, all
# on 127.0.0.1 with private data in a temporary folder:
#   - MariaDB on a free port, a generated root password;
#   - a second MariaDB that fault tests may kill with SIGKILL and start again
#     (its own port and data; VELMORA_TEST_FAULT_MYSQL_* in DIR/env, START
#     names a script that starts it again on the same data and waits for it);
#   - an HTTP server for download tests, serving tests/data (see
#     scripts/http_test_server.py for its routes);
#   - as root only: an sshd on a free port with its own config and host key, and a
#     test user "velmora-ssh" with a generated password, for tunnel tests.
#
#   scripts/test-services.sh start DIR   starts them; writes DIR/env (shell
#                                        assignments: VELMORA_TEST_MYSQL_HOST,
#                                        _PORT, _USER, _PASSWORD, _SOCKET,
#                                        VELMORA_TEST_HTTP_URL, VELMORA_TEST_SSH_*)
#   scripts/test-services.sh stop DIR    stops them and removes DIR
set -euo pipefail

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

find_bin() {
  for b in "$@"; do
    if command -v "$b" >/dev/null 2>&1; then command -v "$b"; return; fi
    for p in /usr/sbin /usr/bin; do [ -x "$p/$b" ] && { echo "$p/$b"; return; }; done
  done
  echo "test-services: none of $* found (run scripts/install-deps.sh)" >&2
  exit 1
}

# start_mariadb NAME PREFIX: an instance in $dir/NAME whose address goes to
# DIR/env under PREFIX (VELMORA_TEST_MYSQL or VELMORA_TEST_FAULT_MYSQL).
start_mariadb() {
  local name=$1 prefix=$2
  local mdir="$dir/$name"
  mkdir -p "$mdir/data" "$mdir/run"
  local port; port=$(free_port)
  local password; password=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
  local installdb; installdb=$(find_bin mariadb-install-db mysql_install_db)
  local server; server=$(find_bin mariadbd mysqld)
  local client; client=$(find_bin mariadb mysql)
  local user_opt=""
  [ "$(id -u)" -eq 0 ] && user_opt=--user=root
  "$installdb" --no-defaults --datadir="$mdir/data" $user_opt \
      --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve >"$mdir/install.log" 2>&1 \
    || { cat "$mdir/install.log" >&2; exit 1; }
  # The start script serves the first start and every restart after a kill.
  cat >"$mdir/start.sh" <<START
#!/usr/bin/env bash
"$server" --no-defaults --datadir="$mdir/data" $user_opt \\
    --bind-address=127.0.0.1 --port=$port --socket="$mdir/run/mysqld.sock" \\
    --pid-file="$mdir/run/mysqld.pid" --skip-name-resolve --log-error="$mdir/error.log" \\
    --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 \\
    --max-allowed-packet=64M --local-infile=1 \\
    >/dev/null 2>&1 &
echo \$! >"$mdir/run/server.pid"
for _ in \$(seq 1 300); do
  if "$client" --no-defaults -uroot --socket="$mdir/run/mysqld.sock" -e 'select 1' >/dev/null 2>&1 ||
     "$client" --no-defaults -uroot -p"\$(cat "$mdir/run/password" 2>/dev/null)" \\
       --socket="$mdir/run/mysqld.sock" -e 'select 1' >/dev/null 2>&1; then
    exit 0
  fi
  sleep 0.2
done
echo "test-services: MariaDB $name did not start" >&2
exit 1
START
  chmod 700 "$mdir/start.sh"
  "$mdir/start.sh" || { cat "$mdir/error.log" >&2; exit 1; }
  "$client" --no-defaults -uroot --socket="$mdir/run/mysqld.sock" <<SQL || { cat "$mdir/error.log" >&2; exit 1; }
ALTER USER 'root'@'localhost' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  (umask 077; echo "$password" >"$mdir/run/password")
  cat >>"$dir/env" <<ENV
${prefix}_HOST=127.0.0.1
${prefix}_PORT=$port
${prefix}_USER=root
${prefix}_PASSWORD=$password
${prefix}_SOCKET=$mdir/run/mysqld.sock
${prefix}_PIDFILE=$mdir/run/server.pid
${prefix}_START=$mdir/start.sh
ENV
  echo "test-services: MariaDB ($name) on 127.0.0.1:$port"
}

stop_mariadb() {
  local mdir="$dir/$1"
  [ -f "$mdir/run/server.pid" ] || return 0
  local pid; pid=$(cat "$mdir/run/server.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

# start_cluster: a 3-node Galera cluster on 127.0.0.1 (when galera-4 is
# installed), each node with its own folder and ports; its servers go to
# DIR/env as VELMORA_TEST_CLUSTER_SERVERS (host:port,...; also as _HOST with
# node 1's _PORT, _PIDFILE and _START), with per node
# VELMORA_TEST_CLUSTER_NODE<n>_PIDFILE and _START (a script that starts the
# node again after a kill and waits until it has rejoined).
start_cluster() {
  local provider=/usr/lib/galera/libgalera_smm.so
  [ -f "$provider" ] || { echo "test-services: no galera-4, no cluster (cluster tests skip)"; return 0; }
  local installdb; installdb=$(find_bin mariadb-install-db mysql_install_db)
  local server; server=$(find_bin mariadbd mysqld)
  local client; client=$(find_bin mariadb mysql)
  local cdir="$dir/cluster"
  local run_as="" owner=""
  if [ "$(id -u)" -eq 0 ]; then
    # The joiner's state transfer (rsync) drops to another user and must be
    # able to write the data folder: the nodes run as mysql.
    run_as=mysql; owner=mysql
    chmod 711 "$dir"
  fi
  mkdir -p "$cdir"; [ -n "$owner" ] && chown "$owner" "$cdir"
  local password; password=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
  local ports=() groups=() addresses=""
  for n in 1 2 3; do
    ports[$n]=$(free_port); groups[$n]=$(free_port)
    addresses="${addresses:+$addresses,}127.0.0.1:${groups[$n]}"
  done
  local servers=""
  for n in 1 2 3; do
    local ndir="$cdir/node$n"
    mkdir -p "$ndir/data" "$ndir/run"
    local ist; ist=$(free_port)
    local sst; sst=$(free_port)
    cat >"$ndir/my.cnf" <<CNF
[mysqld]
datadir=$ndir/data
socket=$ndir/run/mysqld.sock
pid-file=$ndir/run/mysqld.pid
port=${ports[$n]}
bind-address=127.0.0.1
log-error=$ndir/error.log
skip-name-resolve
${run_as:+user=$run_as}
wsrep_on=ON
wsrep_provider=$provider
wsrep_cluster_name=velmora_test
wsrep_cluster_address=gcomm://$addresses
wsrep_node_address=127.0.0.1:${groups[$n]}
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:${groups[$n]};ist.recv_addr=127.0.0.1:$ist;gcache.size=64M"
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:$sst
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
innodb_buffer_pool_size=64M
innodb_flush_log_at_trx_commit=2
performance_schema=OFF
max_allowed_packet=64M
CNF
    [ -n "$owner" ] && chown -R "$owner" "$ndir"
    "$installdb" --defaults-file="$ndir/my.cnf" ${run_as:+--user=$run_as} \
        --auth-root-authentication-method=normal --skip-test-db >"$ndir/install.log" 2>&1 \
      || { cat "$ndir/install.log" >&2; exit 1; }
    # Starts the node (first start or after a kill: recovering its position
    # first, so that it catches up by incremental transfer) and waits until it
    # is synced. NEW=1 bootstraps the cluster.
    cat >"$ndir/start.sh" <<START
#!/usr/bin/env bash
extra=""
if [ "\${NEW:-0}" = 1 ]; then
  extra=--wsrep-new-cluster
elif [ -f "$ndir/data/grastate.dat" ]; then
  "$server" --defaults-file="$ndir/my.cnf" --wsrep-recover >/dev/null 2>&1
  position=\$(grep -o 'WSREP: Recovered position: [^ ]*' "$ndir/error.log" | tail -1 | sed 's/.*: //')
  [ -n "\$position" ] && extra="--wsrep-start-position=\$position"
fi
"$server" --defaults-file="$ndir/my.cnf" \$extra >/dev/null 2>&1 &
echo \$! >"$ndir/run/server.pid"
for _ in \$(seq 1 600); do
  state=\$("$client" --no-defaults -uroot -p"\$(cat "$cdir/password" 2>/dev/null)" --socket="$ndir/run/mysqld.sock" \\
           -N -e "show status like 'wsrep_local_state_comment'" 2>/dev/null ||
         "$client" --no-defaults -uroot --socket="$ndir/run/mysqld.sock" \\
           -N -e "show status like 'wsrep_local_state_comment'" 2>/dev/null)
  case "\$state" in *Synced*) exit 0 ;; esac
  sleep 0.2
done
echo "test-services: cluster node $n did not start" >&2
exit 1
START
    chmod 700 "$ndir/start.sh"
    if [ "$n" = 1 ]; then
      NEW=1 "$ndir/start.sh" || { cat "$ndir/error.log" >&2; exit 1; }
      "$client" --no-defaults -uroot --socket="$ndir/run/mysqld.sock" <<SQL || { cat "$ndir/error.log" >&2; exit 1; }
ALTER USER 'root'@'localhost' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
SQL
      (umask 077; echo "$password" >"$cdir/password")
      [ -n "$owner" ] && chown "$owner" "$cdir/password"
    else
      "$ndir/start.sh" || { cat "$ndir/error.log" >&2; exit 1; }
    fi
    servers="${servers:+$servers,}127.0.0.1:${ports[$n]}"
    cat >>"$dir/env" <<ENV
VELMORA_TEST_CLUSTER_NODE${n}_PIDFILE=$ndir/run/server.pid
VELMORA_TEST_CLUSTER_NODE${n}_START=$ndir/start.sh
ENV
  done
  # The list is the cluster's "host"; node 1, the first the list tries, is
  # the one a test kills.
  cat >>"$dir/env" <<ENV
VELMORA_TEST_CLUSTER_SERVERS=$servers
VELMORA_TEST_CLUSTER_HOST=$servers
VELMORA_TEST_CLUSTER_PORT=${ports[1]}
VELMORA_TEST_CLUSTER_USER=root
VELMORA_TEST_CLUSTER_PASSWORD=$password
VELMORA_TEST_CLUSTER_PIDFILE=$cdir/node1/run/server.pid
VELMORA_TEST_CLUSTER_START=$cdir/node1/start.sh
ENV
  echo "test-services: Galera cluster on $servers"
}

stop_cluster() {
  for n in 3 2 1; do stop_mariadb "cluster/node$n"; done
}

start_http() {
  local root; root=$(cd "$(dirname "$0")/.." && pwd)
  python3 "$root/scripts/http_test_server.py" "$root/tests/data" "$dir/http.port" \
      >"$dir/http.log" 2>&1 &
  echo $! >"$dir/http.pid"
  for _ in $(seq 1 100); do
    [ -s "$dir/http.port" ] && break
    sleep 0.1
  done
  [ -s "$dir/http.port" ] || { echo "test-services: HTTP server did not start" >&2; cat "$dir/http.log" >&2; exit 1; }
  echo "VELMORA_TEST_HTTP_URL=http://127.0.0.1:$(cat "$dir/http.port")" >>"$dir/env"
  echo "test-services: HTTP on 127.0.0.1:$(cat "$dir/http.port")"
}

stop_http() {
  [ -f "$dir/http.pid" ] && kill "$(cat "$dir/http.pid")" 2>/dev/null || true
}

start_sshd() {
  [ "$(id -u)" -eq 0 ] || { echo "test-services: not root, no sshd (tunnel tests skip)"; return 0; }
  local sshd; sshd=$(find_bin sshd)
  local sdir="$dir/sshd"
  mkdir -p "$sdir" /run/sshd
  local port; port=$(free_port)
  # One test user per machine with one password, kept readable by root only,
  # so that several service sets started side by side never change it under
  # each other.
  local store=/var/lib/velmora-test-services
  mkdir -p "$store" && chmod 700 "$store"
  if ! id velmora-ssh >/dev/null 2>&1 || [ ! -s "$store/ssh-password" ]; then
    id velmora-ssh >/dev/null 2>&1 || useradd -M -d /nonexistent -s /bin/sh velmora-ssh
    python3 -c 'import secrets; print(secrets.token_hex(12))' >"$store/ssh-password"
    chmod 600 "$store/ssh-password"
    echo "velmora-ssh:$(cat "$store/ssh-password")" | chpasswd
  fi
  local password; password=$(cat "$store/ssh-password")
  ssh-keygen -q -t ed25519 -N '' -f "$sdir/host_ed25519" >/dev/null
  cat >"$sdir/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $sdir/host_ed25519
PidFile $sdir/sshd.pid
PasswordAuthentication yes
KbdInteractiveAuthentication no
UsePAM no
PermitRootLogin no
AllowUsers velmora-ssh
AuthorizedKeysFile none
StrictModes no
AllowTcpForwarding local
PermitOpen 127.0.0.1:*
X11Forwarding no
PermitTTY no
CONF
  "$sshd" -D -e -f "$sdir/sshd_config" >"$sdir/sshd.log" 2>&1 &
  echo $! >"$sdir/server.pid"
  for _ in $(seq 1 100); do
    (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break
    sleep 0.1
  done
  cat >>"$dir/env" <<ENV
VELMORA_TEST_SSH_HOST=127.0.0.1
VELMORA_TEST_SSH_PORT=$port
VELMORA_TEST_SSH_USER=velmora-ssh
VELMORA_TEST_SSH_PASSWORD=$password
VELMORA_TEST_SSH_HOSTKEY=$sdir/host_ed25519.pub
ENV
  echo "test-services: sshd on 127.0.0.1:$port"
}

stop_sshd() {
  [ -f "$dir/sshd/server.pid" ] && kill "$(cat "$dir/sshd/server.pid")" 2>/dev/null || true
}

case "$cmd" in
  start)
    mkdir -p "$dir"
    (umask 077; : >"$dir/env")
    start_mariadb mariadb VELMORA_TEST_MYSQL
    start_mariadb mariadb-fault VELMORA_TEST_FAULT_MYSQL
    start_http
    start_sshd
    # The cluster is for the test command (VELMORA_TEST_CLUSTER=1); the demo
    # and the benchmarks have no use for it.
    if [ "${VELMORA_TEST_CLUSTER:-0}" = 1 ]; then start_cluster; fi
    ;;
  stop)
    stop_cluster
    stop_sshd
    stop_http
    stop_mariadb mariadb-fault
    stop_mariadb mariadb
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
