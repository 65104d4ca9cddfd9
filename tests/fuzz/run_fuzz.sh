#!/usr/bin/env bash
# A short fuzz pass: builds every tests/fuzz/fuzz_*.cpp with libFuzzer and the
# sanitizers (build/fuzz) and runs each for FUZZ_SECONDS (default 20).
# Inputs found stay in build/fuzz/corpus/<target>; seeds are taken from
# tests/fuzz/corpus/<target> when it exists. Fails on the first crash.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-20}
shopt -s nullglob
sources=(tests/fuzz/fuzz_*.cpp)
if [ ${#sources[@]} -eq 0 ]; then
  echo "No fuzz targets in tests/fuzz yet"
  exit 0
fi

cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz

mkdir -p build/fuzz/artifacts
for source in "${sources[@]}"; do
  target=$(basename "$source" .cpp)
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  seeds=()
  [ -d "tests/fuzz/corpus/$target" ] && seeds=("tests/fuzz/corpus/$target")
  echo "Fuzzing $target for ${seconds}s"
  log=build/fuzz/$target.log
  if ! "build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/"$target"- \
    "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    cat "$log"
    echo "$target failed; the input is in build/fuzz/artifacts" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || tail -n 3 "$log"
done
