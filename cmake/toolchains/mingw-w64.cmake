# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX thread model, so
# std::thread and std::mutex work). Executables are linked statically: they need no
# DLL of the toolchain and run as they are under Wine or on Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Header-only libraries of the build machine serve the cross build too. /usr/include
# as a whole must stay out of the search (its C library headers are Linux ones), so
# only these libraries are linked into a folder of their own.
set(PARVELOT_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
foreach(_h asio asio.hpp nlohmann CLI)
  if(EXISTS /usr/include/${_h} AND NOT EXISTS ${PARVELOT_HOST_HEADERS}/${_h})
    file(MAKE_DIRECTORY ${PARVELOT_HOST_HEADERS})
    file(CREATE_LINK /usr/include/${_h} ${PARVELOT_HOST_HEADERS}/${_h} SYMBOLIC)
  endif()
endforeach()
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${PARVELOT_HOST_HEADERS})

# Test programs run under Wine, in a Wine prefix of this build folder. The emulator
# is one program without arguments (the test discovery takes it as one word).
get_filename_component(_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
file(WRITE "${CMAKE_BINARY_DIR}/wine-run"
  "#!/bin/sh\nexec '${_root}/tests/wine/run' '--prefix=${CMAKE_BINARY_DIR}/wine' \"$@\"\n")
file(CHMOD "${CMAKE_BINARY_DIR}/wine-run"
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
