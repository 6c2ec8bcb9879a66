#!/usr/bin/env bash
# Builds and runs every benchmark, then prints each figure beside its goal.
#   scripts/bench.sh [NAME...]   (default: every bench/*_bench.cpp)
# Each benchmark starts the servers it needs itself (catalogue, shop site,
# Xvfb); the whole output of each goes to build/bench-results/NAME.txt.
# Figures are worth comparing within one run on one machine only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DQUOVRA_BENCH=ON >/dev/null

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$root"/bench/*_bench.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$build" -j "$(nproc)" --target "${names[@]}" quovra

# The figures that have no goal of their own, as Google Benchmark prints them.
declare -A plain=([quote_bench]=1 [recalculate_bench]=1 [picture_bench]=1)
results="$build/bench-results"
mkdir -p "$results"
summary=()
for name in "${names[@]}"; do
  echo "== $name"
  out="$results/$name.txt"
  status=0
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/$name" >"$out" 2>"$results/$name.err" || status=$?
  grep -v '^QStandardPaths' "$out" || true
  [ $status -eq 0 ] || summary+=("$name: FAILED (exit $status; see $results/$name.err)")
  if [ -n "${plain[$name]:-}" ]; then
    while IFS= read -r line; do summary+=("$name: $line"); done < <(grep -E '^BM_' "$out" || true)
  else
    while IFS= read -r line; do summary+=("$name: $line"); done < <(grep -E 'goal|ratio|median|floor|exec to' "$out" | grep -vE '^(BM_|Benchmark|-)' || true)
  fi
done

echo
echo "== every figure beside its goal"
printf '%s\n' "${summary[@]}"
