#!/usr/bin/env bash
# Benchmark (not a test): wall time, peak memory, pages and file size of the practice sheets
# of every category of the built curriculum, made from the command line on one core into a
# temporary folder.
#   tests/print/sheets_benchmark.sh [build-dir]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
program="$build/bin/mojitan-print"
if [ ! -x "$program" ] || [ ! -f "$build/data/種類.txt" ]; then
  echo "sheets_benchmark: build mojitan-print and the curriculum first (make build)" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$build/data"
printf '%-10s %8s %10s %6s %9s\n' category seconds peak_MiB pages PDF_KiB
iconv -f CP932 -t UTF-8 種類.txt | tr -d '\r' | while IFS= read -r category; do
  [ -n "$category" ] || break
  /usr/bin/time -f "%e %M" -o "$out/time" taskset -c 0 env -u DISPLAY "$program" --category "$category" \
    --output "$out/sheets.pdf" >/dev/null
  read -r seconds rss <"$out/time"
  pages=$(pdfinfo "$out/sheets.pdf" | awk '/^Pages:/ { print $2 }')
  size=$(($(stat -c %s "$out/sheets.pdf") / 1024))
  printf '%-10s %8s %10.1f %6s %9s\n' "$category" "$seconds" "$(echo "$rss / 1024" | bc -l)" "$pages" "$size"
done
