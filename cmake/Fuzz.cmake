# PARVELOT_FUZZ=ON builds the libFuzzer targets of tests/fuzz (clang only). Every
# target of the tree is then instrumented for the fuzzer's coverage; the fuzz
# executables alone link the fuzzer's own main.
option(PARVELOT_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(PARVELOT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PARVELOT_FUZZ needs clang (use the fuzz preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
