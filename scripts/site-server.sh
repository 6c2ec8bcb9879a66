#!/usr/bin/env bash
# The shop's web site: scripts/http-server.py on 127.0.0.1, detached.
#   site-server.sh start STATE_DIR SITE_ROOT [PORT]   (a free port when none is given)
#   site-server.sh stop STATE_DIR
# start writes STATE_DIR/env (HOST=, PORT=, ROOT=) once the server listens.
# stop signals the pid in STATE_DIR/site.pid only when that process is this
# server started for STATE_DIR, so a stale pid file never kills a stranger.
set -euo pipefail
cmd=${1:?start|stop}
state=${2:?state directory}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$state"
state=$(cd "$state" && pwd -P)
pidfile="$state/site.pid"
envfile="$state/env"

ours() {  # pid runs http-server.py with our env file
  local pid=$1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -e "$envfile"
}

stop() {
  if [ -f "$pidfile" ]; then
    local pid
    pid=$(head -c 32 "$pidfile" | tr -d '[:space:]')
    if ours "$pid"; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
  fi
  rm -f "$envfile"
}

case "$cmd" in
  start)
    root=${3:?site root}
    port=${4:-0}
    [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -le 65535 ] || { echo "bad port: $port" >&2; exit 2; }
    stop
    setsid python3 "$here/http-server.py" "$root" "$port" "$envfile" \
      >"$state/site.log" 2>&1 </dev/null &
    echo $! >"$pidfile"
    for _ in $(seq 100); do
      [ -s "$envfile" ] && exit 0
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
      sleep 0.1
    done
    echo "site server did not start; see $state/site.log" >&2
    tail -n 20 "$state/site.log" >&2 || true
    stop
    exit 1
    ;;
  stop) stop ;;
  *) echo "usage: $0 start STATE_DIR SITE_ROOT [PORT] | stop STATE_DIR" >&2; exit 2 ;;
esac
