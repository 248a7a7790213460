#!/usr/bin/env bash
# The generated curriculum, one line per file of the data folder: its SHA-256 and its path
# inside the folder, in byte order. The committed digest (data_digest.txt) holds the data as
# it was last meant to be; a change to the generator that is not meant to change the data
# must leave it so.
#   tests/curriculum/data_digest.sh build/data > tests/curriculum/data_digest.txt   (refresh)
#   tests/curriculum/data_digest.sh --check tests/curriculum/data_digest.txt build/data
set -euo pipefail
export LC_ALL=C

digest() {
  local data="$1"
  if [ ! -d "$data" ]; then
    echo "data_digest: no data folder at $data; build the curriculum first (make build)" >&2
    exit 2
  fi
  (cd "$data" && find . -type f -printf '%P\0' | sort -z | xargs -0 -r sha256sum --)
}

if [ "${1:-}" = "--check" ]; then
  [ $# -eq 3 ] || { echo "usage: $0 --check DIGEST DATA_DIR" >&2; exit 2; }
  committed="$2" data="$3"
  [ -f "$committed" ] || { echo "data_digest: no digest at $committed" >&2; exit 2; }
  now=$(mktemp)
  trap 'rm -f "$now"' EXIT
  digest "$data" >"$now"
  if ! diff -u --label committed --label generated "$committed" "$now"; then
    echo "data_digest: the generated data in $data differs from $committed (lines above)." >&2
    echo "If the change is meant, refresh the digest: tests/curriculum/data_digest.sh $data > $committed" >&2
    exit 1
  fi
  echo "data_digest: $(wc -l <"$now") files match $committed"
  exit 0
fi

[ $# -eq 1 ] || { echo "usage: $0 DATA_DIR  |  $0 --check DIGEST DATA_DIR" >&2; exit 2; }
digest "$1"
