# Cross build for armhf (32-bit Raspberry Pi OS and other ARMv7 boards with hardware
# floating point) with Debian's g++-arm-linux-gnueabihf; the tests run under qemu-user (qemu-arm).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

# Libraries and headers of the target machine only; the host's GoogleTest is of no use.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every built program runs through the emulator, with the target's libraries.
find_program(STRATALOOM_QEMU qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${STRATALOOM_QEMU} -L /usr/arm-linux-gnueabihf)

# The architecture that the Debian package names.
set(STRATALOOM_DEB_ARCHITECTURE armhf)
