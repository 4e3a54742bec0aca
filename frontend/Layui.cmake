# parvelot_stage_layui(<target> DESTINATION <dir>)
#
# Makes the custom target <target> that installs the pinned npm packages of
# frontend/package-lock.json with `npm ci` into the build folder and copies
# Layui's dist/ folder byte for byte to <dir> (the page tree's public/layui/).
# Layui itself is never committed; the lock file pins it.
set(_PARVELOT_FRONTEND_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(parvelot_stage_layui target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESTINATION" "")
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

  set(copied "${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp")
  add_custom_command(
    OUTPUT "${copied}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${arg_DESTINATION}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${npm_dir}/node_modules/layui/dist" "${arg_DESTINATION}"
    COMMAND ${CMAKE_COMMAND} -E touch "${copied}"
    DEPENDS "${installed}"
    COMMENT "Copying Layui's dist/ into the page tree"
    VERBATIM)

  add_custom_target(${target} DEPENDS "${copied}")
endfunction()
