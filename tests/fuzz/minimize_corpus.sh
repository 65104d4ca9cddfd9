#!/usr/bin/env bash
# Remakes the corpus kept in the repository, tests/fuzz/corpus/<target>/, from
# itself, the seeds and what the runs in build/fuzz/corpus/<target>/ found:
# libFuzzer's merge keeps the fewest inputs that still reach every edge any of
# them reaches (edges only, not hit counts, so that the kept corpus stays at a
# few dozen files).
#
#   tests/fuzz/minimize_corpus.sh [TARGET...]
#
# TARGET names limit it to those targets; without any, every target. The
# targets are built (and their inputs run once) by run_fuzzers.sh first.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out="$repo/build/fuzz"

"$repo/tests/fuzz/run_fuzzers.sh" 0 "$@"

targets=()
if [[ $# -gt 0 ]]; then
  for wanted in "$@"; do targets+=("$(basename "$wanted" .cpp)"); done
else
  for source in "$repo"/tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

for target in "${targets[@]}"; do
  kept="$repo/tests/fuzz/corpus/$target"
  merged=$(mktemp -d)
  inputs=()
  for dir in "$kept" "$out/corpus/$target" "$out/seeds/$target"; do
    [[ -d $dir ]] && inputs+=("$dir")
  done
  "$out/bin/$target" -merge=1 -use_counters=0 "$merged" "${inputs[@]}" \
    >"$out/logs/$target.merge.log" 2>&1
  rm -rf "$kept"
  mkdir -p "$kept"
  cp "$merged"/* "$kept"/ 2>/dev/null || true
  rm -rf "$merged"
  echo "corpus: $target $(find "$kept" -type f | wc -l) files, $(du -sh "$kept" | cut -f1)"
done
