
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/driver/blend.cpp" "CMakeFiles/ringzoom_core.dir/src/driver/blend.cpp.o" "gcc" "CMakeFiles/ringzoom_core.dir/src/driver/blend.cpp.o.d"
  "/work/main/src/driver/demo.cpp" "CMakeFiles/ringzoom_core.dir/src/driver/demo.cpp.o" "gcc" "CMakeFiles/ringzoom_core.dir/src/driver/demo.cpp.o.d"
  "/work/main/src/driver/motion.cpp" "CMakeFiles/ringzoom_core.dir/src/driver/motion.cpp.o" "gcc" "CMakeFiles/ringzoom_core.dir/src/driver/motion.cpp.o.d"
  "/work/main/src/effects/palette.cpp" "CMakeFiles/ringzoom_core.dir/src/effects/palette.cpp.o" "gcc" "CMakeFiles/ringzoom_core.dir/src/effects/palette.cpp.o.d"
  "/work/main/src/effects/rings.cpp" "CMakeFiles/ringzoom_core.dir/src/effects/rings.cpp.o" "gcc" "CMakeFiles/ringzoom_core.dir/src/effects/rings.cpp.o.d"
  "/work/main/src/effects/rings_reference.cpp" "CMakeFiles/ringzoom_core.dir/src/effects/rings_reference.cpp.o" "gcc" "CMakeFiles/ringzoom_core.dir/src/effects/rings_reference.cpp.o.d"
  "/work/main/src/effects/rotozoom.cpp" "CMakeFiles/ringzoom_core.dir/src/effects/rotozoom.cpp.o" "gcc" "CMakeFiles/ringzoom_core.dir/src/effects/rotozoom.cpp.o.d"
  "/work/main/src/effects/rotozoom_reference.cpp" "CMakeFiles/ringzoom_core.dir/src/effects/rotozoom_reference.cpp.o" "gcc" "CMakeFiles/ringzoom_core.dir/src/effects/rotozoom_reference.cpp.o.d"
  "/work/main/src/vga/clock.cpp" "CMakeFiles/ringzoom_core.dir/src/vga/clock.cpp.o" "gcc" "CMakeFiles/ringzoom_core.dir/src/vga/clock.cpp.o.d"
  "/work/main/src/vga/display.cpp" "CMakeFiles/ringzoom_core.dir/src/vga/display.cpp.o" "gcc" "CMakeFiles/ringzoom_core.dir/src/vga/display.cpp.o.d"
  "/work/main/src/vga/virtual_vga.cpp" "CMakeFiles/ringzoom_core.dir/src/vga/virtual_vga.cpp.o" "gcc" "CMakeFiles/ringzoom_core.dir/src/vga/virtual_vga.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/CMakeFiles/ringzoom_trig.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
