#!/usr/bin/env bash
# Benchmark (not a test): mojitan-report at the size cap of its logs, where its work must be
# bounded by the format and not by the files: wall time, peak RSS and the pages of the PDF of
#   A  40 logs just under the 16 MB cap, every line a test of the year's range;
#   B  the same logs for a day none of their lines is of;
#   C  one 15 MB log of 160,000 different kanji fields (32 characters each), all dated today.
# With a second build folder (an earlier commit built the same way) both are run on the same
# logs, one after the other per case, so the figures stand side by side.
#   tests/report/report_cap_benchmark.sh BUILD [BEFORE_BUILD] [runs]
# Goal of A: under 2 s and under 150 MB peak.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
before=${2:-}
[ -n "$before" ] && before=$(cd "$before" && pwd)
runs=${3:-3}
for b in "$build" ${before:+"$before"}; do
  [ -x "$b/bin/mojitan-report" ] || { echo "report_cap_benchmark: $b/bin/mojitan-report is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cap/q/mjtn/log" "$work/wide/q/mjtn/log"
: >"$work/empty.conf"
today=$(date +%F)
python3 - "$build/data" "$work" "$today" <<'PY'
import os, sys
data, work, today = sys.argv[1], sys.argv[2], sys.argv[3]
categories = open(os.path.join(data, "種類.txt"), encoding="cp932", newline="").read().split("\r\n")
kanji = [k for k in open(os.path.join(data, categories[0] + ".txt"), encoding="cp932", newline="").read().split("\r\n") if k][:20]
cap = 16 * 1024 * 1024 - 4096
header = "日時,PC,漢字,画数,まちがえた画,記録もれ\r\n".encode("cp932")
for pc in range(1, 41):
    out, size, i = [header], len(header), 0
    while True:
        day = i // 2000
        month, d = 4 + day // 20 % 12, 1 + day % 20
        year = 2026 if month <= 12 else 2027
        month = month if month <= 12 else month - 12
        wrong = "1" if (i * 7 + pc) % 11 == 0 else ""
        line = f"{year:04d}-{month:02d}-{d:02d} 10:{i % 60:02d}:00,{pc},{kanji[(i + pc) % len(kanji)]},1,{wrong},0\r\n".encode("cp932")
        if size + len(line) > cap: break
        out.append(line); size += len(line); i += 1
    open(os.path.join(work, "cap/q/mjtn/log/%d.csv" % pc), "wb").write(b"".join(out))
# 160,000 different two-character fields of kanji the curriculum has no use for as one.
import itertools
chars = [chr(c) for c in range(0x4E00, 0x9FA0) if len(chr(c).encode("cp932", "ignore")) == 2][:400]
out, size = [header], len(header)
for a, b in itertools.islice(itertools.product(chars, chars), 160000):
    line = f"{today} 10:00:00,7,{(a + b) * 16},5,2,0\r\n".encode("cp932")
    if size + len(line) > 15 * 1024 * 1024: break
    out.append(line); size += len(line)
open(os.path.join(work, "wide/q/mjtn/log/7.csv"), "wb").write(b"".join(out))
PY
echo "logs: A/B $(du -sh "$work/cap/q/mjtn/log" | cut -f1) in $(cat "$work"/cap/q/mjtn/log/*.csv | wc -l) lines; C $(du -sh "$work/wide/q/mjtn/log/7.csv" | cut -f1)"

measure() {  # label, build, drives, report arguments…
  local label=$1 b=$2 drives=$3; shift 3
  local best_ms=0 best_kb=0 pages=0
  for run in $(seq 1 "$runs"); do
    (cd "$b/data" && MOJITAN_CONFIG="$work/empty.conf" MOJITAN_DRIVE_ROOT="$drives" \
      /usr/bin/time -f "%e %M" -o "$work/time" "$b/bin/mojitan-report" --drive Q "$@" --output "$work/out.pdf" \
      2>"$work/log") || { cat "$work/log" >&2; exit 1; }
    read -r seconds kb <"$work/time"
    ms=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1000 }')
    if [ "$best_ms" = 0 ] || [ "$ms" -lt "$best_ms" ]; then best_ms=$ms; fi
    if [ "$kb" -gt "$best_kb" ]; then best_kb=$kb; fi
  done
  pages=$(pdfinfo "$work/out.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  printf "%-8s %-6s best of %d: %6d ms, peak RSS %5d MB, %s pages; %s\n" "$label" "$(basename "$(dirname "$b")")/$(basename "$b")" \
    "$runs" "$best_ms" $((best_kb / 1024)) "${pages:-?}" "$(head -c 120 "$work/log" | tr '\n' ' ')"
}
for case in A B C; do
  for b in ${before:+"$before"} "$build"; do
    case $case in
      A) measure "A year" "$b" "$work/cap" --from 2026-04-01 --to 2027-03-31 ;;
      B) measure "B no day" "$b" "$work/cap" --from 2025-01-01 --to 2025-01-01 ;;
      C) measure "C wide" "$b" "$work/wide" ;;
    esac
  done
done
