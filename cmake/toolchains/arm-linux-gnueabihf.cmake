# Cross build for 32-bit Raspberry Pi OS on the ARMv7 boards and later (Pi 2, 3, 4, 5, Zero 2 W)
# with Debian's armhf cross compiler:
#   cmake -B build-armhf --toolchain cmake/toolchains/arm-linux-gnueabihf.cmake
# Debian's armhf C library and libstdc++ are ARMv7 code, which the ARMv6 boards (Pi 1, Zero)
# cannot run: the tests run under qemu on the Pi 2's processor, the oldest that runs them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(RT_TARGET_TRIPLE arm-linux-gnueabihf)
set(RT_EMULATOR_CPU cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
