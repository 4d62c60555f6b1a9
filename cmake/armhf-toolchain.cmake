# Cross-build for the recorder's CPU, 32-bit ARM with hardware floating point, on a Debian
# machine with the armhf multiarch packages (scripts/test-armhf.sh installs them):
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/armhf-toolchain.cmake
# The libraries (json-c, SQLite, GoogleTest) come from /usr/lib/arm-linux-gnueabihf; programs
# built for armhf run on this machine under qemu-arm, which CTest puts in front of every test.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

find_program(NVR_ARMHF_EMULATOR NAMES qemu-arm-static qemu-arm)
if(NVR_ARMHF_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${NVR_ARMHF_EMULATOR})
endif()

# 64-bit time and file offsets: time_t of 32 bits wraps in January 2038. The C library switches
# every time and file interface with these two (time_t, struct stat, timespec); the libraries
# linked here (json-c, SQLite, GoogleTest) pass no time_t or off_t across their interfaces.
set(NVR_ARMHF_64BIT_TIME "-D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
set(CMAKE_C_FLAGS_INIT "${NVR_ARMHF_64BIT_TIME}")
# GCC notes that passing some iterators changed with GCC 7.1 on ARM: everything here is built by
# one compiler, so the note says nothing about this program.
set(CMAKE_CXX_FLAGS_INIT "${NVR_ARMHF_64BIT_TIME} -Wno-psabi")
