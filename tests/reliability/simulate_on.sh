#!/bin/bash
# Runs the classroom simulation in a fresh class folder under PARENT (a local disk folder or
# a tmpfs one), removed afterwards:  simulate_on.sh SIMULATION PARENT [options…]
set -eu
simulation=$1 parent=$2; shift 2
mkdir -p "$parent"
root=$(mktemp -d "$parent/mojitan-class.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir "$root/q"
echo "file system of $parent: $(stat -f -c %T "$parent")"
"$simulation" --root "$root" "$@"
