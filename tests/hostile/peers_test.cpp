// Peers that misbehave, over loopback: one that connects and says nothing, one that
// resets the connection in the middle of a file, one that sends a name line and closes.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "open_fds.h"
#include "raw_peer.h"
#include "receiving.h"

namespace {

using namespace testing_support;

class MisbehavingPeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = receiving.start();
        ASSERT_NE(port, 0);
    }

    Receiving receiving;
    TempDir source;
    std::uint16_t port = 0;
};

TEST_F(MisbehavingPeers, ASilentPeerHoldsUpNobodyElse)
{
    RawPeer silent(port);
    ASSERT_TRUE(receiving.log.waitForPrefix("连接来自："));

    // Others come and go while the silent one holds its connection.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "other" + std::to_string(i);
        writeFile(source / name, "bytes of " + name);
        EXPECT_EQ(receiving.controller->Send((source / name).string(), receiving.address()), "发送完毕");
        ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕.", static_cast<std::size_t>(i + 1)));
        EXPECT_EQ(readFile(receiving.dir / name), "bytes of " + name);
    }
    // When it finally closes, it carried no file.
    silent.finish();
    ASSERT_TRUE(receiving.log.waitFor("Error reading filename: EOF"));
}

TEST_F(MisbehavingPeers, AResetInTheMiddleOfAFileKeepsWhatArrived)
{
    const std::string part(100000, 'p');
    {
        RawPeer peer(port);
        peer.send("broken.bin\n" + part);
        ASSERT_NE(receiving.events->waitProgress("broken.bin", part.size()), 0u);
        peer.reset();  // SO_LINGER 0: the connection ends with a reset
    }
    const auto line = receiving.log.waitForPrefix("Error reading file: ");
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "Error reading file: " + std::error_code(ECONNRESET, std::system_category()).message());
    EXPECT_EQ(readFile(receiving.dir / "broken.bin"), part);

    // Still receiving.
    writeFile(source / "after", "after the reset");
    EXPECT_EQ(receiving.controller->Send((source / "after").string(), receiving.address()), "发送完毕");
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕."));
    EXPECT_EQ(readFile(receiving.dir / "after"), "after the reset");
}

TEST_F(MisbehavingPeers, ANameLineAndThenTheEndIsAnEmptyFile)
{
    {
        RawPeer peer(port);
        peer.send("only-a-name\n");
        peer.finish();
        peer.readToEnd();
    }
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕."));
    EXPECT_EQ(readFile(receiving.dir / "only-a-name"), "");
}

TEST_F(MisbehavingPeers, HalfANameLineAndThenTheEndIsNoFile)
{
    {
        RawPeer peer(port);
        peer.send("half-a-na");
        peer.finish();
        peer.readToEnd();
    }
    ASSERT_TRUE(receiving.log.waitFor("Error reading filename: EOF"));
    EXPECT_FALSE(std::filesystem::exists(receiving.dir / "half-a-na"));
}

TEST_F(MisbehavingPeers, ManyAbruptPeersLeakNoDescriptor)
{
    const int before = openDescriptors();
    for (int i = 0; i < 50; ++i) {
        RawPeer peer(port);
        if (i % 3 == 0) peer.send("abrupt" + std::to_string(i) + "\npartial");
        if (i % 3 == 1) peer.send("no line feed");
        peer.reset();
    }
    // Each connection task ends with one line after its "连接来自：" line.
    ASSERT_TRUE(receiving.log.waitUntil([](const std::vector<std::string>& lines) {
        std::size_t ended = 0;
        for (const auto& line : lines) ended += line.starts_with("连接来自：") ? 0 : 1;
        return ended >= 1 + 50;  // the start line and one verdict each
    }));
    receiving.quit();
    // What QuitReceive leaves: the closed listener's event loop until the next Receive.
    EXPECT_LE(openDescriptors(), before);
}

}  // namespace
