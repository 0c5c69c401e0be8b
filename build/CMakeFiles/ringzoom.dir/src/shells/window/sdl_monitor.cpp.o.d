CMakeFiles/ringzoom.dir/src/shells/window/sdl_monitor.cpp.o: \
 /work/main/src/shells/window/sdl_monitor.cpp /usr/include/stdc-predef.h
