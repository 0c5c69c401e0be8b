# The DOS program's toolchain: Debian's GCC in 32-bit mode (gcc-12-multilib),
# with no C library and no libgcc (Debian's is built for a 686): the platform
# layer in this folder is all it links with.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i486)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# The kernel's <asm/...> headers for -m32: Debian's gcc-multilib package
# links /usr/include/asm to the host's, but it conflicts with the AArch64
# cross compiler, so the link is made here, in the build folder.
set(dos_asm_headers ${CMAKE_BINARY_DIR}/dos-include)
if(NOT EXISTS ${dos_asm_headers}/asm AND EXISTS /usr/include/x86_64-linux-gnu/asm)
  file(MAKE_DIRECTORY ${dos_asm_headers})
  file(CREATE_LINK /usr/include/x86_64-linux-gnu/asm ${dos_asm_headers}/asm SYMBOLIC)
endif()
set(CMAKE_C_FLAGS_INIT "-m32 -idirafter ${dos_asm_headers}")
set(CMAKE_CXX_FLAGS_INIT "-m32 -idirafter ${dos_asm_headers}")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(RINGZOOM_DOS ON CACHE BOOL "Build the MS-DOS program" FORCE)
