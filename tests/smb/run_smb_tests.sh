#!/bin/bash
# The record layer and the classroom simulation on a real SMB share: starts Samba on a
# loopback port with two FUSE mounts of its share (the pupils' PC and the teacher's PC), runs
# the tests, stops everything.   run_smb_tests.sh BIN_DIR [simulation options…]
# Exits 77 (skipped) with a message when the packages, root or FUSE are missing.
set -u
bin=${1:?folder of the test programs}; shift
here=$(cd "$(dirname "$0")" && pwd)
missing=""
for tool in smbd smbclient smbnetfs; do command -v $tool >/dev/null || missing="$missing $tool"; done
command -v fusermount >/dev/null || command -v fusermount3 >/dev/null || missing="$missing fusermount"
if [ -n "$missing" ]; then
  echo "SKIPPED: the SMB tests need samba, smbclient, smbnetfs and fuse3 (missing:$missing); make setup installs them"
  exit 77
fi
if [ "$(id -u)" != 0 ] || [ ! -e /dev/fuse ]; then
  echo "SKIPPED: the SMB tests need root and /dev/fuse to start the share"
  exit 77
fi

base=$(mktemp -d /tmp/mojitan-smb.XXXXXX)
port=$((20000 + RANDOM % 20000))
while ss -ltn 2>/dev/null | grep -q ":$port "; do port=$((20000 + RANDOM % 20000)); done
export PORT=$port
cleanup() {
  [ -d "$base/wine" ] && bash "$here/../../setup/windows/wine_env.sh" "$base/wine" stop >/dev/null 2>&1
  fusermount -uz "$base/teacher/mnt" 2>/dev/null || fusermount3 -uz "$base/teacher/mnt" 2>/dev/null
  bash "$here/smb-share.sh" down "$base/server" >/dev/null 2>&1
  sleep 0.2
  rm -rf "$base"
}
trap cleanup EXIT
pupil_share=$(bash "$here/smb-share.sh" up "$base/server") || { echo "the share did not start"; cat "$base"/server/log/* 2>/dev/null | tail -20; exit 1; }
teacher_share=$(bash "$here/smb-share.sh" attach "$base/teacher") || { echo "the second mount failed"; exit 1; }
mkdir -p "$base/pupil-drives" "$base/teacher-drives"
ln -s "$pupil_share" "$base/pupil-drives/q"
ln -s "$teacher_share" "$base/teacher-drives/q"
echo "share on port $port: pupils at $pupil_share, teacher at $teacher_share"

status=0
# The Windows build (MOJITAN_SMB_WINDOWS_BUILD) as a pupil's PC of the share: drive Q of a wine
# prefix of its own mapped onto the pupils' mount.
probe=${MOJITAN_SMB_WINDOWS_BUILD:-/nonexistent}/bin/record_probe.exe
if [ -f "$probe" ]; then
  bash "$here/../../setup/windows/wine_env.sh" "$base/wine" drive q "$pupil_share" >/dev/null
  export MOJITAN_SMB_WINDOWS_PROBE="$here/../../setup/windows/wine_run.sh $base/wine $probe"
elif [ "${MOJITAN_REQUIRE_WINDOWS:-}" = 1 ]; then
  echo "no Windows build's record_probe.exe in ${MOJITAN_SMB_WINDOWS_BUILD:-(MOJITAN_SMB_WINDOWS_BUILD not set)} (make windows)"
  status=1
fi
echo "== the classroom simulation, savers on one mount, the teacher on the other"
"$bin/classroom_simulation" --root "$base/pupil-drives" --teacher-root "$base/teacher-drives" "$@" || status=1
rm -rf "$base/server/share/mjtn"

export MOJITAN_SMB_PUPIL_ROOT=$base/pupil-drives MOJITAN_SMB_TEACHER_ROOT=$base/teacher-drives
export MOJITAN_SMB_SERVER_FOLDER=$base/server/share
export MOJITAN_SMB_DETACH_TEACHER="fusermount -uz $base/teacher/mnt 2>/dev/null || fusermount3 -uz $base/teacher/mnt"
# Stops the server and waits until it is gone (the record layer's very last case).
export MOJITAN_SMB_STOP_SERVER="kill -TERM \$(cat $base/server/smbd.pid) && while kill -0 \$(cat $base/server/smbd.pid) 2>/dev/null; do sleep 0.1; done"
if [ -x "$bin/smb_programs_test" ]; then
  echo "== the programs"
  "$bin/smb_programs_test" || status=1
fi
if [ -x "$bin/smb_lesson_test" ]; then
  echo "== the lesson log and the report"
  "$bin/smb_lesson_test" || status=1
fi
echo "== the record layer (its last cases unmount the teacher's share and stop the server)"
"$bin/smb_records_test" || status=1
exit $status
