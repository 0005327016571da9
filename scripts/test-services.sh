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
    : >"$dir/env"
    start_mariadb mariadb VELMORA_TEST_MYSQL
    start_mariadb mariadb-fault VELMORA_TEST_FAULT_MYSQL
    start_http
    start_sshd
    ;;
  stop)
    stop_sshd
    stop_http
    stop_mariadb mariadb-fault
    stop_mariadb mariadb
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
