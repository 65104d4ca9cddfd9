#!/usr/bin/env bash
# Runs the end-to-end suite under Wine N times in a row, each run in a fresh
# Wine prefix on a fresh X server, and prints one line per run with the tests
# that failed, then a summary. For hunting tests that fail at random:
#   tests/e2e/repeat.sh 10
#   taskset -c 0,1 tests/e2e/repeat.sh 5            held to two cores
#   tests/e2e/repeat.sh 20 'TiltScroll*'             a gtest filter
# The logs of failed runs stay in build/e2e-repeat/. Exits 1 if any run failed.
set -uo pipefail
cd "$(dirname "$0")/../.."
source tools/scripts/common.sh

runs=${1:?usage: tests/e2e/repeat.sh RUNS [GTEST_FILTER]}
filter=${2:-*}
install_missing_packages || exit 2
build_preset windows >/dev/null || exit 2

logs=build/e2e-repeat
rm -rf "$logs"
mkdir -p "$logs"
failed_runs=0
for ((run = 1; run <= runs; run++)); do
  log="$logs/run-$run.log"
  started=$SECONDS
  (
    prefix=$(mktemp -d)
    trap 'stop_wine; stop_xvfb; rm -rf "$prefix"' EXIT
    start_xvfb && start_wine "$prefix" >/dev/null &&
      cd build/windows &&
      timeout 1200 wine monitor_e2e.exe --gtest_color=no --gtest_filter="$filter"
  ) >"$log" 2>&1
  status=$?
  failures=$(sed -n 's/^\[  FAILED  \] \([^ ]*\).*/\1/p' "$log" | sort -u | tr '\n' ' ')
  if [ $status -eq 0 ]; then
    echo "run $run: passed ($((SECONDS - started)) s)"
    rm -f "$log"
  else
    failed_runs=$((failed_runs + 1))
    echo "run $run: FAILED (exit $status, $((SECONDS - started)) s): ${failures:-see $log}"
  fi
done
echo "$((runs - failed_runs)) of $runs runs passed"
[ $failed_runs -eq 0 ]
