#!/usr/bin/env bash
# Installs the Debian packages the desk and its tests need. Quick when they
# are all there already; needs root (or sudo) otherwise.
set -euo pipefail
packages=(
  fonts-arphic-uming libfontconfig-dev libxcb1-dev
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin
  libmariadb-dev mariadb-server-core mariadb-client
  libcurl4-openssl-dev libjpeg62-turbo-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth xclip fonts-wqy-microhei python3 python3-pil locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" </dev/null
