#!/usr/bin/env bash
# The shop's web site for the desk: a static HTTP server on 127.0.0.1.
#   site-server.sh start STATE_DIR SITE_ROOT PORT
#   site-server.sh stop STATE_DIR
set -euo pipefail
cmd=${1:?start|stop}
state=${2:?state directory}
mkdir -p "$state"
pidfile="$state/site.pid"

stop() {
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$pidfile"
  fi
}

case "$cmd" in
  start)
    root=${3:?site root}
    port=${4:?port}
    stop
    setsid python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root" \
      >"$state/site.log" 2>&1 </dev/null &
    echo $! >"$pidfile"
    for _ in $(seq 100); do
      if python3 - "$port" <<'PY' 2>/dev/null; then exit 0; fi
import socket, sys
socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=0.2).close()
PY
      sleep 0.1
    done
    echo "site server did not start; see $state/site.log" >&2
    exit 1
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop STATE_DIR [SITE_ROOT PORT]" >&2; exit 2 ;;
esac
