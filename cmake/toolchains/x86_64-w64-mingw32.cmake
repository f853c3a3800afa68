# Windows on x86-64, built with mingw-w64's compiler (its POSIX thread model, which libstdc++'s
# std::thread and std::mutex need) and run here under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The host's libraries are not the target's: pkg-config finds nothing of them.
set(ENV{PKG_CONFIG_LIBDIR} "")
# Tests and configure checks that run a program run it under wine (wine64 alone is installed:
# no 32-bit wine, whose wrapper would be /usr/bin/wine).
find_program(RT_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(RT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RT_WINE})
endif()
# A PE file has no ELF relocations to pack.
set(RT_PACK_RELATIVE_RELOCS OFF CACHE BOOL "Pack relative relocations where the toolchain supports it")
# The tests are listed when ctest runs, not at build time, where a parallel build would start
# many wines at once.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
# Every program static, the tests too: wine finds no mingw-w64 runtime DLLs, nor does Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
