#!/bin/sh
# Benchmark, not a test: the waits of both programs measured from outside, two builds in one
# run (for instance the main commit's, built in a scratch worktree, before this one):
#   tests/window/wait_benchmark.sh BUILD [OTHER_BUILD] [SECONDS]
# OTHER_BUILD's programs (when given) run first, then BUILD's, all on BUILD's curriculum and
# with BUILD's benchmark programs; SECONDS (default 20) is the idle time measured per wait.
set -eu
build=$(realpath "$1")
other=${2:+$(realpath "$2")}
seconds=${3:-20}
for programs in $other $build; do
    echo "== $programs"
    "$build/bin/pupil_wait_benchmark" "$programs/bin/mojitan" "$build/data" "$seconds"
    "$build/bin/teacher_window_benchmark" "$seconds" "$programs/bin/mojitan-teacher" "$build/data"
done
