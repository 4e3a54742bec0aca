// Compiled into every Windows test program. Standard output goes out in binary mode,
// so the test list that ctest reads has plain line feeds: in text mode every line
// would end in a carriage return, which would become part of each test's name.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

[[maybe_unused]] const int stdoutInBinary = _setmode(_fileno(stdout), _O_BINARY);

}  // namespace
