#!/bin/bash
# Runs a Windows program under wine in the private prefix of wine_env.sh: the emulator that
# mingw-toolchain.cmake gives ctest and gtest_discover_tests.
#
#   setup/windows/wine_run.sh FOLDER PROGRAM.exe [ARGS...]
#
# FOLDER holds the prefix (made on first use; concurrent ctest jobs wait for the one making
# it) and the HOME wine sees; MOJITAN_WINE_DIR, when set, wins over it. The program's standard
# output, error and exit code are its own.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 FOLDER PROGRAM.exe [ARGS...]" >&2
  exit 2
fi
folder=${MOJITAN_WINE_DIR:-$1}
shift
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh" "$folder"
mojitan_wine_init
exec "$MOJITAN_WINE" "$@"
