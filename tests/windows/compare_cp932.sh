#!/bin/bash
# Compares the CP932 table of the Linux build (glibc's iconv) with that of the Windows build
# (code page 932) under wine: every byte, every double-byte code, both directions.
#   compare_cp932.sh LINUX_TABLE WINE_RUN WINE_FOLDER WINDOWS_TABLE.exe
set -euo pipefail
linux_table=$1 wine_run=$2 wine_folder=$3 windows_table=$4
if [ ! -f "$windows_table" ]; then
  echo "no Windows build: $windows_table is missing (make windows)" >&2
  [ "${MOJITAN_REQUIRE_WINDOWS:-0}" = 1 ] && exit 1
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$linux_table" >"$work/linux.txt"
"$wine_run" "$wine_folder" "$windows_table" | tr -d '\r' >"$work/windows.txt"
lines=$(wc -l <"$work/linux.txt")
if ! diff -u "$work/linux.txt" "$work/windows.txt" >"$work/diff.txt"; then
  echo "the CP932 conversions differ (code, UTF-8, code converted back):" >&2
  head -40 "$work/diff.txt" >&2
  exit 1
fi
echo "the same $lines codes on both: $(grep -c ' -$' "$work/linux.txt") not CP932 text, $(awk 'NF == 3 && $1 != $3' "$work/linux.txt" | wc -l) converting back to another code"
