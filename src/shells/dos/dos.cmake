# The MS-DOS program: the same core files as every other shell, compiled for
# a 486 with an x87, linked into one flat image and wrapped in the start-up
# stub as an MZ executable.
#
# The x87 does the doubles: with the control word at 027Fh (53-bit
# precision) and -ffloat-store (floats rounded where they are stored, as the
# formulas round them), its results equal SSE2's bit for bit; frame hashes
# in DOSBox check that. No exceptions, no RTTI, no C library.
find_program(NASM nasm REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(dos_dir ${PROJECT_SOURCE_DIR}/src/shells/dos)
file(GLOB stub_parts ${dos_dir}/stub/*.asm)
# Each function and object in a section of its own, so the link keeps only
# what the program reaches.
add_compile_options(-ffunction-sections -fdata-sections -march=i386 -mtune=generic -mfpmath=387 -fexcess-precision=fast -ffloat-store -fno-math-errno
  -fno-pic -fno-pie -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions> $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>
  $<$<COMPILE_LANGUAGE:CXX>:-fno-threadsafe-statics>)
include_directories(${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)

add_library(dos_trig OBJECT ${RINGZOOM_TRIG_SOURCES})
target_include_directories(dos_trig PRIVATE ${PROJECT_SOURCE_DIR}/third_party/fdlibm)
target_compile_options(dos_trig PRIVATE -w)
add_library(dos_core OBJECT ${RINGZOOM_CORE_SOURCES})
add_library(dos_platform OBJECT ${dos_dir}/real_mode.cpp ${dos_dir}/runtime.cpp ${dos_dir}/heap_region.cpp
  ${dos_dir}/msdos_services.cpp
  ${dos_dir}/vga_card.cpp)
# The runtime's own loops must not become calls to memcpy and memset.
set_source_files_properties(${dos_dir}/runtime.cpp PROPERTIES COMPILE_OPTIONS "-fno-tree-loop-distribute-patterns")

set(DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where the DOS executables are written")

# dos_executable(NAME SOURCE [HEAP_CAP bytes]): NAME.EXE from the platform,
# the core and SOURCE (which defines dos_program).
function(dos_executable name source)
  cmake_parse_arguments(arg "" "HEAP_CAP" "" ${ARGN})
  add_library(${name}_program OBJECT ${source} ${dos_dir}/dos_entry.cpp)
  if(arg_HEAP_CAP)
    target_compile_definitions(${name}_program PRIVATE RINGZOOM_DOS_HEAP_CAP=${arg_HEAP_CAP})
  endif()
  set(objects $<TARGET_OBJECTS:${name}_program> $<TARGET_OBJECTS:dos_platform> $<TARGET_OBJECTS:dos_core>
    $<TARGET_OBJECTS:dos_trig>)
  set(work ${CMAKE_BINARY_DIR}/${name})
  set(link ${CMAKE_CXX_COMPILER} -m32 -nostdlib -static -no-pie -Wl,--no-dynamic-linker -Wl,-T,${dos_dir}/image.ld
    -Wl,--build-id=none -Wl,--no-warn-rwx-segments -Wl,--gc-sections)
  # Linked at two bases 16 MB apart: where they differ are the addresses the
  # stub relocates.
  add_custom_command(OUTPUT ${work}/image.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
    COMMAND ${link} -Wl,--defsym=IMAGE_BASE=0 -Wl,-Map=${work}/image.map -o ${work}/low.elf ${objects}
    COMMAND ${link} -Wl,--defsym=IMAGE_BASE=0x1000000 -o ${work}/high.elf ${objects}
    COMMAND Python3::Interpreter ${dos_dir}/make_image.py ${work}/low.elf ${work}/high.elf 0x1000000 ${work}/image.bin
    DEPENDS ${objects} ${dos_dir}/image.ld ${dos_dir}/make_image.py
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_command(OUTPUT ${DOS_OUTPUT_DIR}/${name}.EXE
    COMMAND ${NASM} -f bin -I${dos_dir}/ -DIMAGE="${work}/image.bin" -o ${DOS_OUTPUT_DIR}/${name}.EXE
            ${dos_dir}/stub.asm
    DEPENDS ${work}/image.bin ${dos_dir}/stub.asm ${stub_parts} VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${DOS_OUTPUT_DIR}/${name}.EXE)
  add_dependencies(${name} ${name}_program dos_platform dos_core dos_trig)
endfunction()

dos_executable(RINGZOOM ${dos_dir}/demo_program.cpp)

option(RINGZOOM_DOS_TESTS "Also build the DOS test programs" ON)
if(RINGZOOM_DOS_TESTS)
  set(dos_tests ${PROJECT_SOURCE_DIR}/tests/dos)
  include_directories(${PROJECT_SOURCE_DIR}/tests/core)
  dos_executable(RZHASH ${dos_tests}/hash_program.cpp)
  dos_executable(RZNOMEM ${dos_dir}/demo_program.cpp HEAP_CAP 150000)
  dos_executable(RZDIV0 ${dos_tests}/divide_program.cpp)
  dos_executable(RZFACTS ${dos_tests}/facts_program.cpp)
  dos_executable(RZTICKS ${dos_tests}/ticks_program.cpp)
  dos_executable(RZPROBE ${dos_tests}/probe_program.cpp)
  # Plain real-mode programs: one reports what another left behind, one
  # marks extended memory as a RAM disk's.
  foreach(com RZSTATE:state_probe RZVDISK:vdisk_mark)
    string(REPLACE ":" ";" parts ${com})
    list(GET parts 0 name)
    list(GET parts 1 source)
    add_custom_command(OUTPUT ${DOS_OUTPUT_DIR}/${name}.COM
      COMMAND ${NASM} -f bin -o ${DOS_OUTPUT_DIR}/${name}.COM ${dos_tests}/${source}.asm
      DEPENDS ${dos_tests}/${source}.asm VERBATIM)
    add_custom_target(${name} ALL DEPENDS ${DOS_OUTPUT_DIR}/${name}.COM)
  endforeach()
  # The four blocks fit, the ring tables (1 MB) do not: the direct formula.
  dos_executable(RZSMALL ${dos_dir}/demo_program.cpp HEAP_CAP 262144)

  # The frame rate in DOSBox (a benchmark: bench/dos_fps.py).
  dos_executable(RZFPS ${PROJECT_SOURCE_DIR}/bench/dos_fps_program.cpp)

  # The very objects of the DOS program, hosted on Linux/i386 with the
  # host's x87: it honours precision control (DOSBox's does not), as a real
  # 387 would, so its frames show what real hardware computes.
  add_executable(ringzoom-frame-hashes-x87 ${PROJECT_SOURCE_DIR}/tests/core/frame_hashes.cpp
    $<TARGET_OBJECTS:dos_core> $<TARGET_OBJECTS:dos_trig>)
  target_compile_definitions(ringzoom-frame-hashes-x87 PRIVATE RINGZOOM_X87_CONTROL_WORD=0x027F)
  target_link_options(ringzoom-frame-hashes-x87 PRIVATE -m32 -no-pie)
  # The same objects' frame loop, for an instruction count (bench/dos_profile.py, make bench-dos-profile).
  add_executable(ringzoom-dos-profile ${PROJECT_SOURCE_DIR}/bench/dos_frame_profile.cpp
    $<TARGET_OBJECTS:dos_core> $<TARGET_OBJECTS:dos_trig>)
  target_link_options(ringzoom-dos-profile PRIVATE -m32 -no-pie)
endif()
