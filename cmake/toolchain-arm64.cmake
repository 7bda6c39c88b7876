# Cross build for arm64 (64-bit Raspberry Pi OS and other arm64 boards) with Debian's
# g++-aarch64-linux-gnu; the tests run under qemu-user (qemu-aarch64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and headers of the target machine only; the host's GoogleTest is of no use.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every built program runs through the emulator, with the target's libraries.
find_program(STRATALOOM_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${STRATALOOM_QEMU} -L /usr/aarch64-linux-gnu)

# The architecture that the Debian package names.
set(STRATALOOM_DEB_ARCHITECTURE arm64)
