# Script mode: cmake -DDIRECTORY=... -DFUNCTION=ns::name -DOUTPUT=... -P EmbedTreeGenerate.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${DIRECTORY}" "${DIRECTORY}/*")
list(SORT files COMPARE STRING)

string(REPLACE "::" ";" parts "${FUNCTION}")
list(POP_BACK parts name)

set(data "")
set(table "")
set(index 0)
foreach(path IN LISTS files)
  file(SIZE "${DIRECTORY}/${path}" size)
  if(size EQUAL 0)
    string(APPEND data "const unsigned char d${index}[1] = {0};\n")
  else()
    file(READ "${DIRECTORY}/${path}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    string(APPEND data "const unsigned char d${index}[] = {${hex}};\n")
  endif()
  # Paths are plain file names; quote anything a C++ string cannot hold as is.
  string(REPLACE "\\" "\\\\" quoted "${path}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(APPEND table "        {\"${quoted}\", {reinterpret_cast<const char*>(d${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(open "")
set(close "")
foreach(ns IN LISTS parts)
  string(APPEND open "namespace ${ns} {\n")
  string(PREPEND close "}  // namespace ${ns}\n")
endforeach()

if(index EQUAL 0)
  set(body "    return {};\n")
else()
  set(body "    static const shell::EmbeddedFile files[] = {\n${table}    };\n    return files;\n")
endif()

set(text "// Generated from ${DIRECTORY}; do not edit.
#include \"shell/embedded.h\"

namespace {
${data}}  // namespace

${open}
shell::EmbeddedTree ${name}()
{
${body}}

${close}")

# Leave the file alone when nothing changed, so nothing recompiles.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
