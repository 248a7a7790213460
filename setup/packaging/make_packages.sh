#!/bin/bash
# `make package`: the four Debian packages from a Release build of their own.
#   make_packages.sh SOURCE_DIR BUILD_DIR OUT_DIR KANJIVG_DIR WEB_SITE
# WEB_SITE is the web build (make web: build/web), which mojitan-server holds as it is.
# BUILD_DIR is configured as Release (the packages' binaries are stripped by CPack); only
# what the packages hold is built; OUT_DIR receives the .deb files and nothing else.
set -euo pipefail
source_dir=$1 build_dir=$2 out_dir=$3 kanjivg_dir=$4 web_site=$5
jobs=${JOBS:-$(nproc)}

# Debian's build flags, hardening included: fortified functions, stack protector, full RELRO
# and bind-now, build paths mapped away.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Source files are named from the top of the tree ("pupil/modes.cpp"), as in every build.
cxxflags=$(dpkg-buildflags --get CXXFLAGS | sed "s|-ffile-prefix-map=[^ ]*|-ffile-prefix-map=$source_dir/=|")
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DMOJITAN_KANJIVG_DIR="$kanjivg_dir" -DMOJITAN_SERVER_WEB_SITE="$web_site" >/dev/null
cmake --build "$build_dir" -j "$jobs" --target mojitan_installed
rm -rf "$build_dir/cpack"
(cd "$build_dir" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
mkdir -p "$out_dir"
rm -f "$out_dir"/*.deb
cp "$build_dir"/cpack/*.deb "$out_dir"/
for deb in "$out_dir"/*.deb; do
    printf '%s  %s bytes (installed %s KiB)\n' "$(basename "$deb")" "$(stat -c %s "$deb")" \
        "$(dpkg-deb -f "$deb" Installed-Size)"
done
