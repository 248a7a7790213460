#!/bin/bash
# Runs the Windows file-layer test of a folder link below the drive: wine makes no links of
# its own, so the link is made here on the host (drive Q's mjtn leading to a folder beside
# the drives), and the test is told the drive root by its Windows name (drive Z: is /).
#   folder_link_fixture.sh WINE_RUN WINE_FOLDER TEST.exe
set -euo pipefail
wine_run=$1 wine_folder=$2 test_exe=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drives/q" "$work/outside"
ln -s "$work/outside" "$work/drives/q/mjtn"
MOJITAN_TEST_LINKED_DRIVES="Z:$work/drives" "$wine_run" "$wine_folder" "$test_exe" \
  --gtest_filter='WindowsShare.AFolderLinkBelowTheDriveIsRefused*'
[ -z "$(ls -A "$work/outside")" ] || { echo "something was made through the link: $(ls -A "$work/outside")" >&2; exit 1; }
