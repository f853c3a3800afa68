# Cross build for 64-bit Raspberry Pi OS (Pi 3 and later) with Debian's cross compiler:
#   cmake -B build-aarch64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
# Tests run under qemu's user emulation, on the Pi 3's processor, the oldest that runs it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(RT_TARGET_TRIPLE aarch64-linux-gnu)
set(RT_EMULATOR_CPU cortex-a53)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
