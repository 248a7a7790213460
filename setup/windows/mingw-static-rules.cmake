# Read by CMake after its Windows-GNU platform settings (CMAKE_USER_MAKE_RULES_OVERRIDE of
# mingw-toolchain.cmake): find_library looks for static archives only, so that a library
# named by pkg-config resolves to libX.a even where mingw-w64 ships libX.dll.a beside it.
set(CMAKE_FIND_LIBRARY_SUFFIXES ".a")
