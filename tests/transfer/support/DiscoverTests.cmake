# parvelot_discover_tests(<target> LABELS <label>...)
#
# gtest_discover_tests with several labels on every test. CMake 3.25 flattens a
# list given as PROPERTIES LABELS into separate words, so the labels are set by a
# script that ctest runs after the discovered tests are known.
function(parvelot_discover_tests target)
  cmake_parse_arguments(arg "" "" "LABELS" ${ARGN})
  gtest_discover_tests(${target} NO_PRETTY_VALUES TEST_LIST ${target}_TESTS ${arg_UNPARSED_ARGUMENTS})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  file(WRITE "${script}"
    "foreach(test IN LISTS ${target}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${arg_LABELS}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
