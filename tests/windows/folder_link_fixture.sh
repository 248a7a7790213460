#!/bin/bash
# Runs the Windows file-layer tests that need the host's help: wine makes no links of its
# own, so a folder link below the drive is made here (drive Q's mjtn leading to a folder
# beside the drives); and a UNC share \\mojitan-test\share is a folder mapped in the wine
# prefix. The tests are told the folders by their Windows names (drive Z: is /).
#   folder_link_fixture.sh WINE_RUN WINE_FOLDER TEST.exe
set -euo pipefail
wine_run=$1 wine_folder=$2 test_exe=$3
work=$(mktemp -d)
source "$(dirname "$0")/../../setup/windows/wine_env.sh" "$wine_folder"
mojitan_wine_init
unc_link=$WINEPREFIX/dosdevices/unc/mojitan-test/share
trap 'rm -rf "$work" "$unc_link"' EXIT
mkdir -p "$work/drives/q" "$work/outside" "$work/unc" "$(dirname "$unc_link")"
ln -s "$work/outside" "$work/drives/q/mjtn"
# Drive R: PC 7's record and log are host links to PC 8's, which wine shows as plain files.
mkdir -p "$work/drives/r/mjtn/log"
printf '\x40\x00\x00\x89\x45' >"$work/drives/r/mjtn/8.dat"
printf 'line of PC 8\r\n' >"$work/drives/r/mjtn/log/8.csv"
ln -s 8.dat "$work/drives/r/mjtn/7.dat"
ln -s 8.csv "$work/drives/r/mjtn/log/7.csv"
ln -sfn "$work/unc" "$unc_link"
MOJITAN_TEST_LINKED_DRIVES="Z:$work/drives" MOJITAN_TEST_UNC_ROOT='\\mojitan-test\share' \
  "$wine_run" "$wine_folder" "$test_exe" --gtest_filter='WindowsShareOnTheHost.*'
[ "$(od -An -tx1 "$work/drives/r/mjtn/8.dat" | tr -d ' \n')" = 4000008945 ] &&
  [ "$(cat "$work/drives/r/mjtn/log/8.csv")" = "$(printf 'line of PC 8\r')" ] ||
  { echo "PC 8's record or log was changed through PC 7's name" >&2; exit 1; }
[ -z "$(ls -A "$work/outside")" ] || { echo "something was made through the link: $(ls -A "$work/outside")" >&2; exit 1; }
[ "$(od -An -tx1 "$work/unc/q/mjtn/7.dat" | tr -d ' \n')" = 8000008945 ] ||
  { echo "no record 80 00 00 89 45 in the UNC share's q/mjtn/7.dat" >&2; exit 1; }
