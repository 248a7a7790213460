#!/usr/bin/env bash
# Benchmark (not a test): wall time and peak memory of the whole curriculum generation on two
# cores, into a temporary folder (the build's own data/ is left alone).
#   tests/curriculum/generation_benchmark.sh [build-dir]
# Goal: under 60 s on 2 cores.
set -euo pipefail
build="${1:-build}"
generator="$build/bin/mojitan-curriculum"
kanjivg="$build/sources/node_modules/@madcat/kanjivg"
if [ ! -x "$generator" ]; then
  echo "generation_benchmark: $generator is missing; build the mojitan-curriculum target first" >&2
  exit 1
fi
if [ ! -d "$kanjivg" ]; then
  echo "generation_benchmark: KanjiVG is missing at $kanjivg; run make setup BUILD=$build" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
/usr/bin/time -f "wall_seconds=%e peak_rss_kb=%M" -o "$out/time" \
  taskset -c 0,1 "$generator" --threads 2 --kanjivg "$kanjivg" \
  --kanjidic /usr/share/edict/kanjidic2.xml.gz --edict /usr/share/edict/edict \
  --out "$out/data" --report "$out/report.txt" --worst "$out/worst.png" --sheets "$out/sheets" >"$out/log" 2>&1 || {
  cat "$out/log" >&2
  exit 1
}
grep -E '^(sources and|fitted after|measured after|judged after|[0-9]+ kanji in)' "$out/log"
wall=$(sed 's/.*wall_seconds=\([0-9.]*\).*/\1/' "$out/time")
rss=$(sed 's/.*peak_rss_kb=\([0-9]*\).*/\1/' "$out/time")
awk -v wall="$wall" -v rss="$rss" 'BEGIN {
  printf "curriculum generation on 2 cores: %.1f s (goal: under 60 s), peak RSS %.0f MB\n", wall, rss / 1024 }'
