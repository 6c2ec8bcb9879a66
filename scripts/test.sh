#!/usr/bin/env bash
# Builds the desk and runs every test: installs what is missing, configures,
# builds (tests, benchmarks, fuzz targets) and runs ctest. Pass --sanitize for
# the AddressSanitizer + UndefinedBehaviorSanitizer build of the whole suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

build="$root/build"
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-asan"
  flags+=(-DQUOVRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
