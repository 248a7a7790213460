#!/bin/sh
# Starts one of the Mojitan programs in the curriculum folder, where it finds 種類.txt, the
# kanji lists, 漢字データ and the pictures. Installed as bin/mojitan and bin/mojitan-teacher;
# the program itself lies in libexec/mojitan, the curriculum in share/mojitan.
here=$(dirname "$(readlink -f "$0")")
program=$(basename "$0")
# A file named on the command line (mojitan-report --output) is meant where the caller stands.
MOJITAN_CALLER_FOLDER=$PWD
export MOJITAN_CALLER_FOLDER
cd "$here/../share/mojitan" || { echo "$program: the curriculum folder $here/../share/mojitan is missing" >&2; exit 1; }
exec "$here/../libexec/mojitan/$program" "$@"
