# CMake generated Testfile for 
# Source directory: /work/main/tests
# Build directory: /work/main/build/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build/tests/ringzoom_unit_tests[1]_include.cmake")
include("/work/main/build/tests/ringzoom_capture_tests[1]_include.cmake")
include("/work/main/build/tests/ringzoom_terminal_tests[1]_include.cmake")
add_test([=[terminal_end_to_end]=] "python3" "/work/main/tests/terminal_e2e.py" "/work/main/build/ringzoom")
set_tests_properties([=[terminal_end_to_end]=] PROPERTIES  TIMEOUT "180" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;32;add_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[window_end_to_end]=] "python3" "/work/main/tests/window_e2e.py" "/work/main/build/ringzoom")
set_tests_properties([=[window_end_to_end]=] PROPERTIES  TIMEOUT "120" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;35;add_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[window_without_display]=] "/work/main/tests/no_display.sh" "/work/main/build/ringzoom")
set_tests_properties([=[window_without_display]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;38;add_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[bench_runs]=] "/work/main/build/ringzoom-bench" "--benchmark_min_time=0.01")
set_tests_properties([=[bench_runs]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;44;add_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[web_node_frames]=] "/work/main/tests/web/node_frames.sh" "/work/main/build/tests/ringzoom-frame-hashes" "/work/main/build/web-obj/ringzoom-frame-hashes.js" "3000")
set_tests_properties([=[web_node_frames]=] PROPERTIES  TIMEOUT "300" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;52;add_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[web_browser]=] "node" "/work/main/tests/web/browser_test.mjs" "/work/main/build/web" "/work/main/build/ringzoom-capture")
set_tests_properties([=[web_browser]=] PROPERTIES  TIMEOUT "300" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;55;add_test;/work/main/tests/CMakeLists.txt;0;")
