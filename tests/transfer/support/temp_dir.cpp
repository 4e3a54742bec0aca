/*
 * Makes a uniquely named folder under the system temporary folder and deletes it, with its
 * contents, on destruction. Helpers read and write whole files in binary mode and build a byte
 * pattern that covers every value.
 */
#include "temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testing_support {

TempDir::TempDir()
{
#ifdef _WIN32
    // No mkdtemp: try fresh random names until one is new.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            std::filesystem::temp_directory_path() / ("parvelot-test-" + std::to_string(random()));
        // create_directory returns false when the name already exists, so a clash moves on to the
        // next of at most 100 random names.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "parvelot-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside the buffer itself, so pattern is passed as
    // writable data and stored only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::system_category(), "mkdtemp");
    path_ = pattern;
#endif
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string everyByteValue(int rounds)
{
    // The size is 1 + 256 × rounds, which is 16385 bytes for the default of 64. Round r starts at
    // value r, so round 1 runs from 1 to 255 and then 0.
    std::string bytes = "\n";
    for (int r = 0; r < rounds; ++r)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>((b + r) & 0xff);
    return bytes;
}

}  // namespace testing_support
