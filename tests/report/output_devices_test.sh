#!/bin/sh
# The documents the commands write, when --output names a device: in a private mount namespace
# whose /dev is a tmpfs of this test's own (the machine's /dev is never touched), a character
# device is written into and stays a device, a full one fails with status 1, a block device is
# refused with nothing changed, and no CSV is made beside a device.
# Usage: output_devices_test.sh BUILD_FOLDER (needs root for the namespace; skipped, 77, without).
set -eu
build=$(cd "$1" && pwd)
if [ "$(id -u)" != 0 ]; then echo "output_devices_test: needs root for a private /dev; skipped"; exit 77; fi
if [ "${MOJITAN_PRIVATE_DEV:-}" != yes ]; then
  MOJITAN_PRIVATE_DEV=yes exec unshare --mount --propagation private "$0" "$@"
fi

mount -t tmpfs -o mode=0755 mojitan-test-dev /dev
mknod -m 666 /dev/null c 1 3
mknod -m 666 /dev/zero c 1 5
mknod -m 666 /dev/full c 1 7
mknod -m 666 /dev/urandom c 1 9
mknod -m 660 /dev/block b 7 200   # never opened: refused for what it is
ln -s /proc/self/fd /dev/fd
ln -s /proc/self/fd/1 /dev/stdout
ln -s null /dev/linked-null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drives/q/mjtn/log"
: >"$work/empty.conf"
failures=0
check() {  # description, then the command's status and what it should be
  if [ "$2" != "$3" ]; then echo "FAIL: $1: status $2, expected $3"; failures=$((failures + 1)); fi
}
device() {  # path, type letter (c or b): still that device
  if [ -L "$1" ] || [ ! -"$2" "$1" ]; then
    echo "FAIL: $1 is no longer a device"; failures=$((failures + 1))
  fi
}
report() {
  (cd "$build/data" && MOJITAN_CONFIG="$work/empty.conf" MOJITAN_DRIVE_ROOT="$work/drives" \
     "$build/bin/mojitan-report" --drive Q "$@" 2>"$work/stderr") && return 0 || return $?
}
sheets() {
  (cd "$build/data" && MOJITAN_CONFIG="$work/empty.conf" \
     "$build/bin/mojitan-print" --category 1年生 --kanji 右 "$@" >/dev/null 2>"$work/stderr") && return 0 || return $?
}
listing() { ls -la /dev; }
before=$(listing)

status=0; report --output /dev/null || status=$?
check "report --output /dev/null" $status 0; device /dev/null c
status=0; report --output /dev/linked-null || status=$?
check "report --output a link to /dev/null" $status 0; device /dev/null c
[ -L /dev/linked-null ] || { echo "FAIL: the link was replaced"; failures=$((failures + 1)); }
status=0; sheets --output /dev/null || status=$?
check "print --output /dev/null" $status 0; device /dev/null c

status=0; report --output /dev/full || status=$?
check "report --output /dev/full" $status 1; device /dev/full c
grep -q "/dev/full" "$work/stderr" || { echo "FAIL: the failure does not name /dev/full"; cat "$work/stderr"; failures=$((failures + 1)); }

status=0; report --output /dev/block || status=$?
check "report --output a block device" $status 1; device /dev/block b
grep -q "a block device" "$work/stderr" || { echo "FAIL: no clear message"; cat "$work/stderr"; failures=$((failures + 1)); }
status=0; sheets --output /dev/block || status=$?
check "print --output a block device" $status 75; device /dev/block b

# The PDF itself reaches a device that reads it: standard output of a pipe.
pdf=$( (cd "$build/data" && MOJITAN_CONFIG="$work/empty.conf" MOJITAN_DRIVE_ROOT="$work/drives" \
         "$build/bin/mojitan-report" --drive Q --output /dev/stdout 2>/dev/null) | head -c 5)
[ "$pdf" = "%PDF-" ] || { echo "FAIL: --output /dev/stdout gave \"$pdf\""; failures=$((failures + 1)); }

after=$(listing)
if [ "$before" != "$after" ]; then
  echo "FAIL: /dev changed:"; echo "$before" >"$work/before"; echo "$after" >"$work/after"; diff "$work/before" "$work/after" || true
  failures=$((failures + 1))
fi
[ $failures = 0 ] && echo "output_devices_test: all passed" || exit 1
