# The DOS program's toolchain: Debian's GCC in 32-bit mode (gcc-multilib),
# with no C library and no libgcc (Debian's is built for a 686): the platform
# layer in this folder is all it links with.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i486)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(RINGZOOM_DOS ON CACHE BOOL "Build the MS-DOS program" FORCE)
