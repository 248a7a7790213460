#!/bin/sh
# Starts one of the Mojitan programs on the installed curriculum. Installed in bin under each
# program's name; the program itself lies in libexec/mojitan, the curriculum in share/mojitan.
#
# Started from the desktop menu, a program's stderr would go nowhere anyone can read it, so
# when stderr is not a terminal it goes to the system journal (identifier: the program's
# name; `journalctl -t mojitan`) where one runs, else to the log file
# ~/.local/state/mojitan/<program>.log of the account.
here=$(dirname "$(readlink -f "$0")")
program=$(basename "$0")
MOJITAN_CURRICULUM=${MOJITAN_CURRICULUM:-$here/../share/mojitan}
export MOJITAN_CURRICULUM
binary=$here/../libexec/mojitan/$program

if [ ! -t 2 ]; then
    if [ -S /run/systemd/journal/stdout ] && command -v systemd-cat >/dev/null 2>&1; then
        exec systemd-cat --identifier="$program" "$binary" "$@"
    fi
    log_folder=${XDG_STATE_HOME:-${HOME:-/nonexistent}/.local/state}/mojitan
    if mkdir -p "$log_folder" 2>/dev/null && : >>"$log_folder/$program.log" 2>/dev/null; then
        exec 2>>"$log_folder/$program.log"
        echo "$(date '+%Y-%m-%d %H:%M:%S') $program started" >&2
    fi
fi
exec "$binary" "$@"
