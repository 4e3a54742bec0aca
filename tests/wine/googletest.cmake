# GoogleTest built from Debian's sources with the cross toolchain (the build machine's
# libraries are Linux ones). Its own CMake files give the GTest:: names that
# find_package(GTest) gives on Linux.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Sources that are not ours: their warnings are not ours to fix.
foreach(t gtest gtest_main gmock gmock_main)
  target_compile_options(${t} PRIVATE -w)
endforeach()
target_sources(gtest INTERFACE ${CMAKE_CURRENT_LIST_DIR}/binary_stdout.cpp)

# Test lists are read when ctest runs, through the Wine runner.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
