/*
 * Feeds readNameLine from a PieceSource, which hands out a string in pieces of a fixed size and
 * then reports a chosen end error. The name is the bytes before the first line feed, kept as they
 * are, and whatever the reader pulled in past the feed comes back as buffered body. The
 * parameterised table repeats each stream with pieces of 1, 3 and 4096 bytes. That checks the
 * split both when the feed arrives alone and when it comes in the same read as the body.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "transfer/error.h"
#include "transfer/name_line.h"

namespace {

// Hands out a stream in pieces of a fixed size, then the given end.
class PieceSource : public transfer::ByteSource {
public:
    // The end defaults to Errc::eof and is what every read past the data reports.
    PieceSource(std::string bytes, std::size_t piece, std::error_code end = transfer::Errc::eof)
        : bytes_(std::move(bytes)), piece_(piece), end_(end)
    {
    }

    std::size_t readSome(char* buffer, std::size_t size, std::error_code& error) override
    {
        ++reads;
        largestRequest = std::max(largestRequest, size);
        // Once every byte is handed out, each further read returns 0 with end_ set.
        if (offset_ == bytes_.size()) {
            error = end_;
            return 0;
        }
        // n is limited by the caller's buffer, by the piece size and by what remains.
        const std::size_t n = std::min({size, piece_, bytes_.size() - offset_});
        std::copy_n(bytes_.data() + offset_, n, buffer);
        offset_ += n;
        return n;
    }

    // reads counts every call, including the one that meets the end; largestRequest records the
    // biggest buffer the reader offered.
    int reads = 0;
    std::size_t largestRequest = 0;

private:
    std::string bytes_;
    std::size_t piece_;
    std::error_code end_;
    std::size_t offset_ = 0;
};

struct LineCase {
    const char* label;
    std::string stream;
    std::string name;
    std::string buffered;
};

class NameLineRead : public ::testing::TestWithParam<std::tuple<LineCase, std::size_t>> {};

TEST_P(NameLineRead, SplitsNameFromBody)
{
    const auto& [c, piece] = GetParam();
    PieceSource source(c.stream, piece);
    std::error_code error;
    const auto line = transfer::readNameLine(source, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(line.name, c.name);
    // Whatever the pieces, what was read past the feed is the start of the body, all
    // of it when it came in one read; the reader never asks for more than its buffer.
    EXPECT_TRUE(c.buffered.starts_with(line.buffered));
    // Only when the whole stream fits in one piece is it certain that all of the body was read
    // along with the name.
    if (piece >= c.stream.size()) {
        EXPECT_EQ(line.buffered, c.buffered);
    }
    EXPECT_LE(source.largestRequest, transfer::kNameLineLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameLineRead,
    ::testing::Combine(
        ::testing::Values(LineCase{"plain", "a.txt\nbody", "a.txt", "body"},
                          LineCase{"emptyName", "\nbody", "", "body"},
                          LineCase{"carriageReturnKept", "a.txt\r\nbody", "a.txt\r", "body"},
                          LineCase{"firstFeedOnly", "a\nb\nc\n", "a", "b\nc\n"},
                          LineCase{"emptyBody", "name\n", "name", ""},
                          LineCase{"zeroByte", std::string("a\0b\nz", 5), std::string("a\0b", 3), "z"},
                          LineCase{"utf8", "名字.txt\n\x01\x02", "名字.txt", "\x01\x02"}),
        ::testing::Values(std::size_t{1}, std::size_t{3}, std::size_t{4096})),
    [](const auto& info) {
        // Yields names such as plain_pieces3.
        return std::string(std::get<0>(info.param).label) + "_pieces" + std::to_string(std::get<1>(info.param));
    });

TEST(NameLineRead, KeepsBytesReadPastTheFeedAsBody)
{
    const std::string body(3000, 'x');
    PieceSource source("name\n" + body, 4096);
    std::error_code error;
    const auto line = transfer::readNameLine(source, error);
    ASSERT_FALSE(error);
    EXPECT_EQ(line.name, "name");
    EXPECT_EQ(line.buffered, body);  // all of it came in the first read
    // A single read: the reader stops as soon as the feed is in hand rather than filling its
    // buffer.
    EXPECT_EQ(source.reads, 1);
}

TEST(NameLineRead, PlainEndBeforeFeedIsEof)
{
    // Both the empty stream and a name with no feed, read two bytes at a time, end with Errc::eof,
    // whose message is "EOF".
    for (const std::string stream : {"", "partial-name"}) {
        PieceSource source(stream, 2);
        std::error_code error;
        transfer::readNameLine(source, error);
        EXPECT_EQ(error, transfer::Errc::eof);
        EXPECT_EQ(error.message(), "EOF");
    }
}

TEST(NameLineRead, SourceErrorIsPassedOn)
{
    // The source ends with ECONNRESET instead of eof, and that error reaches the caller unchanged.
    PieceSource source("abc", 10, std::error_code(ECONNRESET, std::system_category()));
    std::error_code error;
    transfer::readNameLine(source, error);
    EXPECT_EQ(error, std::error_code(ECONNRESET, std::system_category()));
}

TEST(NameLineRead, LongestNameFitsLongerIsRefused)
{
    // kNameLineLimit - 1 bytes of name plus the feed fill the buffer exactly; the read count at
    // the end shows the buffer is 4096 bytes.
    const std::size_t longest = transfer::kNameLineLimit - 1;
    {
        PieceSource source(std::string(longest, 'n') + "\nbody", 1000);
        std::error_code error;
        const auto line = transfer::readNameLine(source, error);
        ASSERT_FALSE(error);
        EXPECT_EQ(line.name.size(), longest);
    }
    {
        // A stream that never ends its line: refused once the buffer is full,
        // without reading further.
        PieceSource source(std::string(1 << 20, 'n'), 1000);
        std::error_code error;
        transfer::readNameLine(source, error);
        EXPECT_EQ(error, transfer::Errc::nameTooLong);
        EXPECT_NE(error.message().find("too long"), std::string::npos);
        EXPECT_EQ(source.reads, 5);  // 4 × 1000 + 96 bytes
    }
}

}  // namespace
