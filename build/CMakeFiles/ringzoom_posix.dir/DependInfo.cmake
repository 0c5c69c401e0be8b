
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/shells/posix/text_screen.cpp" "CMakeFiles/ringzoom_posix.dir/src/shells/posix/text_screen.cpp.o" "gcc" "CMakeFiles/ringzoom_posix.dir/src/shells/posix/text_screen.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/CMakeFiles/ringzoom_core.dir/DependInfo.cmake"
  "/work/main/build/CMakeFiles/ringzoom_trig.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
