# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix thread model: the win32 one
# has no std::mutex or std::thread).
#
#   cmake -S . -B build/windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=setup/windows/mingw-toolchain.cmake \
#     -DMOJITAN_WINDOWS_DEPS=$PWD/build/windows-deps/prefix
#
# MOJITAN_WINDOWS_DEPS is the prefix that setup/windows/build_dependencies.sh fills with static
# SDL2, FreeType, libpng, zlib, pixman, cairo and googletest. Every program links into one
# self-contained .exe: static libraries only, pkg-config asked for static link lines, and
# libgcc, libstdc++ and winpthread linked in. Tests run under wine through wine_run.sh.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MOJITAN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MOJITAN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MOJITAN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MOJITAN_MINGW_TRIPLE}-windres)

set(MOJITAN_WINDOWS_DEPS "" CACHE PATH
    "Prefix of the static Windows libraries (make windows-deps: build/windows-deps/prefix)")
# try_compile projects read this file again: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MOJITAN_WINDOWS_DEPS)
if(NOT MOJITAN_WINDOWS_DEPS)
  message(FATAL_ERROR "MOJITAN_WINDOWS_DEPS is not set: pass -DMOJITAN_WINDOWS_DEPS=<prefix> "
                      "(`make windows-deps` builds build/windows-deps/prefix)")
endif()
if(NOT IS_DIRECTORY "${MOJITAN_WINDOWS_DEPS}/lib/pkgconfig")
  message(FATAL_ERROR "MOJITAN_WINDOWS_DEPS=${MOJITAN_WINDOWS_DEPS} holds no lib/pkgconfig: "
                      "run `make windows-deps` first")
endif()

# Headers, libraries and CMake packages come only from the mingw-w64 runtime and the prefix,
# never from the build machine; programs (pkg-config, windres, the compilers) from the machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MOJITAN_MINGW_TRIPLE} "${MOJITAN_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The machine's pkg-config reads only the prefix's .pc files (not the machine's, and not the
# mingw-w64-tools wrapper's folders), and gives static link lines: with --static it adds each
# library's Libs.private and Requires.private (zlib under libpng under freetype under cairo,
# the Windows system libraries under SDL2). A cache entry, so that FindPkgConfig keeps it.
set(ENV{PKG_CONFIG_LIBDIR} "${MOJITAN_WINDOWS_DEPS}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments to supply to pkg-config")

# find_library takes the static archive where mingw-w64 ships a DLL import library beside it
# (libssp, libwinpthread, libstdc++): pkg_check_modules turns -lssp into a full path, which
# -static would no longer steer. The platform files set the suffixes after this file is read,
# so the setting lives in a rules override, read after them.
set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/mingw-static-rules.cmake")

# One .exe with no DLL of the toolchain beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest (and gtest_discover_tests) run the programs under wine, in a wine prefix of the build
# tree (set MOJITAN_WINE_DIR to use another).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine_run.sh;${CMAKE_BINARY_DIR}/wine")
