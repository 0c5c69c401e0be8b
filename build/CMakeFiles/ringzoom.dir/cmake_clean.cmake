file(REMOVE_RECURSE
  "CMakeFiles/ringzoom.dir/src/shells/window/main.cpp.o"
  "CMakeFiles/ringzoom.dir/src/shells/window/main.cpp.o.d"
  "CMakeFiles/ringzoom.dir/src/shells/window/sdl_monitor.cpp.o"
  "CMakeFiles/ringzoom.dir/src/shells/window/sdl_monitor.cpp.o.d"
  "ringzoom"
  "ringzoom.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/ringzoom.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
