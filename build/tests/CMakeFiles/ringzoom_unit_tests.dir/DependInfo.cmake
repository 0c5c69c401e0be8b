
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/driver_test.cpp" "tests/CMakeFiles/ringzoom_unit_tests.dir/driver_test.cpp.o" "gcc" "tests/CMakeFiles/ringzoom_unit_tests.dir/driver_test.cpp.o.d"
  "/work/main/tests/effects_test.cpp" "tests/CMakeFiles/ringzoom_unit_tests.dir/effects_test.cpp.o" "gcc" "tests/CMakeFiles/ringzoom_unit_tests.dir/effects_test.cpp.o.d"
  "/work/main/tests/kernels_test.cpp" "tests/CMakeFiles/ringzoom_unit_tests.dir/kernels_test.cpp.o" "gcc" "tests/CMakeFiles/ringzoom_unit_tests.dir/kernels_test.cpp.o.d"
  "/work/main/tests/motion_test.cpp" "tests/CMakeFiles/ringzoom_unit_tests.dir/motion_test.cpp.o" "gcc" "tests/CMakeFiles/ringzoom_unit_tests.dir/motion_test.cpp.o.d"
  "/work/main/tests/vga_test.cpp" "tests/CMakeFiles/ringzoom_unit_tests.dir/vga_test.cpp.o" "gcc" "tests/CMakeFiles/ringzoom_unit_tests.dir/vga_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/CMakeFiles/ringzoom_core.dir/DependInfo.cmake"
  "/work/main/build/CMakeFiles/ringzoom_trig.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
