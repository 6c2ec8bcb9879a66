#!/usr/bin/env bash
# Runs a command on a private virtual X display. Xvfb picks a free display
# itself (-displayfd), so runs side by side never race for one; it is
# stopped when the command ends.
set -euo pipefail
state=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$state" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$state"' EXIT
for _ in $(seq 300); do
  [ -s "$state" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
display=$(tr -d '[:space:]' <"$state")
[ -n "$display" ] || { echo "with-xvfb: Xvfb gave no display within 30 s" >&2; exit 1; }
status=0
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
