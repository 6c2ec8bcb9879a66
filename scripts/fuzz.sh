#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays each target's committed
# corpus (fuzz/corpus/<target>: the seeds and what longer runs found that adds
# coverage), then fuzzes each for N seconds.
#   scripts/fuzz.sh [seconds (default 15)] [build dir (default build-fuzz)]
# New inputs grow in <build dir>/corpus/<target>; a crash leaves its input in
# <build dir>/artifacts and fails the script. To keep what a long run found
# that adds coverage:
#   <build dir>/fuzz/<target> -merge=1 fuzz/corpus/<target> <build dir>/corpus/<target>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
build=${2:-"$root/build-fuzz"}
targets=(to_number_fuzz capitals_fuzz jpeg_fuzz pcx_fuzz bmp_fuzz gif_fuzz)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DQUOVRA_FUZZ=ON -DQUOVRA_TESTS=OFF -DQUOVRA_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

# Qt's image readers need no display.
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/artifacts"
for t in "${targets[@]}"; do
  committed="$root/fuzz/corpus/$t"
  echo "== $t: the committed corpus ($(find "$committed" -type f | wc -l) inputs)"
  "$build/fuzz/$t" -runs=0 -artifact_prefix="$build/artifacts/$t-" "$committed"
  echo "== $t for ${seconds}s"
  mkdir -p "$build/corpus/$t"
  "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "$committed"
done
