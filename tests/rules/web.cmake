# The same rule tests built for the web page's library and platform, run
# under node in the data folder (its files read from the real file system).
# Not show_test.cpp: it reads the X server's pixels and vblanks; the page's
# showing is tested in the browser (tests/web/). GoogleTest is built from
# Debian's source for it; time() answers GOBBLEDOT_TIME as fixedtime.cpp does
# on Linux, linked in, since node has no LD_PRELOAD.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_executable(rules_test
  world.cpp balls_test.cpp frame_test.cpp newgame_test.cpp render_test.cpp sound_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/harness/fixedtime.cpp)
target_link_libraries(rules_test PRIVATE gobbledot_testcore gobbledot_harness GTest::gtest)
target_link_options(rules_test PRIVATE ${gobbledot_webflags} -sENVIRONMENT=node -sNODERAWFS=1)

# This emscripten's loader fetches the wasm where fetch() exists, which
# node's fetch() refuses for a file path: it reads the file without it.
add_test(NAME rules COMMAND node --no-experimental-fetch $<TARGET_FILE:rules_test>)
set_tests_properties(rules PROPERTIES WORKING_DIRECTORY ${gobbledot_assetdir} TIMEOUT 120)
grouplabels()
