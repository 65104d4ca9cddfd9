#!/usr/bin/env bash
# Runs the end-to-end tests (build/windows/monitor_e2e.exe) under Wine in
# shards side by side: GoogleTest's GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX
# give each shard every SHARDS-th test, and each shard has its own X server
# and its own fresh Wine prefix, so its tests have a Wine session (and a
# monitor, one per session) of their own.
#
#   tests/e2e/run_shards.sh [SHARDS] [GTEST ARGUMENTS...]
#
# SHARDS defaults to E2E_SHARDS, else half the cores (at least 2, at most 8:
# the tests mostly wait, so two share even one core well).
# Each test is bounded by E2E_TEST_TIMEOUT_SECONDS (default 300; the test
# program ends itself when one overruns) and each shard by
# E2E_SHARD_TIMEOUT_SECONDS (default 1200). Prints each shard's summary and
# time, and the failures; exits non-zero when a shard failed. The logs stay
# in build/e2e-shards/shard-<i>.log.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
source tools/scripts/common.sh

default_shards=$(($(nproc) / 2))
((default_shards < 2)) && default_shards=2
((default_shards > 8)) && default_shards=8
shards=${1:-${E2E_SHARDS:-$default_shards}}
if [[ $# -gt 0 ]]; then shift; fi
if ! [[ $shards =~ ^[1-9][0-9]*$ ]]; then
  echo "run_shards.sh: SHARDS must be a whole number above 0, not '$shards'" >&2
  exit 2
fi
export E2E_TEST_TIMEOUT_SECONDS=${E2E_TEST_TIMEOUT_SECONDS:-300}
shard_timeout=${E2E_SHARD_TIMEOUT_SECONDS:-1200}

logs=build/e2e-shards
rm -rf "$logs"
mkdir -p "$logs"
run=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for prefix in "$run"/prefix-*; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
  # A shard ended by a signal may not have stopped its X server itself.
  for server in "$run"/xvfb-*; do
    [ -f "$server" ] && kill "$(cat "$server")" 2>/dev/null || true
  done
  rm -rf "$run"
}
trap cleanup EXIT

# One shard: its own X server and prefix, the tests, then both ended.
run_shard() {
  local index=$1
  shift
  start_xvfb
  echo "$XVFB_PID" >"$run/xvfb-$index"
  trap 'stop_wine; stop_xvfb' EXIT
  start_wine "$run/prefix-$index" >/dev/null 2>&1
  cd build/windows
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index timeout "$shard_timeout" \
    wine monitor_e2e.exe --gtest_color=no "$@"
}

echo "e2e: $shards shards, each test bounded to $E2E_TEST_TIMEOUT_SECONDS s"
for ((index = 0; index < shards; index++)); do
  (
    started=$SECONDS
    status=0
    run_shard "$index" "$@" || status=$?
    echo "shard $index: exit $status after $((SECONDS - started)) s"
    exit $status
  ) >"$logs/shard-$index.log" 2>&1 &
  pids+=($!)
done

failed=0
for index in "${!pids[@]}"; do
  log="$logs/shard-$index.log"
  if wait "${pids[$index]}"; then
    result=passed
  else
    result=FAILED
    failed=1
  fi
  counts=$(grep -E '^\[  PASSED  \]|^\[  FAILED  \] [0-9]+ test|^\[  SKIPPED \] [0-9]+ test' "$log" | tr '\n' ' ' || true)
  echo "e2e shard $index: $result; $(tail -n 1 "$log"); ${counts:-no summary}"
  if [[ $result == FAILED ]]; then
    grep -E '^\[  FAILED  \] [A-Za-z]|^\[  TIMEOUT \]|Failure$' "$log" | sort -u | sed 's/^/    /' || true
  fi
done
pids=()
if ((failed)); then
  echo "e2e: failed (logs in $logs/)" >&2
  exit 1
fi
