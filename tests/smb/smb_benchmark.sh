#!/bin/bash
# Figures on a real SMB share (each run starts and stops its own share):
#   1. the teacher's refresh of 40 files on an idle share: 300 passes, time per pass;
#   2. the full class: 40 pupils × 1,000 saves and 3 more into PCs 1–3 through one mount,
#      the teacher reading without pause through the other.
#   smb_benchmark.sh BIN_DIR
set -u
bin=${1:?folder of the test programs}
here=$(cd "$(dirname "$0")" && pwd)
status=0
echo "### teacher refresh, idle share"
"$here/run_smb_tests.sh" "$bin" --savers 0 --min-passes 300 || status=1
echo "### full class"
"$here/run_smb_tests.sh" "$bin" --savers 40 --saves 1000 --same-file 3 --min-passes 1 || status=1
exit $status
