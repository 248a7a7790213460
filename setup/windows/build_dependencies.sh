#!/usr/bin/env bash
# Builds the libraries of the Windows programs as static mingw-w64 libraries, from Debian 12's
# own source packages (bookworm's versions with their security updates, Debian's patches
# applied), into CACHE_DIR/prefix: include, lib, lib/pkgconfig, lib/cmake/GTest.
#
#   setup/windows/build_dependencies.sh CACHE_DIR        (make windows-deps: build/windows-deps)
#
# The sources come through a private apt configuration in CACHE_DIR/apt
# (setup/debian_sources.sh, shared with the web build): deb-src entries made from the
# machine's own sources (its bookworm suites), its own lists and cache, so the machine's apt
# state is never touched. The cache is trusted only through CACHE_DIR/stamp, written last: it
# holds a digest of this script and of setup/debian_sources.sh, of the toolchain files and of
# the exact source packages (.dsc names and SHA-256), and a digest of what the prefix held when
# it was complete. A missing or different stamp wipes the prefix and builds everything again.
#
# Costs on 15 cores from an empty cache: about 55 s, most of it SDL2 (its CMake checks run one
# by one), built beside the rest; 56 MB of sources. A run on a complete cache refreshes the
# source index (under a second) and builds nothing; without a network it keeps the index it has.
set -euo pipefail

SUITE=bookworm
PACKAGES=(zlib libpng1.6 freetype libsdl2 pixman cairo)
# Source packages that may be built from the upstream tarball alone when Debian's changes
# cannot be fetched: the archive no longer serves pixman 0.42.2-1's .diff.gz. The tarball is
# still checked against the SHA-256 of the signed .dsc.
ORIG_ONLY_FALLBACK=(pixman)
GOOGLETEST_SOURCE=/usr/src/googletest
TRIPLE=x86_64-w64-mingw32

die() { echo "build_dependencies: $*" >&2; exit 1; }

[ $# -eq 1 ] || die "usage: $0 CACHE_DIR"
mkdir -p "$1"
CACHE=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SCRIPT=$HERE/$(basename "${BASH_SOURCE[0]}")
SOURCES_SCRIPT=$(cd "$HERE/.." && pwd)/debian_sources.sh
TOOLCHAIN=$HERE/mingw-toolchain.cmake
PREFIX=$CACHE/prefix
STAMP=$CACHE/stamp
JOBS=$(nproc)

CC=$TRIPLE-gcc-posix
CXX=$TRIPLE-g++-posix
for tool in "$CC" "$CXX" "$TRIPLE-windres" "$TRIPLE-ar" cmake ninja make patch pkg-config apt-get \
            dpkg-source dpkg-query sha256sum flock; do
  command -v "$tool" >/dev/null || die "$tool is missing (make setup installs setup/debian-packages.txt)"
done
[ -f "$GOOGLETEST_SOURCE/CMakeLists.txt" ] || die "$GOOGLETEST_SOURCE is missing (Debian package googletest)"

# One build at a time per cache: a second `make windows-deps` waits, then finds it complete.
exec 9>"$CACHE/lock"
flock 9

# --- the source packages --------------------------------------------------------------------

LABEL=windows-deps
# shellcheck source=../debian_sources.sh
source "$SOURCES_SCRIPT"

# --- the cache stamp -----------------------------------------------------------------------

manifest() {  # what the prefix holds: every file with its size
  (cd "$PREFIX" && find . -type f -printf '%P %s\n' | LC_ALL=C sort) | sha256sum | cut -d' ' -f1
}
wanted=$(
  echo "prefix $PREFIX"
  sha256sum "$SCRIPT" "$TOOLCHAIN" "$HERE/mingw-static-rules.cmake" "$HERE"/patches/* | sed "s|$HERE/||"
  sha256sum "$SOURCES_SCRIPT" | sed "s|${SOURCES_SCRIPT%/*}/||"
  for package in "${PACKAGES[@]}"; do echo "source $package ${DSC[$package]}"; done
  echo "googletest $(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unpackaged)" \
       "$(cd "$GOOGLETEST_SOURCE" && find . -type f -printf '%P %s\n' | LC_ALL=C sort | sha256sum | cut -d' ' -f1)"
  # The compilers, the mingw-w64 runtime and CMake: the --version lines omit Debian's updates.
  dpkg-query -W -f='tool ${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
    binutils-mingw-w64-x86-64 cmake 2>/dev/null || true
  echo "compiler $("$CXX" --version | head -1) / $(cmake --version | head -1)"
)
if [ -f "$STAMP" ] && [ -d "$PREFIX" ] \
   && [ "$(sed '$d' "$STAMP")" = "$wanted" ] && [ "$(tail -1 "$STAMP")" = "manifest $(manifest)" ]; then
  echo "windows-deps: $PREFIX is complete and current"
  exit 0
fi
[ -f "$STAMP" ] && echo "windows-deps: the cache is stale or incomplete: building it again" \
                || echo "windows-deps: building the static Windows libraries into $PREFIX"

# --- fetching and unpacking ----------------------------------------------------------------

rm -f "$STAMP"
rm -rf "${PREFIX:?}" "${CACHE:?}/src" "$CACHE/build" "$CACHE/logs" "$CACHE/bin"
mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig" "$CACHE/src" "$CACHE/build" "$CACHE/logs" "$CACHE/bin"
LOGS=$CACHE/logs

# Unpacks one source package into src/PACKAGE with Debian's changes applied.
fetch() {
  local package=$1 dsc log=$LOGS/$1.fetch.log
  dsc=${DSC[$package]%% *}
  if ! (cd "$DOWNLOADS" && apt-get "${APT_OPTIONS[@]}" -q source --download-only "$package") > "$log" 2>&1; then
    if [[ " ${ORIG_ONLY_FALLBACK[*]} " == *" $package "* ]] && orig_only "$package" "$dsc" >> "$log" 2>&1; then
      echo "windows-deps: WARNING: $package: Debian's changes could not be fetched; built from the" \
           "upstream tarball its .dsc names (log: $log)" >&2
      return
    fi
    sed 's/^/  /' "$log" >&2
    die "could not fetch the source package $package (${DSC[$package]%% *}); log: $log"
  fi
  dpkg-source -x "$DOWNLOADS/$dsc" "$CACHE/src/$package" >> "$log" 2>&1 \
    || { tail -20 "$log" >&2; die "dpkg-source could not unpack $dsc; log: $log"; }
}
# The upstream tarball alone, checked against the SHA-256 the .dsc gives for it.
orig_only() {
  local package=$1 dsc=$2 orig sum
  [ -f "$DOWNLOADS/$dsc" ] || return 1
  read -r sum orig < <(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 }
                            on && $3 ~ /\.orig\.tar\./ { print $1, $3; exit }' "$DOWNLOADS/$dsc")
  [ -n "${orig:-}" ] && [ -f "$DOWNLOADS/$orig" ] || return 1
  echo "$sum  $DOWNLOADS/$orig" | sha256sum -c - || return 1
  mkdir -p "$CACHE/src/$package"
  tar -xf "$DOWNLOADS/$orig" -C "$CACHE/src/$package" --strip-components=1
}

# --- building ------------------------------------------------------------------------------

CMAKE_CROSS=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DMOJITAN_WINDOWS_DEPS="$PREFIX"
             -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF)

# pkg-config for the autotools builds: only the prefix's .pc files, static link lines (their
# configure checks link against what pkg-config names).
cat > "$CACHE/bin/pkg-config" <<EOF
#!/bin/sh
PKG_CONFIG_LIBDIR='$PREFIX/lib/pkgconfig' PKG_CONFIG_PATH= exec pkg-config --static "\$@"
EOF
chmod +x "$CACHE/bin/pkg-config"
# No debug information, as in the CMake builds (Release).
AUTOTOOLS_ENV=(CC="$CC" CXX="$CXX" AR="$TRIPLE-ar" RANLIB="$TRIPLE-ranlib" PKG_CONFIG="$CACHE/bin/pkg-config"
               CFLAGS=-O2 CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib")

build_zlib() {
  # The +dfsg tarball lacks win32/zlib1.rc, which only the DLL needs: build the static target
  # alone and install it under the name everyone links (-lz).
  cmake -S "$1" -B "$2" "${CMAKE_CROSS[@]}"
  cmake --build "$2" -j "$JOBS" --target zlibstatic
  install -m 644 "$2/libzlibstatic.a" "$PREFIX/lib/libz.a"
  install -m 644 "$1/zlib.h" "$2/zconf.h" "$PREFIX/include/"
  install -m 644 "$2/zlib.pc" "$PREFIX/lib/pkgconfig/"
}
build_libpng() {
  cmake -S "$1" -B "$2" "${CMAKE_CROSS[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -Dld-version-script=OFF
  cmake --build "$2" -j "$JOBS" --target install
}
build_freetype() {
  # The typefaces are TrueType/OpenType outlines; zlib for compressed fonts and PNG for
  # bitmap glyphs as in Debian's build, no HarfBuzz, bzip2 or Brotli.
  cmake -S "$1" -B "$2" "${CMAKE_CROSS[@]}" -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON
  cmake --build "$2" -j "$JOBS" --target install
}
build_libsdl2() {
  # Video, events, timers, threads, message boxes and the rest the programs use; no sound,
  # game controllers, haptics, sensors or battery status.
  cmake -S "$1" -B "$2" "${CMAKE_CROSS[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
        -DSDL_POWER=OFF
  cmake --build "$2" -j "$JOBS" --target install
}
build_pixman() {
  (cd "$2" && env "${AUTOTOOLS_ENV[@]}" "$1/configure" --host="$TRIPLE" --prefix="$PREFIX" \
     --disable-shared --enable-static --disable-gtk --disable-libpng --disable-openmp)
  make -C "$2/pixman" -j "$JOBS" install
  make -C "$2" install-pkgconfigDATA
}
build_cairo() {
  # Debian's patches touch configure.ac and Makefile.am, which would make make rerun automake
  # and autoconf (absent here, and unneeded: the patches that matter change C sources): mark
  # every generated file newer than its inputs.
  (cd "$1" && touch aclocal.m4 && touch configure && find . -name Makefile.in -exec touch {} + \
     && touch config.h.in)
  patch -p1 -d "$1" < "$HERE/patches/cairo-ft-mutex-initialize.patch"
  # CAIRO_WIN32_STATIC_BUILD: no DllMain; the mutexes are set up by the first surface,
  # pattern or font face, and (our patch) by cairo-ft, which a program may call first. Its
  # warning flags include _FORTIFY_SOURCE, whose checks live in libssp on mingw-w64: cairo.pc
  # names it.
  (cd "$2" && env "${AUTOTOOLS_ENV[@]}" CPPFLAGS="-I$PREFIX/include -DCAIRO_WIN32_STATIC_BUILD" \
     "$1/configure" --host="$TRIPLE" --prefix="$PREFIX" --disable-shared --enable-static \
     --enable-win32 --enable-win32-font --enable-pdf --enable-ps --enable-png --enable-ft \
     --disable-fc --disable-svg --disable-xlib --disable-xcb --disable-xlib-xrender --disable-quartz \
     --disable-gl --disable-glesv2 --disable-egl --disable-glx --disable-wgl --disable-script \
     --disable-interpreter --disable-trace --disable-gobject --disable-symbol-lookup \
     --disable-full-testing --disable-valgrind --disable-gtk-doc --without-x)
  make -C "$2/src" -j "$JOBS" install
  sed -i -e '/^Libs.private:/ s/$/ -lssp/' -e '/^Cflags:/ s/$/ -DCAIRO_WIN32_STATIC_BUILD/' \
    "$PREFIX/lib/pkgconfig/cairo.pc"
}
build_googletest() {
  cmake -S "$1" -B "$2" "${CMAKE_CROSS[@]}" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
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
    'BEGIN { printf "windows-deps: %-10s %-26s %6.1f s\n", name, version, e - s }'
}

total_start=$EPOCHREALTIME
for package in "${PACKAGES[@]}"; do fetch "$package"; done
awk -v s="$total_start" -v e="$EPOCHREALTIME" \
  'BEGIN { printf "windows-deps: %-37s %6.1f s\n", "sources fetched and unpacked", e - s }'
version_of() { awk '/^Version:/ { print $2; exit }' "$DOWNLOADS/${DSC[$1]%% *}"; }
# SDL2 and googletest need nothing of the others: they build beside the chain zlib → libpng →
# freetype, pixman → cairo (each in a process group of its own, stopped if the script stops).
background=()
stop_background() { for pid in "${background[@]}"; do kill -- "-$pid" 2>/dev/null || true; done; }
trap stop_background EXIT
trap 'exit 130' INT TERM
set -m
step libsdl2 "$(version_of libsdl2)" "$CACHE/src/libsdl2" & background+=($!)
step googletest "$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo '?')" "$GOOGLETEST_SOURCE" &
background+=($!)
set +m
step zlib "$(version_of zlib)" "$CACHE/src/zlib"
step libpng "$(version_of libpng1.6)" "$CACHE/src/libpng1.6"
step freetype "$(version_of freetype)" "$CACHE/src/freetype"
step pixman "$(version_of pixman)" "$CACHE/src/pixman"
step cairo "$(version_of cairo)" "$CACHE/src/cairo"
for pid in "${background[@]}"; do wait "$pid" || die "a build beside the others failed (above)"; done
background=()

# The licences of what the programs link in, for the installed folder's licenses\: each source
# package's Debian copyright file (pixman, built from its upstream tarball, its COPYING), and
# those of the toolchain's runtime linked statically (libstdc++, libgcc, winpthreads).
licences=$PREFIX/share/licenses
mkdir -p "$licences"
for package in "${PACKAGES[@]}"; do
  if [ -f "$CACHE/src/$package/debian/copyright" ]; then
    cp "$CACHE/src/$package/debian/copyright" "$licences/$package.txt"
  elif [ -f "$CACHE/src/$package/COPYING" ]; then
    cp "$CACHE/src/$package/COPYING" "$licences/$package.txt"
  else
    die "no licence found for $package in $CACHE/src/$package"
  fi
done
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$licences/mingw-w64-runtime.txt"

# Nothing in the prefix may be a DLL or an import library: every program links statically.
leftovers=$(cd "$PREFIX" && find . \( -name '*.dll' -o -name '*.dll.a' -o -name '*.la' \) -print)
if [ -n "$leftovers" ]; then
  (cd "$PREFIX" && find . -name '*.la' -delete)
  leftovers=$(cd "$PREFIX" && find . \( -name '*.dll' -o -name '*.dll.a' \) -print)
  [ -z "$leftovers" ] || die "the prefix holds DLLs or import libraries: $leftovers"
fi

{ echo "$wanted"; echo "manifest $(manifest)"; } > "$STAMP.new"
mv "$STAMP.new" "$STAMP"
awk -v s="$total_start" -v e="$EPOCHREALTIME" \
  'BEGIN { printf "windows-deps: %-37s %6.1f s\n", "all built", e - s }'
