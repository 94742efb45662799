#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a
# bounded time on its committed seed corpus. Any finding fails the run; the
# input that caused it is left in BUILD/fuzz/findings/<target>/. Inputs grow
# up to the largest seed of a corpus.
#
#   tests/fuzz/run-fuzz.sh BUILD_DIR [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(realpath -m "${1:?usage: run-fuzz.sh BUILD_DIR [SECONDS]}")
SECONDS_PER_TARGET=${2:-60}
TREE=$BUILD/fuzz

if [ ! -f "$TREE/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -G Ninja -S "$ROOT" -B "$TREE" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DINSTALLER_TESTS=OFF -DINSTALLER_FUZZ=ON >/dev/null
fi
cmake --build "$TREE" >"$TREE/build.log" 2>&1 || { cat "$TREE/build.log" >&2; exit 1; }

status=0
printf '| target | seconds | executions | exec/s | coverage (cov) | features (ft) | findings |\n|---|---|---|---|---|---|---|\n' >"$TREE/summary.md"
for corpus in "$ROOT"/tests/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  target=$TREE/fuzz-$name
  [ -x "$target" ] || { echo "no target for corpus $name" >&2; status=1; continue; }
  work=$TREE/work/$name findings=$TREE/findings/$name
  rm -rf "$work" "$findings"
  mkdir -p "$work" "$findings"
  log=$TREE/$name.log
  echo "==> fuzzing $name for ${SECONDS_PER_TARGET}s" >&2
  largest=$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -1)
  rc=0
  "$target" -max_len="$largest" -max_total_time="$SECONDS_PER_TARGET" -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work" "$corpus" >"$log" 2>&1 || rc=$?
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  speed=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || echo 0)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || echo 0)
  found=$(find "$findings" -type f | wc -l)
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$name" "$SECONDS_PER_TARGET" "$runs" "$speed" "$cov" "$ft" "$found" >>"$TREE/summary.md"
  if [ $rc -ne 0 ] || [ "$found" -ne 0 ]; then
    echo "fuzz target $name failed (exit $rc); see $log and $findings" >&2
    tail -30 "$log" >&2
    status=1
  fi
done
cat "$TREE/summary.md"
exit $status
