#!/bin/bash
# Benchmark, not a test: how long a save, a teacher's read and a teacher's pass wait when the
# server stops answering (smbd and the child serving the connection stopped with SIGSTOP:
# the connection stays open, no reply comes),
# with the FUSE client's default timeouts and with shorter ones.
#   hung_server_benchmark.sh BIN_DIR ["smbnetfs options" …]
# Default option sets: none (the client's defaults), and "smb_timeout=5000".
set -u
bin=${1:?folder of the test programs}; shift
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" = 0 ] && [ -e /dev/fuse ] || { echo "needs root and /dev/fuse"; exit 77; }
[ $# -gt 0 ] || set -- "" "smb_timeout=5000"
# One share per set of measures: a client that gave the server up answers at once afterwards.
measure() {  # options, then what to measure
  local options=$1; shift
  base=$(mktemp -d /tmp/mojitan-hung.XXXXXX)
  export PORT=$((20000 + RANDOM % 20000)) SMBNETFS_OPTIONS=$options
  share=$(bash "$here/smb-share.sh" up "$base/server") || { echo "the share did not start"; exit 1; }
  mkdir -p "$base/drives" && ln -s "$share" "$base/drives/q"
  "$bin/hung_server_wait" "$base/drives" save >/dev/null  # the file and the folder exist
  server=$(cat "$base/server/smbd.pid")
  servers="$server $(ps -o pid= --ppid "$server")"
  kill -STOP $servers
  for what in "$@"; do "$bin/hung_server_wait" "$base/drives" $what; done
  kill -CONT $servers
  bash "$here/smb-share.sh" down "$base/server" >/dev/null 2>&1
  sleep 0.2
  rm -rf "$base"
}
for options in "$@"; do
  echo "## smbnetfs options: ${options:-(defaults)}"
  measure "$options" save read pass
  measure "$options" pass-terminated
done
