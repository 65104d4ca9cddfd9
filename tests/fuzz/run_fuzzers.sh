#!/usr/bin/env bash
# Builds every libFuzzer target tests/fuzz/fuzz_*.cpp with AddressSanitizer
# and UBSan and runs each for a number of seconds. Fails when a target does
# not build or reports a crash, a sanitizer error, a leak, a hang or running
# out of memory.
#
#   tests/fuzz/run_fuzzers.sh [SECONDS] [TARGET...]
#
# ./test is to run exactly:
#
#   tests/fuzz/run_fuzzers.sh "${FUZZ_SECONDS:-20}"
#
# SECONDS (default: $FUZZ_SECONDS, else 20) is the time of each target; the
# targets run side by side, so the whole run takes about SECONDS plus the
# build. SECONDS 0 only runs the seeds, the corpora and the regression
# inputs once. TARGET names (e.g. fuzz_shared_block) limit the build and the
# run to those targets.
#
# Each target is linked from its own file and every source of profiles/,
# device/, input/, pointer/, shell/ (WinMain.cpp left out), platform/,
# platform/portable/, inifiles/ and cli/ (main.cpp left out), built by ninja. Everything goes to build/fuzz/:
#   obj/            objects, kept: a second run only recompiles what changed
#   bin/            the targets and the seed generator
#   seeds/<target>  inputs written by tests/fuzz/seeds/make_seeds.cpp
#   corpus/<target> what the runs found worth keeping, carried to the next run
#   logs/<target>.log, artifacts/<target>/  libFuzzer's output and crash inputs
# Every run also starts from the small corpus kept in the repository,
# tests/fuzz/corpus/<target>/ (tests/fuzz/minimize_corpus.sh remakes it from
# what the runs found), and runs the inputs in tests/fuzz/regressions/<target>/.
#
# Environment: CXX (default clang++), CMAKE_CXX_COMPILER_LAUNCHER (e.g. ccache,
# put before each compile as in the CMake builds), FUZZ_BUILD_JOBS (default: the cores),
# ASAN_OPTIONS (added after the quarantine size set below, so it may change
# it).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out="$repo/build/fuzz"
seconds=${1:-${FUZZ_SECONDS:-20}}
if [[ $# -gt 0 ]]; then shift; fi
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "run_fuzzers.sh: SECONDS must be a whole number, not '$seconds'" >&2
  exit 2
fi

cxx=${CXX:-clang++}
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "run_fuzzers.sh: $cxx not found; libFuzzer needs clang (apt-get install clang)" >&2
  exit 2
fi
if ! command -v ninja >/dev/null 2>&1; then
  echo "run_fuzzers.sh: ninja not found (apt-get install ninja-build)" >&2
  exit 2
fi
jobs=${FUZZ_BUILD_JOBS:-$(nproc 2>/dev/null || echo 4)}

# --- Which targets -----------------------------------------------------------

all_targets=()
for source in "$repo"/tests/fuzz/fuzz_*.cpp; do
  [[ -e $source ]] && all_targets+=("$(basename "$source" .cpp)")
done
targets=()
if [[ $# -gt 0 ]]; then
  for wanted in "$@"; do
    wanted=$(basename "$wanted" .cpp)
    if [[ ! -e $repo/tests/fuzz/$wanted.cpp ]]; then
      echo "run_fuzzers.sh: no target tests/fuzz/$wanted.cpp" >&2
      exit 2
    fi
    targets+=("$wanted")
  done
else
  targets=("${all_targets[@]}")
fi
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "run_fuzzers.sh: no tests/fuzz/fuzz_*.cpp to build" >&2
  exit 2
fi

# Longest input each target is given.
max_len_of() {
  case $1 in
    fuzz_shared_block | fuzz_upload) echo 42796 ;;  # sizeof(ProfileData)
    fuzz_import) echo 65536 ;;  # a whole exported profile is about 40 kB
    *) echo 4096 ;;
  esac
}

# --- Build -------------------------------------------------------------------

mkdir -p "$out"
library_sources=()
for dir in profiles device input pointer shell platform platform/portable inifiles cli; do
  for source in "$repo/$dir"/*.cpp; do
    [[ -e $source ]] || continue
    [[ $source == "$repo/shell/WinMain.cpp" || $source == "$repo/cli/main.cpp" ]] && continue
    library_sources+=("${source#"$repo"/}")
  done
done

flags="-std=c++17 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I$repo"
# The stand-ins for the system (platform/portable/) are checked by the
# sanitizers but give libFuzzer no coverage and are optimised further: their
# branches are the fakes' bookkeeping, not the monitor's, and tracing them
# made every input of a target that runs a whole monitor cost a third more.
uncovered_flags="-std=c++17 -O2 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all -I$repo"
# The seed generator is a plain program: it only needs the record layouts.
seed_flags="-std=c++17 -O1 -g -I$repo"

# A ninja file, remade on every run; ninja remakes what a changed source,
# header or command line touches.
{
  echo "# Written by tests/fuzz/run_fuzzers.sh; remade on every run."
  echo "cxx = $cxx"
  echo "launcher = ${CMAKE_CXX_COMPILER_LAUNCHER:-}"
  echo "flags = $flags"
  echo "uncovered_flags = $uncovered_flags"
  echo "seed_flags = $seed_flags"
  cat <<'NINJA'
rule compile
  command = $launcher $cxx $flags -MMD -MF $out.d -c $in -o $out
  depfile = $out.d
  deps = gcc
  description = compile $in
rule compile_uncovered
  command = $launcher $cxx $uncovered_flags -MMD -MF $out.d -c $in -o $out
  depfile = $out.d
  deps = gcc
  description = compile $in
rule link
  command = $cxx $flags -pthread $in -o $out
  description = link $out
rule program
  command = $cxx $seed_flags -MMD -MF $out.d $in -o $out
  depfile = $out.d
  deps = gcc
  description = build $out
NINJA
  objects=()
  for source in "${library_sources[@]}"; do
    rule=compile
    case $source in
      platform/portable/*) rule=compile_uncovered ;;
    esac
    echo "build obj/${source%.cpp}.o: $rule $repo/$source"
    objects+=("obj/${source%.cpp}.o")
  done
  for target in "${targets[@]}"; do
    echo "build obj/tests/fuzz/$target.o: compile $repo/tests/fuzz/$target.cpp"
    echo "build bin/$target: link obj/tests/fuzz/$target.o ${objects[*]}"
  done
  echo "build bin/make_seeds: program $repo/tests/fuzz/seeds/make_seeds.cpp"
} >"$out/build.ninja"

echo "fuzz: building ${targets[*]}"
ninja -C "$out" -j "$jobs"

# --- Seeds -------------------------------------------------------------------

rm -rf "$out/seeds"
"$out/bin/make_seeds" "$out/seeds"

# --- Run ---------------------------------------------------------------------

# AddressSanitizer leaves freed memory unused for a while, its quarantine, to
# catch a use after free. By default each process keeps 256 MB of it: nine
# targets side by side then cycle through more than 2 GB of memory long out
# of the caches, and the targets that start a monitor per input ran a
# quarter to a third fewer inputs a second for it. No target frees 1 MB in one input (the monitor targets about
# 300 kB), so 16 MB still holds what the last fifty or so inputs freed, and a
# use after free within an input is caught as before.
export ASAN_OPTIONS="quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

mkdir -p "$out/logs"
pids=()
for target in "${targets[@]}"; do
  corpus="$out/corpus/$target"
  seeds="$out/seeds/$target"
  kept="$repo/tests/fuzz/corpus/$target"
  regressions="$repo/tests/fuzz/regressions/$target"
  artifacts="$out/artifacts/$target"
  mkdir -p "$corpus" "$seeds" "$artifacts"
  # New finds go to the first folder, the one in build/.
  inputs=("$corpus" "$seeds")
  [[ -d $kept ]] && inputs+=("$kept")
  [[ -d $regressions ]] && inputs+=("$regressions")
  if [[ $seconds -eq 0 ]]; then
    limit=(-runs=0)
  else
    limit=(-max_total_time="$seconds")
  fi
  (
    cd "$out"
    exec "bin/$target" "${limit[@]}" -max_len="$(max_len_of "$target")" -timeout=20 \
      -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$artifacts/" "${inputs[@]}"
  ) >"$out/logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log="$out/logs/$target.log"
  if wait "${pids[$i]}"; then
    result=ok
  else
    result="FAILED (exit $?)"
    failed+=("$target")
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  done_line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  corp=$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$done_line")
  printf 'fuzz: %-18s %-16s runs %-9s cov %-6s ft %-6s corpus %s\n' "$target" "$result" \
    "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}"
done

if [[ ${#failed[@]} -gt 0 ]]; then
  for target in "${failed[@]}"; do
    echo "---- $target: build/fuzz/logs/$target.log (last lines) ----" >&2
    tail -n 60 "$out/logs/$target.log" >&2
  done
  echo "fuzz: failed: ${failed[*]} (crash inputs in build/fuzz/artifacts/)" >&2
  exit 1
fi
