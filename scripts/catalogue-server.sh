#!/usr/bin/env bash
# A private catalogue server: a MariaDB of its own under DIR, listening on
# 127.0.0.1 only, with the database zuk_k loaded from an SQL file and a
# read-only account for the desk.
#
#   catalogue-server.sh start DIR SQLFILE [PORT]   (a free port when none is given)
#   catalogue-server.sh stop DIR
#
# start writes DIR/env (mode 0600), one KEY=value a line:
#   HOST, PORT, USER, PASSWORD  the desk's account (SELECT on the three tables only)
#   SOCKET                      Unix socket of the server, for an admin connection
#   ADMIN_USER                  the MariaDB account of the OS user that ran start,
#                               which logs in over SOCKET without a password
#
# The account is $QUOVRA_DB_USER (default zuk_root_rqn) with the password
# $QUOVRA_DB_PASSWORD, or a random one when that is empty or not set. Values
# in DIR/env are written as they are, not shell-quoted; tests read the file
# with tests/catalogue/catalogue_env.h.
#
# Every server and client call passes --no-defaults, so the system's own
# MariaDB and its configuration are never read or touched. Runs as root (CI)
# or as any user. start on a DIR whose server runs replaces that server.
set -euo pipefail

usage() {
  echo "usage: $0 start DIR SQLFILE [PORT] | stop DIR" >&2
  exit 2
}

server_pid() {  # the pid of DIR's running server, or nothing
  local pidfile="$1/mysqld.pid"
  [ -s "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  if [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null; then echo "$pid"; fi
}

admin() {  # runs the client as the OS user's MariaDB account over DIR's socket
  local dir="$1"
  shift
  mariadb --no-defaults --socket="$dir/mysqld.sock" --user="$(id -un)" "$@"
}

stop_server() {
  local dir="$1" pid
  pid=$(server_pid "$dir")
  if [ -n "$pid" ]; then
    mariadb-admin --no-defaults --socket="$dir/mysqld.sock" --user="$(id -un)" \
      shutdown >/dev/null 2>&1 || kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null || true
      sleep 0.5
    fi
  fi
  rm -rf "$dir/data" "$dir/tmp" "$dir/env" "$dir/mysqld.pid" "$dir/mysqld.sock" "$dir/mysqld.sock.lock"
}

sql_string() {  # a shell value as the body of a quoted SQL literal
  local s="$1"
  s=${s//\\/\\\\}
  s=${s//\'/\\\'}
  printf '%s' "$s"
}

free_port() {
  python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

die() {  # a bad request: nothing was touched
  echo "catalogue-server: $1" >&2
  exit 2
}

fail() {  # reports, shows the server's log and leaves no half-made server behind
  echo "catalogue-server: $1" >&2
  if [ -s "$dir/error.log" ]; then
    echo "--- $dir/error.log ---" >&2
    tail -n 50 "$dir/error.log" >&2
  fi
  stop_server "$dir" >/dev/null 2>&1 || true
  exit 1
}

start_server() {
  local sqlfile="$1" port="${2:-}"
  [ -r "$sqlfile" ] || die "cannot read $sqlfile"
  sqlfile=$(cd "$(dirname "$sqlfile")" && pwd)/$(basename "$sqlfile")
  local socket="$dir/mysqld.sock"
  # sun_path holds 108 bytes; the server's lock file adds ".lock".
  [ ${#socket} -le 100 ] || die "path too long for a Unix socket: $socket"
  if [ -n "$port" ]; then
    [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || die "bad port: $port"
  fi
  local account="${QUOVRA_DB_USER:-zuk_root_rqn}"
  local password
  if [ -n "${QUOVRA_DB_PASSWORD:-}" ]; then
    password="$QUOVRA_DB_PASSWORD"
  else
    password=$(head -c 48 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9')
    password=${password:0:24}
  fi
  [ -n "$account" ] || die "empty account name"
  case "$account$password" in
    *$'\n'* | *$'\r'*) die "account name and password must be one line each" ;;
  esac

  stop_server "$dir"
  mkdir -p "$dir/tmp"
  : >"$dir/error.log"
  [ -n "$port" ] || port=$(free_port)

  local runas=()
  [ "$(id -u)" -ne 0 ] || runas=(--user="$(id -un)")
  local server_opts=(
    --datadir="$dir/data" --aria-log-dir-path="$dir/data" --tmpdir="$dir/tmp"
    --socket="$socket" --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log"
    --character-set-server=gbk --collation-server=gbk_chinese_ci --lower-case-table-names=1
    --innodb-buffer-pool-size=32M --innodb-log-file-size=8M --innodb-use-native-aio=0
    --skip-log-bin --local-infile=0 --skip-name-resolve
  )

  mariadb-install-db --no-defaults "${runas[@]}" --auth-root-authentication-method=socket \
    --auth-root-socket-user="$(id -un)" \
    --skip-test-db "${server_opts[@]}" >>"$dir/error.log" 2>&1 || fail "mariadb-install-db failed"

  # Detached and with no inherited descriptors, so a caller waiting on this
  # script's output (CTest) is not held by the server.
  setsid mariadbd --no-defaults "${runas[@]}" "${server_opts[@]}" \
    --bind-address=127.0.0.1 --port="$port" </dev/null >>"$dir/error.log" 2>&1 &
  local launched=$!

  local ready=0
  for _ in $(seq 1 600); do
    if mariadb-admin --no-defaults --socket="$socket" --user="$(id -un)" ping >/dev/null 2>&1; then
      ready=1
      break
    fi
    kill -0 "$launched" 2>/dev/null || break
    sleep 0.1
  done
  [ "$ready" -eq 1 ] || { kill -KILL "$launched" 2>/dev/null || true; fail "the server did not start"; }

  admin "$dir" <<'SQL' || fail "creating the catalogue tables failed"
CREATE DATABASE zuk_k CHARACTER SET gbk COLLATE gbk_chinese_ci;
USE zuk_k;
-- Prices are whole yuan (INT), so the desk shows "560", not "560.00"; the
-- display orders are numeric.
CREATE TABLE zuk_platform_b (
  id INT AUTO_INCREMENT PRIMARY KEY,
  Platform VARCHAR(100),
  Brief VARCHAR(1000),
  sort INT,
  Platform_ID INT
) CHARACTER SET gbk;
CREATE TABLE zuk_brand_b (
  id INT AUTO_INCREMENT PRIMARY KEY,
  brand VARCHAR(100),
  sort VARCHAR(10),
  paixu INT
) CHARACTER SET gbk;
CREATE TABLE zuk_access_b (
  id INT AUTO_INCREMENT PRIMARY KEY,
  sort VARCHAR(10),
  brand VARCHAR(100),
  Platform_ID INT,
  jg INT,
  model VARCHAR(200),
  repair VARCHAR(100),
  tp VARCHAR(200),
  zbjx VARCHAR(10),
  xkjk VARCHAR(10),
  cpujx VARCHAR(10)
) CHARACTER SET gbk;
SQL

  # The file is UTF-8; the server converts its literals into the GBK columns.
  admin "$dir" --default-character-set=utf8mb4 zuk_k <"$sqlfile" \
    || fail "loading $sqlfile failed"

  local a p
  a=$(sql_string "$account")
  p=$(sql_string "$password")
  admin "$dir" <<SQL || fail "creating the account failed"
CREATE USER '$a'@'127.0.0.1' IDENTIFIED BY '$p';
CREATE USER '$a'@'localhost' IDENTIFIED BY '$p';
GRANT SELECT ON zuk_k.zuk_platform_b TO '$a'@'127.0.0.1', '$a'@'localhost';
GRANT SELECT ON zuk_k.zuk_brand_b TO '$a'@'127.0.0.1', '$a'@'localhost';
GRANT SELECT ON zuk_k.zuk_access_b TO '$a'@'127.0.0.1', '$a'@'localhost';
SQL

  (
    umask 077
    printf 'HOST=127.0.0.1\nPORT=%s\nUSER=%s\nPASSWORD=%s\nSOCKET=%s\nADMIN_USER=%s\n' \
      "$port" "$account" "$password" "$socket" "$(id -un)" >"$dir/env.new"
  )
  mv "$dir/env.new" "$dir/env"
  echo "catalogue server on 127.0.0.1:$port (pid $(server_pid "$dir"), env in $dir/env)"
}

[ $# -ge 2 ] || usage
command="$1"
dir="$2"
case "$command" in
  start)
    [ $# -ge 3 ] && [ $# -le 4 ] || usage
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    start_server "$3" "${4:-}"
    ;;
  stop)
    [ $# -eq 2 ] || usage
    [ -d "$dir" ] || exit 0
    dir=$(cd "$dir" && pwd)
    stop_server "$dir"
    ;;
  *) usage ;;
esac
