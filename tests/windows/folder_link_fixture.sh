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
ln -sfn "$work/unc" "$unc_link"
MOJITAN_TEST_LINKED_DRIVES="Z:$work/drives" MOJITAN_TEST_UNC_ROOT='\\mojitan-test\share' \
  "$wine_run" "$wine_folder" "$test_exe" --gtest_filter='WindowsShareOnTheHost.*'
[ -z "$(ls -A "$work/outside")" ] || { echo "something was made through the link: $(ls -A "$work/outside")" >&2; exit 1; }
[ "$(od -An -tx1 "$work/unc/q/mjtn/7.dat" | tr -d ' \n')" = 8000008945 ] ||
  { echo "no record 80 00 00 89 45 in the UNC share's q/mjtn/7.dat" >&2; exit 1; }
