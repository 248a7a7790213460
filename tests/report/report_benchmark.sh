#!/usr/bin/env bash
# Benchmark (not a test): mojitan-report over a school year of logs, 40 PCs × 2,000 lines
# (200 school days of ten tests), on a temporary drive; the wall time of the whole command
# (reading, counting, the pages with their five pictures, the CSV) for the year's range.
#   tests/report/report_benchmark.sh [build-dir] [runs]
# With REPORT_BENCH_SHARE=<a mounted share folder> the logs lie on that share (drive Q is the
# share itself), e.g. the Samba rig of tests/smb/smb-share.sh.
# Goal: under 1 s.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
report="$build/bin/mojitan-report"
[ -x "$report" ] || { echo "report_benchmark: $report is missing; build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drives"
if [ -n "${REPORT_BENCH_SHARE:-}" ]; then
  ln -s "$REPORT_BENCH_SHARE" "$work/drives/q"
  trap 'rm -rf "$REPORT_BENCH_SHARE/mjtn/log" "$work"' EXIT
fi
mkdir -p "$work/drives/q/mjtn/log"
: >"$work/empty.conf"
# The kanji of the curriculum's first category, so that the pictures have their stroke data.
category=$(iconv -f CP932 -t UTF-8 "$build/data/種類.txt" | head -n 1 | tr -d '\r')
iconv -f CP932 -t UTF-8 "$build/data/$category.txt" | tr -d '\r' | grep -v '^$' | head -n 20 >"$work/kanji"
for pc in $(seq 1 40); do
  awk -v pc="$pc" 'NR == FNR { kanji[n++] = $0; next } END {
    print "日時,PC,漢字,画数,まちがえた画,記録もれ\r"
    for (i = 0; i < 2000; i++) {
      day = int(i / 10); month = 4 + int(day / 20); d = 1 + day % 20
      year = month > 12 ? 2027 : 2026; if (month > 12) month -= 12
      k = kanji[(i + pc) % n]; wrong = (i * 7 + pc) % 11 == 0 ? "1" : ""
      printf "%04d-%02d-%02d 10:%02d:00,%d,%s,1,%s,0\r\n", year, month, d, i % 10, pc, k, wrong
    }
  }' "$work/kanji" /dev/null | iconv -f UTF-8 -t CP932 >"$work/drives/q/mjtn/log/$pc.csv"
done
times=()
for run in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  (cd "$build/data" && MOJITAN_CONFIG="$work/empty.conf" MOJITAN_DRIVE_ROOT="$work/drives" \
    "$report" --drive Q --from 2026-04-01 --to 2027-03-31 --output "$work/year.pdf" 2>"$work/log") ||
    { cat "$work/log" >&2; exit 1; }
  end=$(date +%s%N)
  times+=("$(( (end - start) / 1000000 ))")
done
lines=$(cat "$work"/drives/q/mjtn/log/*.csv | wc -l)
echo "$lines log lines, $(head -c 200 "$work/log")"
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END {
  printf "wall ms over %d runs: min %d, median %d, max %d (goal < 1000)\n", NR, t[1], t[int((NR + 1) / 2)], t[NR] }'
