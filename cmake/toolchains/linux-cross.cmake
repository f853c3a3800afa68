# What the Linux cross builds share, from RT_TARGET_TRIPLE (the Debian cross compiler's prefix)
# and RT_EMULATOR_CPU (the processor qemu emulates for the tests).
set(CMAKE_C_COMPILER ${RT_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${RT_TARGET_TRIPLE}-g++)

# Libraries and headers from the target's folders only; programs (the build's tools) from the
# host.
set(CMAKE_FIND_ROOT_PATH /usr/${RT_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks in the target's multiarch folder alone, never in the host's: a host library
# found there (libvterm) would be linked into target code and fail.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${RT_TARGET_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})

# The target's programs (tests, configure checks that run) under qemu's user emulation, with
# the target's loader and libraries from the cross compiler's folder.
string(REGEX REPLACE "^(arm|aarch64).*" "\\1" rt_qemu_arch ${RT_TARGET_TRIPLE})
find_program(RT_QEMU qemu-${rt_qemu_arch})
if(RT_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RT_QEMU} -cpu ${RT_EMULATOR_CPU} -L /usr/${RT_TARGET_TRIPLE})
endif()

