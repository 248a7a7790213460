# Building the web programs with Debian's emscripten:
#
#   cmake -S . -B build/web-cmake -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=setup/web/emscripten-toolchain.cmake \
#     -DMOJITAN_WEB_DEPS=$PWD/build/web-deps/prefix
#
# MOJITAN_WEB_DEPS is the prefix that setup/web/build_dependencies.sh fills with static
# FreeType, libpng, zlib and googletest. emscripten's own ports (which download) are never
# used; headers and libraries come from emscripten's sysroot and the prefix.

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(MOJITAN_WEB_DEPS "" CACHE PATH "Prefix of the WebAssembly libraries (make web-deps: build/web-deps/prefix)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MOJITAN_WEB_DEPS)
if(NOT MOJITAN_WEB_DEPS OR NOT IS_DIRECTORY "${MOJITAN_WEB_DEPS}/lib/pkgconfig")
  message(FATAL_ERROR "MOJITAN_WEB_DEPS (${MOJITAN_WEB_DEPS}) holds no lib/pkgconfig: run `make web-deps` first")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${MOJITAN_WEB_DEPS}")

# pkg-config reads only the prefix's .pc files, with static link lines.
set(ENV{PKG_CONFIG_LIBDIR} "${MOJITAN_WEB_DEPS}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments to supply to pkg-config")

# <source_location>, which libc++ 13 lacks, from our compatibility folder; JavaScript
# exceptions (wasm exceptions and ASYNCIFY crash emscripten 3.1.6's optimiser).
set(CMAKE_CXX_FLAGS_INIT "-isystem ${CMAKE_CURRENT_LIST_DIR}/compat -fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# Tests run under node; node 20 takes the .wasm beside the program only without its fetch.
find_program(MOJITAN_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${MOJITAN_NODE};--no-experimental-fetch" CACHE FILEPATH "" FORCE)
