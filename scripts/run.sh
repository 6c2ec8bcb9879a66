#!/usr/bin/env bash
# Builds the desk and starts it. With a configuration of your own (--config
# FILE, or ~/.config/quovra/quovra.ini) the desk uses it as it stands;
# without one, it starts the bundled sample catalogue (MariaDB on
# 127.0.0.1:3333) and the sample shop site (127.0.0.1:8333) and writes a
# configuration for them (mode 0600: it holds the catalogue password), and
# stops both when the desk ends, however it ends (closed, Ctrl-C, failed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)" --target quovra

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display found (set DISPLAY, or run: xvfb-run -a scripts/run.sh)" >&2
  exit 1
fi

config=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --config) config=${args[i+1]:-} ;;
    --config=*) config=${args[i]#--config=} ;;
  esac
done
# The desk's own rule: an absolute XDG_CONFIG_HOME, else the home folder's .config.
if [[ ${XDG_CONFIG_HOME:-} == /* ]]; then
  config_home=$XDG_CONFIG_HOME
else
  home=${HOME:-$(getent passwd "$(id -un)" | cut -d: -f6)}
  config_home=$home/.config
fi
user_config="$config_home/quovra/quovra.ini"
if [ -z "$config" ] && [ ! -f "$user_config" ]; then
  state="$build/sample"
  mkdir -p "$state"
  # Whatever was started goes again when this script ends.
  stop_samples() {
    "$root/scripts/site-server.sh" stop "$state/site" >/dev/null 2>&1 || true
    "$root/scripts/catalogue-server.sh" stop "$state/db" >/dev/null 2>&1 || true
  }
  trap stop_samples EXIT
  "$root/scripts/catalogue-server.sh" start "$state/db" "$root/data/sample-catalogue.sql" 3333
  # The sample site's pages, and a picture for every part of the sample catalogue.
  site="$state/site-root"
  rm -rf "$site" && mkdir -p "$site" && cp "$root"/data/site/*.htm "$site/"
  python3 "$root/tests/fixtures/make-pictures.py" --sample "$site/tp" "$root/data/sample-catalogue.sql"
  "$root/scripts/site-server.sh" start "$state/site" "$site" 8333
  env_value() { sed -n "s/^$1=//p" "$state/db/env"; }
  config="$state/quovra.ini"
  umask 077
  cat >"$config" <<INI
# Written by scripts/run.sh for the bundled sample catalogue and shop site.
[server]
host = $(env_value HOST)
port = $(env_value PORT)
user = $(env_value USER)
password = "$(env_value PASSWORD)"

[desk]
web_host = 127.0.0.1:8333

[shop]
telephone = 0755-8888 6666
fax = 0755-8888 6667

[footer]
line = 示例电脑城 装机部
line = 电话：0755-8888 6666
line = 传真：0755-8888 6667
line = 网址：http://127.0.0.1:8333
line = 地址：示例市示例路88号电脑城二楼A12（地铁2号线示例站C出口）
INI
  chmod 600 "$config"
  args+=(--config "$config")
fi
[ -n "${state:-}" ] || exec "$build/src/quovra" "${args[@]}"

# The desk runs beside this script, so that a signal to the script (Ctrl-C
# reaches both) ends the desk and the EXIT trap then stops the samples.
"$build/src/quovra" "${args[@]}" &
desk=$!
signalled=""
for sig in INT:130 TERM:143 HUP:129; do
  trap "signalled=${sig#*:}; kill -TERM \"\$desk\" 2>/dev/null || true" "${sig%%:*}"
done
status=0
while :; do
  wait "$desk" && status=0 || status=$?
  kill -0 "$desk" 2>/dev/null || break  # a signal ended the wait, not the desk
done
exit "${signalled:-$status}"
