// A file of the target folder sent to the program's own receiver: the receive must
// not truncate the file that the running Send reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "receiving.h"
#include "transfer/error.h"

namespace {

using namespace testing_support;

TEST(SelfSend, AFileOfTheTargetFolderSentToTheOwnReceiverStaysWhole)
{
    Receiving receiving;
    ASSERT_NE(receiving.start(), 0);
    // Larger than what the connection buffers, so the Send is still reading when the
    // receive decides.
    const std::string body = everyByteValue(64 * 1024);  // 16 MiB and a bit
    const auto path = receiving.dir / "own.bin";
    writeFile(path, body);

    receiving.controller->Send(path.string(), receiving.address());
    const auto line = receiving.log.waitForPrefix("Error creating file: ");
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "Error creating file: " + std::error_code(transfer::Errc::fileBeingSent).message());
    EXPECT_EQ(std::filesystem::file_size(path), body.size());
    EXPECT_TRUE(readFile(path) == body);
    EXPECT_EQ(receiving.log.count("本次文件传输完毕."), 0u);
}

TEST(SelfSend, OnceTheSendHasEndedTheSameNameIsReceivedAgain)
{
    Receiving receiving;
    ASSERT_NE(receiving.start(), 0);
    TempDir source;
    writeFile(source / "again.txt", "new bytes");
    writeFile(receiving.dir / "again.txt", "old bytes, longer than the new ones");
    // A send of the folder's own file that has ended holds nothing.
    EXPECT_EQ(receiving.controller->Send((source / "again.txt").string(), receiving.address()), "发送完毕");
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕."));
    EXPECT_EQ(readFile(receiving.dir / "again.txt"), "new bytes");
}

}  // namespace
