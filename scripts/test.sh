#!/usr/bin/env bash
# Builds the desk and runs every test: installs what is missing, then
#   1. the suite (tests and benchmarks built, ctest run; ctest starts its own
#      catalogue server on 127.0.0.1),
#   2. the same suite in an AddressSanitizer + UndefinedBehaviorSanitizer build,
#   3. the same suite in a ThreadSanitizer build (suppressions for the
#      toolkit's own frames in tests/tsan/suppressions.txt),
#   4. a short run of each fuzz target.
# --quick runs step 1 only, --tsan step 3 only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

# A locale whose decimal point is a comma, so the conversions are tested
# against the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && [ "$(id -u)" -eq 0 ]; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi

jobs=$(nproc)
suite() {  # build dir, cmake flags...
  local build=$1
  shift
  cmake -S "$root" -B "$build" -G Ninja "$@"
  cmake --build "$build" -j "$jobs"
  (cd "$build" && ${run_under:-} ctest --output-on-failure -j "$jobs" --timeout 600)
}

tsan_suite() {
  echo "== suite under ThreadSanitizer"
  # GCC 12's ThreadSanitizer cannot map its shadow memory where the kernel
  # randomises addresses over more than 28 bits; without randomisation
  # (inherited by every test process) it always can.
  local run_under=""
  if setarch "$(uname -m)" -R true 2>/dev/null; then run_under="setarch $(uname -m) -R"; fi
  local build="$root/build-tsan"
  cmake -S "$root" -B "$build" -G Ninja -DQUOVRA_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug -DQUOVRA_BENCH=OFF
  cmake --build "$build" -j "$jobs"
  (cd "$build" && $run_under ctest --output-on-failure -j "$jobs" --timeout 600) && return 0
  # Now and then GCC 12's runtime fails to map memory for itself in a test
  # with many threads ("ThreadSanitizer failed to allocate ..."), which is
  # no report and no frame of ours. When that is the only kind of failure,
  # the failed tests run once more; any report fails the stage at once.
  local log="$build/Testing/Temporary/LastTest.log"
  if grep -q "ThreadSanitizer failed to allocate" "$log" && ! grep -q "WARNING: ThreadSanitizer:" "$log"; then
    echo "== ThreadSanitizer's runtime could not map memory; the failed tests once more"
    (cd "$build" && $run_under ctest --output-on-failure --rerun-failed --timeout 600)
  else
    return 1
  fi
}
if [ "${1:-}" = "--tsan" ]; then
  tsan_suite
  exit 0
fi

echo "== suite"
suite "$root/build"
[ "${1:-}" = "--quick" ] && exit 0

echo "== suite under ASan + UBSan"
# QtWebEngine's own library trips ASan's new/delete size check, and its
# leaks at exit are the toolkit's: neither is this code's.
(
  export ASAN_OPTIONS="new_delete_type_mismatch=0:detect_leaks=0:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
  suite "$root/build-asan" -DQUOVRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQUOVRA_BENCH=OFF
)

tsan_suite

echo "== fuzz"
"$root/scripts/fuzz.sh" "${QUOVRA_FUZZ_SECONDS:-10}" "$root/build-fuzz"
echo "all test stages passed"
