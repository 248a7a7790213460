#!/usr/bin/env bash
# Builds the libraries of the web programs as static WebAssembly libraries with Debian's
# emscripten, from Debian 12's own source packages (bookworm's versions with their security
# updates, Debian's patches applied), into CACHE_DIR/prefix: include, lib, lib/pkgconfig,
# lib/cmake/GTest. FreeType (with zlib and libpng, as Debian builds it), and googletest for the
# unit tests that run under node. No SDL: the page has a canvas backend of its own.
#
#   setup/web/build_dependencies.sh CACHE_DIR        (make web-deps: build/web-deps)
#
# The sources come through a private apt configuration in CACHE_DIR/apt, by the same
# routine as for the Windows build (setup/debian_sources.sh): the machine's apt state is never
# touched. The cache is trusted only through CACHE_DIR/stamp, written last (a digest of this
# script, of emscripten's version and of the exact source packages, then of what the prefix
# held when complete); a missing or different stamp builds everything again.
#
# Costs on 15 cores from an empty cache: about 15 s. A run on a complete cache refreshes the
# source index (under a second) and builds nothing; without a network it keeps the index it has.
set -euo pipefail

SUITE=bookworm
PACKAGES=(zlib libpng1.6 freetype)
GOOGLETEST_SOURCE=/usr/src/googletest
# emcc runs on Debian's node modules, which the machine's node does not look for by itself.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

die() { echo "build_dependencies: $*" >&2; exit 1; }

[ $# -eq 1 ] || die "usage: $0 CACHE_DIR"
mkdir -p "$1"
CACHE=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SCRIPT=$HERE/$(basename "${BASH_SOURCE[0]}")
SOURCES_SCRIPT=$(cd "$HERE/.." && pwd)/debian_sources.sh
PREFIX=$CACHE/prefix
STAMP=$CACHE/stamp
JOBS=$(nproc)

for tool in emcc em++ emcmake emconfigure emmake emar cmake ninja make pkg-config apt-get \
            dpkg-source dpkg-query sha256sum flock; do
  command -v "$tool" >/dev/null || die "$tool is missing (make setup installs setup/debian-packages.txt)"
done
[ -f "$GOOGLETEST_SOURCE/CMakeLists.txt" ] || die "$GOOGLETEST_SOURCE is missing (Debian package googletest)"

# One build at a time per cache: a second `make web-deps` waits, then finds it complete.
exec 9>"$CACHE/lock"
flock 9

# --- the source packages --------------------------------------------------------------------

LABEL=web-deps
# shellcheck source=../debian_sources.sh
source "$SOURCES_SCRIPT"

# --- the cache stamp -----------------------------------------------------------------------

manifest() {  # what the prefix holds: every file with its size
  (cd "$PREFIX" && find . -type f -printf '%P %s\n' | LC_ALL=C sort) | sha256sum | cut -d' ' -f1
}
wanted=$(
  echo "prefix $PREFIX"
  sha256sum "$SCRIPT" | sed "s|$HERE/||"
  sha256sum "$SOURCES_SCRIPT" | sed "s|${SOURCES_SCRIPT%/*}/||"
  for package in "${PACKAGES[@]}"; do echo "source $package ${DSC[$package]}"; done
  echo "googletest $(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unpackaged)" \
       "$(cd "$GOOGLETEST_SOURCE" && find . -type f -printf '%P %s\n' | LC_ALL=C sort | sha256sum | cut -d' ' -f1)"
  dpkg-query -W -f='tool ${Package} ${Version}\n' emscripten cmake 2>/dev/null || true
  echo "compiler $(emcc --version 2>/dev/null | sed -n 1p) / $(cmake --version | head -1)"
)
if [ -f "$STAMP" ] && [ -d "$PREFIX" ] \
   && [ "$(sed '$d' "$STAMP")" = "$wanted" ] && [ "$(tail -1 "$STAMP")" = "manifest $(manifest)" ]; then
  echo "web-deps: $PREFIX is complete and current"
  exit 0
fi
[ -f "$STAMP" ] && echo "web-deps: the cache is stale or incomplete: building it again" \
                || echo "web-deps: building the static WebAssembly libraries into $PREFIX"

# --- fetching and unpacking ----------------------------------------------------------------

rm -f "$STAMP"
rm -rf "${PREFIX:?}" "${CACHE:?}/src" "$CACHE/build" "$CACHE/logs"
mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig" "$CACHE/src" "$CACHE/build" "$CACHE/logs"
LOGS=$CACHE/logs

# Unpacks one source package into src/PACKAGE with Debian's changes applied.
fetch() {
  local package=$1 dsc log=$LOGS/$1.fetch.log
  dsc=${DSC[$package]%% *}
  if ! (cd "$DOWNLOADS" && apt-get "${APT_OPTIONS[@]}" -q source --download-only "$package") > "$log" 2>&1; then
    sed 's/^/  /' "$log" >&2
    die "could not fetch the source package $package ($dsc); log: $log"
  fi
  dpkg-source -x "$DOWNLOADS/$dsc" "$CACHE/src/$package" >> "$log" 2>&1 \
    || { tail -20 "$log" >&2; die "dpkg-source could not unpack $dsc; log: $log"; }
}

# --- building ------------------------------------------------------------------------------

# emscripten's CMake platform; its own ports (which download) are never asked for.
CMAKE_WEB=(-G Ninja -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF
           -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX")

build_zlib() {
  # The +dfsg tarball lacks win32/zlib1.rc, which zlib's CMake build wants: its configure
  # script, and the static library alone.
  cp -a "$1/." "$2/"
  (cd "$2" && CFLAGS=-O2 emconfigure ./configure --static --prefix="$PREFIX")
  emmake make -C "$2" -j "$JOBS" libz.a
  install -m 644 "$2/libz.a" "$PREFIX/lib/"
  install -m 644 "$2/zlib.h" "$2/zconf.h" "$PREFIX/include/"
  install -m 644 "$2/zlib.pc" "$PREFIX/lib/pkgconfig/"
}
build_libpng() {
  cmake -S "$1" -B "$2" "${CMAKE_WEB[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -Dld-version-script=OFF -DZLIB_LIBRARY="$PREFIX/lib/libz.a" \
        -DZLIB_INCLUDE_DIR="$PREFIX/include"
  cmake --build "$2" -j "$JOBS" --target install
}
build_freetype() {
  # The smooth rasterizer flattens curves by forward differences on x86-64 and arm64 and by
  # bisection elsewhere, which gives a few edge pixels of a large glyph one level apart: the
  # page flattens them as the Linux and the Windows build do (the same integer arithmetic,
  # without the SSE2 shortcut), so its pictures are theirs pixel for pixel.
  local rasterizer=$1/src/smooth/ftgrays.c
  grep -q '^#if FT_SSE2                || \\$' "$rasterizer" || { echo "ftgrays.c: the curve flattening's choice is not where it was" >&2; return 1; }
  sed -i 's/^#if FT_SSE2                || \\$/#if FT_SSE2 || defined( __wasm__ ) || \\/' "$rasterizer"
  # As for the other builds: zlib and PNG, no HarfBuzz, bzip2 or Brotli.
  cmake -S "$1" -B "$2" "${CMAKE_WEB[@]}" -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
        -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" \
        -DPNG_LIBRARY="$PREFIX/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$PREFIX/include"
  cmake --build "$2" -j "$JOBS" --target install
}
build_googletest() {
  # No threads in the page's build.
  cmake -S "$1" -B "$2" "${CMAKE_WEB[@]}" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
  cmake --build "$2" -j "$JOBS" --target install
}

# Runs one build with its output in logs/NAME.log and prints one line with its time.
step() {
  local name=$1 version=$2 source=$3 start=$EPOCHREALTIME
  mkdir -p "$CACHE/build/$name"
  if ! "build_$name" "$source" "$CACHE/build/$name" > "$LOGS/$name.log" 2>&1; then
    tail -30 "$LOGS/$name.log" | sed 's/^/  /' >&2
    die "building $name failed; log: $LOGS/$name.log"
  fi
  awk -v name="$name" -v version="$version" -v s="$start" -v e="$EPOCHREALTIME" \
    'BEGIN { printf "web-deps: %-10s %-26s %6.1f s\n", name, version, e - s }'
}

total_start=$EPOCHREALTIME
for package in "${PACKAGES[@]}"; do fetch "$package"; done
awk -v s="$total_start" -v e="$EPOCHREALTIME" \
  'BEGIN { printf "web-deps: %-37s %6.1f s\n", "sources fetched and unpacked", e - s }'
version_of() { awk '/^Version:/ { print $2; exit }' "$DOWNLOADS/${DSC[$1]%% *}"; }
# googletest needs nothing of the others: it builds beside the chain zlib → libpng → freetype.
background=()
stop_background() { for pid in "${background[@]}"; do kill -- "-$pid" 2>/dev/null || true; done; }
trap stop_background EXIT
trap 'exit 130' INT TERM
set -m
step googletest "$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo '?')" "$GOOGLETEST_SOURCE" &
background+=($!)
set +m
step zlib "$(version_of zlib)" "$CACHE/src/zlib"
step libpng "$(version_of libpng1.6)" "$CACHE/src/libpng1.6"
step freetype "$(version_of freetype)" "$CACHE/src/freetype"
for pid in "${background[@]}"; do wait "$pid" || die "a build beside the others failed (above)"; done
background=()

# The licences of what the pages link in, served beside them: each source package's Debian
# copyright file.
licences=$PREFIX/share/licenses
mkdir -p "$licences"
for package in "${PACKAGES[@]}"; do
  cp "$CACHE/src/$package/debian/copyright" "$licences/$package.txt"
done

{ echo "$wanted"; echo "manifest $(manifest)"; } > "$STAMP.new"
mv "$STAMP.new" "$STAMP"
awk -v s="$total_start" -v e="$EPOCHREALTIME" \
  'BEGIN { printf "web-deps: %-37s %6.1f s\n", "all built", e - s }'
