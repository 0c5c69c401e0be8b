file(REMOVE_RECURSE
  "CMakeFiles/ringzoom_posix.dir/src/shells/posix/text_screen.cpp.o"
  "CMakeFiles/ringzoom_posix.dir/src/shells/posix/text_screen.cpp.o.d"
  "libringzoom_posix.a"
  "libringzoom_posix.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/ringzoom_posix.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
