// Send against peers that misbehave or are missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "capture_log.h"
#include "controllers/controller.h"
#include "raw_peer.h"
#include "temp_dir.h"

namespace {

using namespace testing_support;

// The controller has no target folder and no events; only Send is used here.
class SendTest : public ::testing::Test {
protected:
    CaptureLog log;
    TempDir dir;
    controllers::Controller controller{controllers::ControllerOptions{{}, log.sink(), nullptr}};
};

TEST_F(SendTest, NobodyListening)
{
    writeFile(dir / "f.txt", "x");
    std::uint16_t port = 0;
    {
        // The listener closes at the end of this scope, so nothing accepts on that port any more.
        RawListener gone;  // a port that was just free, now closed
        port = gone.port();
    }
    // A closed port, an address without a port and a host that cannot be resolved all return the
    // same answer and log nothing.
    EXPECT_EQ(controller.Send((dir / "f.txt").string(), "127.0.0.1:" + std::to_string(port)), "当前无可接收用户");
    EXPECT_EQ(controller.Send((dir / "f.txt").string(), "127.0.0.1"), "当前无可接收用户");
    EXPECT_EQ(controller.Send((dir / "f.txt").string(), "no-such-host.invalid:80"), "当前无可接收用户");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SendTest, MissingFileLogsItsErrorAndConnectsNothing)
{
    RawListener receiver;
    // A missing file logs the system error and fails before connecting, as hasPending confirms.
    EXPECT_EQ(controller.Send((dir / "missing.txt").string(), receiver.address()), "发送失败");
    // An empty path fails the same way as a missing file.
    EXPECT_EQ(controller.Send("", receiver.address()), "发送失败");  // no file chosen
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"No such file or directory", "No such file or directory"}));
    EXPECT_FALSE(receiver.hasPending());
}

TEST_F(SendTest, ReceiverDroppingTheConnectionIsAFailure)
{
    // Far larger than the socket buffers, so the writes meet the reset.
    const auto big = dir / "big.bin";
    writeFile(big, "");
    // 64 << 20 is 64 MiB. The file is grown without writing its bytes.
    std::filesystem::resize_file(big, 64 << 20);
    RawListener receiver;
    // The connection is accepted and then reset at once.
    std::thread dropper([&] { resetAndClose(receiver.accept()); });

    EXPECT_EQ(controller.Send(big.string(), receiver.address()), "发送失败");
    dropper.join();
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // Which error appears depends on when the writes meet the reset.
    EXPECT_TRUE(lines[0] == "Error sending file: Connection reset by peer" ||
                lines[0] == "Error sending file: Broken pipe")
        << lines[0];
}

TEST_F(SendTest, UnreadableFileIsAFailureAfterConnecting)
{
    // A folder opens for reading but cannot be read: the failure comes mid-send.
    std::filesystem::create_directory(dir / "folder");
    RawListener receiver;
    std::string received;
    std::thread reader([&] {
        const int fd = receiver.accept();
        received = readAll(fd);
        closeSocket(fd);
    });
    EXPECT_EQ(controller.Send((dir / "folder").string(), receiver.address()), "发送失败");
    reader.join();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error sending file: Is a directory"});
    // The name line was already sent before reading the body failed.
    EXPECT_EQ(received, "folder\n");
}

TEST_F(SendTest, StreamIsNameLineThenBody)
{
    const std::string body = everyByteValue(8);
    writeFile(dir / "a b.bin", body);
    RawListener receiver;
    std::string received;
    std::thread reader([&] {
        const int fd = receiver.accept();
        received = readAll(fd);
        closeSocket(fd);
    });
    EXPECT_EQ(controller.Send((dir / "a b.bin").string(), receiver.address()), "发送完毕");
    reader.join();
    // The name keeps its space, and the body follows the LF byte for byte.
    EXPECT_EQ(received, "a b.bin\n" + body);
}

}  // namespace
