CMakeFiles/ringzoom.dir/src/shells/window/main.cpp.o: \
 /work/main/src/shells/window/main.cpp /usr/include/stdc-predef.h
