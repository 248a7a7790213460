#!/usr/bin/env bash
# Benchmark (not a test): CPU time and peak memory of a program that waits for a click in
# a polling loop without pause, on the real SDL window under Xvfb.
#   tests/window/idle_benchmark.sh [build-dir] [seconds]
# Goal: below 1% of one core and under 40 MB resident.
set -euo pipefail
build="${1:-build}"
seconds="${2:-10}"
probe="$build/bin/window_probe"
if [ ! -x "$probe" ]; then
  echo "idle_benchmark: $probe is missing; build the window_probe target first" >&2
  exit 1
fi
result=$(xvfb-run -a -s "-screen 0 1024x768x24" "$probe" --idle "$seconds" | grep '^cpu_seconds=')
echo "$result"
cpu=$(sed 's/.*cpu_seconds=\([0-9.]*\).*/\1/' <<<"$result")
rss=$(sed 's/.*peak_rss_kb=\([0-9]*\).*/\1/' <<<"$result")
pause=$(sed 's/.*pause1_ms=\([0-9.]*\).*/\1/' <<<"$result")
awk -v cpu="$cpu" -v s="$seconds" -v rss="$rss" -v pause="$pause" 'BEGIN {
  printf "idle polling: %.2f%% of one core over %s s, peak RSS %.1f MB; pause(1) takes %s ms\n", 100 * cpu / s, s, rss / 1024, pause }'
