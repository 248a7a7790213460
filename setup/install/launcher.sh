#!/bin/sh
# Starts one of the Mojitan programs on the installed curriculum. Installed in bin under each
# program's name; the program itself lies in libexec/mojitan, the curriculum in share/mojitan.
#
# Started from the desktop menu (its entry passes --from-menu, which the launcher takes off),
# a program's stderr would go nowhere anyone can read it, so it goes to the system journal
# (identifier: the program's name; `journalctl -t mojitan`) where one runs, else to the log
# file ~/.local/state/mojitan/<program>.log of the account. Started any other way (a shell, a
# script, cron) stderr stays where the caller sent it.
here=$(dirname "$(readlink -f "$0")")
program=$(basename "$0")
# A file named on the command line (mojitan-report --output) is meant where the caller stands.
MOJITAN_CALLER_FOLDER=$PWD
export MOJITAN_CALLER_FOLDER
MOJITAN_CURRICULUM=${MOJITAN_CURRICULUM:-$here/../share/mojitan}
export MOJITAN_CURRICULUM
binary=$here/../libexec/mojitan/$program

from_menu=no
if [ "${1:-}" = --from-menu ]; then
    from_menu=yes
    shift
fi

# The start-up message box draws its text in the character set of the locale: without a
# UTF-8 one (LANG unset, C, POSIX) its Japanese lines would be blank. C.UTF-8 is always there.
case $(locale charmap 2>/dev/null) in
UTF-8) ;;
*)
    if [ -n "${LC_ALL:-}" ]; then
        LANG=$LC_ALL
        export LANG
        unset LC_ALL
    fi
    LC_CTYPE=C.UTF-8
    export LC_CTYPE
    ;;
esac

if [ "$from_menu" = yes ]; then
    log_folder=${XDG_STATE_HOME:-${HOME:-/nonexistent}/.local/state}/mojitan
    if [ -S /run/systemd/journal/stdout ] && command -v systemd-cat >/dev/null 2>&1; then
        journal=yes
    elif mkdir -p "$log_folder" 2>/dev/null && : >>"$log_folder/$program.log" 2>/dev/null; then
        exec 2>>"$log_folder/$program.log"
        echo "$(date '+%Y-%m-%d %H:%M:%S') $program started" >&2
    fi
fi
# The programs read the curriculum from their current folder; the windowed ones also enter
# and check MOJITAN_CURRICULUM themselves, and show a message box when it cannot be read.
cd "$MOJITAN_CURRICULUM" 2>/dev/null || echo "$program: the curriculum folder $MOJITAN_CURRICULUM cannot be opened" >&2
if [ "${journal:-}" = yes ]; then
    exec systemd-cat --identifier="$program" "$binary" "$@"
fi
exec "$binary" "$@"
