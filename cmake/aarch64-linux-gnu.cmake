# Cross-building for 64-bit ARM Linux (a Raspberry Pi, an ARM laptop) with
# Debian's cross compiler and its multiarch :arm64 libraries, which live
# beside the host's under /usr/lib/aarch64-linux-gnu. Programs built so run
# here under qemu-user; the tests go through CMAKE_CROSSCOMPILING_EMULATOR.
#
# Every AArch64 processor has fused multiply-add and GCC contracts a * b + c
# into it by default: the project's -ffp-contract=off (CMakeLists.txt) is
# what keeps every pixel equal to the x86-64 build's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Libraries and headers of the target only; programs (python3, nasm) of the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The multiarch dynamic loader is /lib/ld-linux-aarch64.so.1 on this same
# root, so qemu finds the target's libraries from /.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
