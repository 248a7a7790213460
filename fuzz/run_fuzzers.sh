#!/bin/bash
# Runs every libFuzzer program of a fuzz build for a while, all at once:
#   run_fuzzers.sh BUILD SECONDS [WORKERS]
# Each target starts from its committed corpus (copied, so new inputs stay in the build
# tree), stops on the first crash, sanitizer report or input slower than 10 s, and leaves
# what it found in BUILD/fuzz-artifacts/<target>/. The slowest input the readers accept by
# design (a run-length BMP claiming 2048 × 2048 pixels) takes about 0.7 s under the
# sanitizers, more on a busy machine; 10 s keeps a hang a finding and load never one. WORKERS processes per target (default 1), or
# per target as FUZZ_WORKERS_<target>=N in the environment.
set -u
build=${1:?fuzz build folder} seconds=${2:?seconds} workers=${3:-1}
source_dir=$(cd "$(dirname "$0")" && pwd)
targets="item_reader strokes record_reader bitmap result_log report_figures settings"
INPUT_SECONDS=10
pids=()
for t in $targets; do
  mkdir -p "$build/fuzz-corpus/$t" "$build/fuzz-artifacts/$t" "$build/fuzz-logs/$t"
  n=$(eval echo "\${FUZZ_WORKERS_$t:-$workers}")
  cp -n "$source_dir/corpus/$t/"* "$build/fuzz-corpus/$t/" 2>/dev/null
  (cd "$build/fuzz-logs/$t" && exec "$build/bin/${t}_fuzzer" "$build/fuzz-corpus/$t" \
      -max_total_time="$seconds" -timeout="$INPUT_SECONDS" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$t/" -jobs="$n" -workers="$n" \
      >"$build/fuzz-logs/$t/main.log" 2>&1) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for t in $targets; do
  # With several workers each writes fuzz-N.log; alone, the main log has the figures.
  logs=$(ls "$build/fuzz-logs/$t"/fuzz-*.log 2>/dev/null || echo "$build/fuzz-logs/$t/main.log")
  runs=$(cat $logs | grep -h "^stat::number_of_executed_units" | awk '{s+=$2} END {print s+0}')
  found=$(ls "$build/fuzz-artifacts/$t" | wc -l)
  echo "$t: $runs executions, $found findings (logs in $build/fuzz-logs/$t)"
  [ "$found" -eq 0 ] || status=1
done
exit $status
