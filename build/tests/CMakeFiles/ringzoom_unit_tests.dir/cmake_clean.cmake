file(REMOVE_RECURSE
  "CMakeFiles/ringzoom_unit_tests.dir/driver_test.cpp.o"
  "CMakeFiles/ringzoom_unit_tests.dir/driver_test.cpp.o.d"
  "CMakeFiles/ringzoom_unit_tests.dir/effects_test.cpp.o"
  "CMakeFiles/ringzoom_unit_tests.dir/effects_test.cpp.o.d"
  "CMakeFiles/ringzoom_unit_tests.dir/kernels_test.cpp.o"
  "CMakeFiles/ringzoom_unit_tests.dir/kernels_test.cpp.o.d"
  "CMakeFiles/ringzoom_unit_tests.dir/motion_test.cpp.o"
  "CMakeFiles/ringzoom_unit_tests.dir/motion_test.cpp.o.d"
  "CMakeFiles/ringzoom_unit_tests.dir/vga_test.cpp.o"
  "CMakeFiles/ringzoom_unit_tests.dir/vga_test.cpp.o.d"
  "ringzoom_unit_tests"
  "ringzoom_unit_tests.pdb"
  "ringzoom_unit_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/ringzoom_unit_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
