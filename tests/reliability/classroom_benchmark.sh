#!/bin/bash
# The classroom simulation with the full counts (40 pupils × 1,000 saves, 3 more saving into
# PCs 1–3, the teacher reading without pause), on the local disk and on tmpfs, with the record
# reader and, for comparison, with a reader that takes a single read:
#   classroom_benchmark.sh BIN_DIR [LOCAL_DISK_FOLDER]
# The share's figures come from tests/smb/smb_benchmark.sh.
set -u
bin=${1:?folder of the test programs}
disk=${2:-$(cd "$bin/.." && pwd)/reliability}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for parent in "$disk" /dev/shm; do
  for reader in record one-read; do
    "$here/simulate_on.sh" "$bin/classroom_simulation" "$parent" --savers 40 --saves 1000 --same-file 3 \
      --min-passes 1 --reader "$reader" || status=1
    echo
  done
done
exit $status
