file(REMOVE_RECURSE
  "CMakeFiles/ringzoom_core.dir/src/driver/blend.cpp.o"
  "CMakeFiles/ringzoom_core.dir/src/driver/blend.cpp.o.d"
  "CMakeFiles/ringzoom_core.dir/src/driver/demo.cpp.o"
  "CMakeFiles/ringzoom_core.dir/src/driver/demo.cpp.o.d"
  "CMakeFiles/ringzoom_core.dir/src/driver/motion.cpp.o"
  "CMakeFiles/ringzoom_core.dir/src/driver/motion.cpp.o.d"
  "CMakeFiles/ringzoom_core.dir/src/effects/palette.cpp.o"
  "CMakeFiles/ringzoom_core.dir/src/effects/palette.cpp.o.d"
  "CMakeFiles/ringzoom_core.dir/src/effects/rings.cpp.o"
  "CMakeFiles/ringzoom_core.dir/src/effects/rings.cpp.o.d"
  "CMakeFiles/ringzoom_core.dir/src/effects/rings_reference.cpp.o"
  "CMakeFiles/ringzoom_core.dir/src/effects/rings_reference.cpp.o.d"
  "CMakeFiles/ringzoom_core.dir/src/effects/rotozoom.cpp.o"
  "CMakeFiles/ringzoom_core.dir/src/effects/rotozoom.cpp.o.d"
  "CMakeFiles/ringzoom_core.dir/src/effects/rotozoom_reference.cpp.o"
  "CMakeFiles/ringzoom_core.dir/src/effects/rotozoom_reference.cpp.o.d"
  "CMakeFiles/ringzoom_core.dir/src/vga/clock.cpp.o"
  "CMakeFiles/ringzoom_core.dir/src/vga/clock.cpp.o.d"
  "CMakeFiles/ringzoom_core.dir/src/vga/display.cpp.o"
  "CMakeFiles/ringzoom_core.dir/src/vga/display.cpp.o.d"
  "CMakeFiles/ringzoom_core.dir/src/vga/virtual_vga.cpp.o"
  "CMakeFiles/ringzoom_core.dir/src/vga/virtual_vga.cpp.o.d"
  "libringzoom_core.a"
  "libringzoom_core.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/ringzoom_core.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
