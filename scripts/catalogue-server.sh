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
# MariaDB and its configuration are never read or touched. Needs only the
# server core and the clients (mariadbd, mariadb-install-db, mariadb-admin,
# mariadb). Runs as root (CI) or as any user. start on a DIR whose server
# runs replaces that server.
#
# DIR is this script's alone: start writes the marker file
# DIR/.quovra-catalogue-server into a new or empty DIR, and neither start nor
# stop removes anything from a DIR that holds files but no marker (exit 2).
# Every wait is bounded: client calls give up connecting after 5 s, a
# shutdown after 30 s, an SQL load after 300 s, the server's start after 60 s.
set -euo pipefail

# Debian puts mariadbd in /usr/sbin, which a user's PATH often lacks.
PATH="$PATH:/usr/sbin:/sbin"
export PATH

readonly marker=.quovra-catalogue-server

usage() {
  echo "usage: $0 start DIR SQLFILE [PORT] | stop DIR" >&2
  exit 2
}

die() {  # a bad request: nothing was touched
  echo "catalogue-server: $1" >&2
  exit 2
}

# Whether pid runs DIR's server. A pid file can outlive its server (a crash,
# a reboot) and its number be reused by any process, so the pid counts only
# when it is a MariaDB server started on DIR's data folder.
is_dir_server() {
  local pid="$1" dir="$2" exe args
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 1
  exe=${exe% (deleted)}  # the binary was replaced by an upgrade while it ran
  case "${exe##*/}" in
    mariadbd | mysqld) ;;
    *) return 1 ;;
  esac
  args=$(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null) || return 1
  grep -qxF -e "--datadir=$dir/data" <<<"$args"
}

server_pid() {  # the pid of DIR's running server, or nothing; drops a stale pid file
  local dir="$1" pidfile="$1/mysqld.pid" pid=""
  if [ -s "$pidfile" ]; then
    pid=$(head -c 32 "$pidfile" | tr -d '[:space:]')
    if [[ "$pid" =~ ^[0-9]+$ ]] && is_dir_server "$pid" "$dir"; then
      echo "$pid"
      return 0
    fi
    rm -f "$pidfile"
  fi
  # No pid file that names it, yet the server may run (its pid file was
  # overwritten or removed): look for it among the processes.
  local entry comm
  for entry in /proc/[0-9]*; do
    pid=${entry#/proc/}
    comm=""
    read -r comm 2>/dev/null <"$entry/comm" || true  # a builtin: cheap for every process
    case "$comm" in
      mariadbd | mysqld) ;;
      *) continue ;;
    esac
    if is_dir_server "$pid" "$dir"; then
      echo "$pid"
      return 0
    fi
  done
}

# Whether DIR may be emptied: it carries the marker, or holds nothing at all.
# Refuses (exit 2) for a DIR with files but no marker.
check_ours() {
  local dir="$1"
  [ -e "$dir/$marker" ] && return 0
  [ -z "$(ls -A "$dir")" ] && return 0
  die "$dir holds files but no $marker, so it is not a folder this script made; nothing in it was touched"
}

admin() {  # runs an SQL load as the OS user's MariaDB account over DIR's socket
  local dir="$1"
  shift
  timeout 300 mariadb --no-defaults --connect-timeout=5 --socket="$dir/mysqld.sock" \
    --user="$(id -un)" "$@"
}

stop_server() {
  local dir="$1" pid
  pid=$(server_pid "$dir")
  if [ -n "$pid" ]; then
    timeout 60 mariadb-admin --no-defaults --connect-timeout=5 --shutdown-timeout=30 \
      --socket="$dir/mysqld.sock" --user="$(id -un)" shutdown >/dev/null 2>&1 \
      || kill -TERM "$pid" 2>/dev/null || true
    local deadline=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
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

fail() {  # reports, shows the server's log and leaves no half-made server behind
  echo "catalogue-server: $1" >&2
  if [ -s "$dir/error.log" ]; then
    echo "--- $dir/error.log ---" >&2
    tail -n 50 "$dir/error.log" >&2
  fi
  stop_server "$dir" >/dev/null 2>&1 || true
  exit 1
}

# Starts mariadbd on the port and waits until it answers: 0 ready, 1 it ended
# (log in error.log), 2 it did not answer within 60 s.
launch_server() {
  local port="$1"
  # Detached and with no inherited descriptors, so a caller waiting on this
  # script's output (CTest) is not held by the server.
  setsid mariadbd --no-defaults "${runas[@]}" "${server_opts[@]}" \
    --bind-address=127.0.0.1 --port="$port" </dev/null >>"$dir/error.log" 2>&1 &
  launched=$!
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if mariadb-admin --no-defaults --connect-timeout=5 --socket="$dir/mysqld.sock" --user="$(id -un)" \
      ping >/dev/null 2>&1; then
      return 0
    fi
    kill -0 "$launched" 2>/dev/null || return 1
    sleep 0.1
  done
  return 2
}

start_server() {
  local sqlfile="$1" port="${2:-}"
  [ -r "$sqlfile" ] || die "cannot read $sqlfile"
  sqlfile=$(cd "$(dirname "$sqlfile")" && pwd)/$(basename "$sqlfile")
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

  [ ! -e "$dir" ] || [ -d "$dir" ] || die "$dir is not a folder"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd -P)
  local socket="$dir/mysqld.sock"
  # sun_path holds 108 bytes; the server's lock file adds ".lock".
  [ ${#socket} -le 100 ] || die "path too long for a Unix socket: $socket"
  check_ours "$dir"
  [ -e "$dir/$marker" ] || echo "made by quovra's scripts/catalogue-server.sh, which may empty this folder" \
    >"$dir/$marker"

  stop_server "$dir"
  mkdir -p "$dir/tmp"
  : >"$dir/error.log"

  runas=()
  [ "$(id -u)" -ne 0 ] || runas=(--user="$(id -un)")
  server_opts=(
    --datadir="$dir/data" --aria-log-dir-path="$dir/data" --tmpdir="$dir/tmp"
    --socket="$socket" --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log"
    --character-set-server=gbk --collation-server=gbk_chinese_ci --lower-case-table-names=1
    --innodb-buffer-pool-size=32M --innodb-log-file-size=8M --innodb-use-native-aio=0
    --skip-log-bin --local-infile=0 --skip-name-resolve
  )

  timeout 300 mariadb-install-db --no-defaults "${runas[@]}" --auth-root-authentication-method=socket \
    --auth-root-socket-user="$(id -un)" \
    --skip-test-db "${server_opts[@]}" >>"$dir/error.log" 2>&1 || fail "mariadb-install-db failed"

  # A port chosen here can be taken by someone else before the server binds
  # it; then a new one is tried. A port that was asked for is tried once.
  local attempts=1 status log_size
  [ -n "$port" ] || attempts=5
  for ((attempt = 1; ; attempt++)); do
    local try_port=${port:-$(free_port)}
    log_size=$(stat -c %s "$dir/error.log")
    status=0
    launch_server "$try_port" || status=$?
    if [ "$status" -eq 0 ]; then
      port=$try_port
      break
    fi
    if [ "$status" -eq 2 ]; then
      kill -KILL "$launched" 2>/dev/null || true
      fail "the server did not answer within 60 s"
    fi
    if [ "$attempt" -ge "$attempts" ] \
      || ! tail -c +$((log_size + 1)) "$dir/error.log" | grep -q 'Bind on TCP/IP port'; then
      fail "the server did not start"
    fi
    echo "catalogue-server: port $try_port was taken, trying another" >&2
  done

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
    start_server "$3" "${4:-}"
    ;;
  stop)
    [ $# -eq 2 ] || usage
    [ -d "$dir" ] || exit 0
    dir=$(cd "$dir" && pwd -P)
    check_ours "$dir"
    [ -e "$dir/$marker" ] || exit 0  # an empty folder: no server to stop
    stop_server "$dir"
    ;;
  *) usage ;;
esac
