#!/bin/bash
# Benchmark, not a test: the Windows build's pupil and teacher programs under wine, measured
# from outside by the same benchmark programs as the Linux build's (tests/window/
# wait_benchmark.sh): start-up to the first picture, CPU of the program's own process at
# every wait, press → first changed pixel, and the teacher's refresh of 40 files. These are
# wine's figures on this machine, not Windows'.
#   tests/windows/wine_benchmark.sh BUILD WINDOWS_BUILD [SECONDS]
set -euo pipefail
build=$(realpath "$1")
windows=$(realpath "$2")
seconds=${3:-20}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'bash "$source_dir/setup/windows/wine_env.sh" "$work/wine" stop >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
bash "$source_dir/setup/windows/wine_env.sh" "$work/wine" init
# The benchmarks start a program by its path in the fixture's folder: a wrapper runs the
# .exe in the prefix from there (wine starts it in the same process, so its pid is the
# program's).
for program in mojitan mojitan-teacher; do
  cat >"$work/$program" <<WRAPPER
#!/bin/sh
exec "$source_dir/setup/windows/wine_run.sh" "$work/wine" "$windows/Mojitan/$program.exe" "\$@"
WRAPPER
  chmod +x "$work/$program"
done
echo "== $windows (wine $(wine64 --version 2>/dev/null || wine --version))"
"$build/bin/pupil_wait_benchmark" "$work/mojitan" "$build/data" "$seconds"
if [ -f "$windows/Mojitan/mojitan-teacher.exe" ]; then
  "$build/bin/teacher_window_benchmark" "$seconds" "$work/mojitan-teacher" "$build/data"
fi
