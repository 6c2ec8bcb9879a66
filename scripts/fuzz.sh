#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for N seconds.
#   scripts/fuzz.sh [seconds (default 15)] [build dir (default build-fuzz)]
# Corpora grow in <build dir>/corpus/<target>; a crash leaves its input in
# <build dir>/artifacts and fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
build=${2:-"$root/build-fuzz"}
targets=(to_number_fuzz capitals_fuzz)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DQUOVRA_FUZZ=ON -DQUOVRA_TESTS=OFF -DQUOVRA_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

mkdir -p "$build/artifacts"
seeds="$build/corpus/to_number_fuzz"
if [ ! -d "$seeds" ]; then
  mkdir -p "$seeds"
  i=0
  for s in "560" "  12.5" "1e+013" "-1.5d-3" "2e" ".5" "1,200"; do
    printf '%s' "$s" >"$seeds/seed$((i++))"
  done
  printf '\xa3\xb1\xa3\xb2\xa3\xae\xa3\xb5' >"$seeds/seed-fullwidth"
  printf '2\xcc\xa8' >"$seeds/seed-unit"
fi
mkdir -p "$build/corpus/capitals_fuzz"

for t in "${targets[@]}"; do
  echo "== $t for ${seconds}s"
  "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t"
done
