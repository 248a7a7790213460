#!/bin/bash
# The wine environment of the Windows tests: a private wine prefix under a folder of the build
# tree, never ~/.wine, with HOME (and the XDG folders) pointed there too, so that wine writes
# no ~/.local, ~/.config/menus or desktop entries of the machine's user.
#
# Sourced by a bash script, it exports the environment and defines the functions below:
#
#   source setup/windows/wine_env.sh FOLDER
#   mojitan_wine_init            make FOLDER/prefix if it is not there (wineboot -i); several
#                                processes may call it at once: one makes it, the rest wait
#   mojitan_wine_fresh           throw the prefix away and make a new one
#   mojitan_wine_stop            end what wine still runs in the prefix (its server, the
#                                desktop and service processes that outlive a program by
#                                seconds), e.g. before the X server of a test goes away
#   mojitan_wine_drive L TARGET  map drive letter L: to the folder TARGET (a missing TARGET
#                                looks to the programs like a missing drive)
#   "$MOJITAN_WINE" PROGRAM.exe ARGS...    run a program (wine_run.sh does init, then this)
#
# Called as a command it does one of these and prints the time taken:
#
#   setup/windows/wine_env.sh FOLDER init|fresh|stop
#   setup/windows/wine_env.sh FOLDER drive L TARGET
#
# Nothing leaves the machine: the .NET and HTML engines (mscoree, mshtml) are switched off so
# that wineboot never offers to download Mono or Gecko, winemenubuilder writes no menu entries,
# and winebus.sys, whose device polling costs a few per cent of a core all session long and
# which only game controllers need, does not start. wineboot then opens no socket but to the
# wineserver, D-Bus, nscd and CUPS on loopback (port 631, for its printer list), and makes the
# prefix just the same with no network at all (unshare -n).

_mojitan_wine_dir=${1:-}
if [ -z "$_mojitan_wine_dir" ]; then
  echo "wine_env.sh: no folder: pass the folder for the wine prefix" >&2
  return 2 2>/dev/null || exit 2
fi
mkdir -p "$_mojitan_wine_dir" || { return 1 2>/dev/null || exit 1; }
MOJITAN_WINE_DIR=$(cd "$_mojitan_wine_dir" && pwd)
unset _mojitan_wine_dir

# wine64 itself: Debian's /usr/bin/wine looks for a 32-bit wine first and says so each time.
if command -v wine64 >/dev/null 2>&1; then
  MOJITAN_WINE=$(command -v wine64)
elif [ -x /usr/lib/wine/wine64 ]; then
  MOJITAN_WINE=/usr/lib/wine/wine64
else
  MOJITAN_WINE=$(command -v wine || echo wine)
fi

export MOJITAN_WINE_DIR MOJITAN_WINE
export WINEPREFIX=$MOJITAN_WINE_DIR/prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winebus.sys=d;mscoree=d;mshtml=d"
export HOME=$MOJITAN_WINE_DIR/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
# Debian's wine launcher wants its loader named when it runs wine64 for wine.
export WINELOADER=$MOJITAN_WINE

# The server of this prefix (wineserver beside wine64; Debian's /usr/bin one otherwise).
_mojitan_wineserver() {
  if [ -x "${MOJITAN_WINE%/*}/wineserver" ]; then "${MOJITAN_WINE%/*}/wineserver" "$@"; else wineserver "$@"; fi
}

mojitan_wine_init() {
  mkdir -p "$HOME" || return 1
  (
    flock 9 || exit 1
    [ -f "$WINEPREFIX/.mojitan-ready" ] && exit 0
    rm -rf "$WINEPREFIX"
    # wineboot returns before the server has written the registry out. Stopping the server
    # (nothing else runs in a prefix being made) writes it at once; waiting for it to leave by
    # itself (wineserver -w) costs 5 s more.
    # Nothing wine starts may keep the lock: wineboot's services (winedevice.exe) can outlive
    # it, and a lock they hold would stop every later run of the prefix in its flock.
    if ! "$MOJITAN_WINE" wineboot.exe -i >"$MOJITAN_WINE_DIR/wineboot.log" 2>&1 9>&-; then
      echo "wine_env.sh: wineboot -i failed in $WINEPREFIX (log: $MOJITAN_WINE_DIR/wineboot.log)" >&2
      exit 1
    fi
    _mojitan_wineserver -k 2>/dev/null 9>&- || true
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wine_env.sh: wineboot left no registry in $WINEPREFIX" >&2; exit 1; }
    touch "$WINEPREFIX/.mojitan-ready"
  ) 9>"$MOJITAN_WINE_DIR/.lock"
}

mojitan_wine_fresh() {
  (
    flock 9 || exit 1
    _mojitan_wineserver -k 2>/dev/null 9>&- || true
    rm -rf "$WINEPREFIX"
  ) 9>"$MOJITAN_WINE_DIR/.lock" || return 1
  mojitan_wine_init
}

mojitan_wine_stop() {
  _mojitan_wineserver -k 2>/dev/null || true
}

mojitan_wine_drive() {
  local letter target
  letter=${1:-}; letter=${letter,,}
  target=${2:-}
  case $letter in
    [abd-y]) ;;
    *) echo "wine_env.sh: drive letter must be A, B or D-Y (C: is the prefix's own, Z: the machine's root), not '${1:-}'" >&2
       return 2 ;;
  esac
  [ -n "$target" ] || { echo "wine_env.sh: no folder for drive ${letter^^}:" >&2; return 2; }
  [ "${target#/}" != "$target" ] || target=$PWD/$target
  mkdir -p "$WINEPREFIX/dosdevices" || return 1
  ln -sfn "$target" "$WINEPREFIX/dosdevices/$letter:"
}

# As a command rather than sourced.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  action=${2:-init}
  start=$EPOCHREALTIME
  case $action in
    init) mojitan_wine_init ;;
    fresh) mojitan_wine_fresh ;;
    stop) mojitan_wine_stop ;;
    drive) mojitan_wine_init && mojitan_wine_drive "${3:-}" "${4:-}" ;;
    *) echo "usage: $0 FOLDER [init|fresh|stop|drive LETTER FOLDER]" >&2; exit 2 ;;
  esac
  awk -v s="$start" -v e="$EPOCHREALTIME" -v p="$WINEPREFIX" -v a="$action" \
    'BEGIN { printf "wine_env.sh: %s %s: %.1f s\n", a, p, e - s }'
fi
