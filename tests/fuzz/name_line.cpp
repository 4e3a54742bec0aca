// The name line as a peer sends it, in pieces of any size: the reader, the final
// element and the target path built from it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "check.h"
#include "transfer/error.h"
#include "transfer/name_line.h"
#include "transfer/names.h"

namespace {

// Hands out the input in pieces whose sizes come from the input's first bytes, never
// more than the reader asks for, and ends like a closed connection.
class PieceSource : public transfer::ByteSource {
public:
    PieceSource(std::string_view sizes, std::string_view stream) : sizes_(sizes), stream_(stream) {}

    std::size_t readSome(char* buffer, std::size_t size, std::error_code& error) override
    {
        FUZZ_CHECK(size > 0);
        if (stream_.empty()) {
            error = transfer::Errc::eof;
            return 0;
        }
        std::size_t piece = stream_.size();
        if (!sizes_.empty()) {
            piece = 1 + static_cast<unsigned char>(sizes_.front()) * 17;
            sizes_.remove_prefix(1);
        }
        const std::size_t n = std::min({piece, size, stream_.size()});
        std::copy_n(stream_.data(), n, buffer);
        stream_.remove_prefix(n);
        error.clear();
        return n;
    }

private:
    std::string_view sizes_;
    std::string_view stream_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte says how many of the next bytes are piece sizes.
    const std::size_t sizeCount = input.empty() ? 0 : std::min<std::size_t>(input[0] & 0x0f, input.size() - 1);
    const std::string_view sizes = input.substr(input.empty() ? 0 : 1, sizeCount);
    const std::string_view stream = input.substr(std::min(input.size(), 1 + sizeCount));

    PieceSource source(sizes, stream);
    std::error_code error;
    const transfer::NameLine line = transfer::readNameLine(source, error);

    const auto feed = stream.find('\n');
    if (feed == std::string_view::npos || feed + 1 > transfer::kNameLineLimit) {
        FUZZ_CHECK(error);
        FUZZ_CHECK(error == (feed == std::string_view::npos && stream.size() < transfer::kNameLineLimit
                                 ? std::error_code(transfer::Errc::eof)
                                 : std::error_code(transfer::Errc::nameTooLong)));
        return 0;
    }
    FUZZ_CHECK(!error);
    // The name is every byte before the first line feed; what was read past it comes
    // next in the stream, and the reader never held more than its buffer.
    FUZZ_CHECK(line.name == stream.substr(0, feed));
    FUZZ_CHECK(line.name.size() + 1 + line.buffered.size() <= transfer::kNameLineLimit);
    FUZZ_CHECK(stream.substr(feed + 1, line.buffered.size()) == line.buffered);

    const std::string_view element = transfer::finalElement(line.name);
    FUZZ_CHECK(element.find_first_of("/\\") == std::string_view::npos);
    FUZZ_CHECK(line.name.ends_with(element));
    if (transfer::isUnusableElement(element)) return 0;

    // Whatever the name, the path names an entry of the target folder itself.
    const std::filesystem::path folder = "/srv/target folder";
    const std::filesystem::path target = transfer::targetPath(folder, element);
    FUZZ_CHECK(target.parent_path() == folder);
    FUZZ_CHECK(target.filename() == std::filesystem::path(std::string(element)));
    FUZZ_CHECK(target.lexically_normal().parent_path() == folder);
    return 0;
}
