# parvelot_stage_layui(<target> DESTINATION <dir> [AFTER <targets>...])
#
# Makes the custom target <target> that installs the pinned npm packages of
# frontend/package-lock.json with `npm ci` into the build folder and copies
# Layui's dist/ folder byte for byte to <dir> (the page tree's public/layui/),
# after the targets named by AFTER.
# Layui itself is never committed; the lock file pins it.
set(_PARVELOT_FRONTEND_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(parvelot_stage_layui target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESTINATION" "AFTER")
  if(NOT arg_DESTINATION)
    message(FATAL_ERROR "parvelot_stage_layui(${target}): DESTINATION is required")
  endif()
  find_program(PARVELOT_NPM npm REQUIRED)

  set(npm_dir "${CMAKE_CURRENT_BINARY_DIR}/npm")
  file(MAKE_DIRECTORY "${npm_dir}")
  # npm ci writes this file last, so it marks a finished install.
  set(installed "${npm_dir}/node_modules/.package-lock.json")
  add_custom_command(
    OUTPUT "${installed}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${npm_dir}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            "${_PARVELOT_FRONTEND_DIR}/package.json" "${_PARVELOT_FRONTEND_DIR}/package-lock.json" "${npm_dir}"
    COMMAND ${PARVELOT_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch "${installed}"
    DEPENDS "${_PARVELOT_FRONTEND_DIR}/package.json" "${_PARVELOT_FRONTEND_DIR}/package-lock.json"
    WORKING_DIRECTORY "${npm_dir}"
    COMMENT "Installing the pinned npm packages (npm ci)"
    VERBATIM)

  # Runs on every build: the staging step before it lays the tree anew each time.
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${arg_DESTINATION}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${npm_dir}/node_modules/layui/dist" "${arg_DESTINATION}"
    DEPENDS "${installed}"
    COMMENT "Copying Layui's dist/ into the page tree"
    VERBATIM)
  if(arg_AFTER)
    add_dependencies(${target} ${arg_AFTER})
  endif()
endfunction()
