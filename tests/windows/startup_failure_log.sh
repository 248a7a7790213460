#!/bin/bash
# A Windows program started without a console (from the Start menu or a shortcut: no stderr)
# that cannot start says why in %LOCALAPPDATA%\Mojitan\<program>.log, and exits with 1.
# `wine start` starts it as Explorer would, with no standard handles.
#   startup_failure_log.sh WINE_FOLDER LAYOUT
set -euo pipefail
wine_folder=$1 layout=$2
if [ ! -f "$layout/mojitan.exe" ]; then
  echo "no Windows build: $layout/mojitan.exe is missing (make windows)" >&2
  [ "${MOJITAN_REQUIRE_WINDOWS:-0}" = 1 ] && exit 1
  exit 77
fi
source "$(dirname "$0")/../../setup/windows/wine_env.sh" "$wine_folder"
mojitan_wine_init
failed=0
for program in mojitan mojitan-teacher; do
  # The prefix's one user (wine names it after the account running it).
  log=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Local)/Mojitan/$program.log
  rm -f "$log"
  status=0
  MOJITAN_CURRICULUM='Z:\nowhere-a-curriculum' DISPLAY= "$MOJITAN_WINE" start /wait /unix "$layout/$program.exe" || status=$?
  if [ "$status" != 1 ]; then echo "$program: exit status $status, not 1" >&2; failed=1; fi
  if ! grep -q "^$program: the curriculum folder Z:\\\\nowhere-a-curriculum cannot be opened" "$log" 2>/dev/null; then
    echo "$program: no start-up failure in $log:" >&2
    cat "$log" >&2 2>/dev/null || true
    failed=1
  fi
done
mojitan_wine_stop
exit $failed
