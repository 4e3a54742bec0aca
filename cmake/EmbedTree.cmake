# parvelot_embed_tree(<target> DIRECTORY <dir> FUNCTION <ns::name> [DEPENDS <targets>...])
#
# Makes the static library <target> that holds every file below <dir> as bytes in
# the executable, with a path table sorted by path ("frontend/src/index.html"),
# reached through `shell::EmbeddedTree <ns::name>()`. The folder is walked at BUILD
# time, so files that a build step stages there are seen; the generated source is
# rewritten only when a file, a name or the set of files changed.
function(parvelot_embed_tree target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY;FUNCTION" "DEPENDS")
  if(NOT arg_DIRECTORY OR NOT arg_FUNCTION)
    message(FATAL_ERROR "parvelot_embed_tree(${target}): DIRECTORY and FUNCTION are required")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.cpp")
  # Runs on every build (cheap) and touches the source only on a change, so the
  # compiler runs only then.
  add_custom_target(${target}_generate
    COMMAND ${CMAKE_COMMAND} -DDIRECTORY=${arg_DIRECTORY} -DFUNCTION=${arg_FUNCTION} -DOUTPUT=${out}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedTreeGenerate.cmake
    BYPRODUCTS ${out}
    COMMENT "Embedding ${arg_DIRECTORY}"
    VERBATIM)
  if(arg_DEPENDS)
    add_dependencies(${target}_generate ${arg_DEPENDS})
  endif()
  add_library(${target} STATIC ${out})
  add_dependencies(${target} ${target}_generate)
  target_link_libraries(${target} PUBLIC parvelot_shell_api)
endfunction()
