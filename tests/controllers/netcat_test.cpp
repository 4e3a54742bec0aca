// netcat-openbsd, a peer written elsewhere, on both sides of a transfer.
#include <gtest/gtest.h>

#include <thread>

#include "process.h"
#include "receiving.h"

namespace {

using namespace testing_support;

class Netcat : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveProgram("nc")) GTEST_SKIP() << "nc (netcat-openbsd) is not installed";
    }
    TempDir work;
};

TEST_F(Netcat, SendsIntoOurReceiver)
{
    Receiving receiving;
    const auto port = receiving.start();
    ASSERT_NE(port, 0);
    const std::string body = everyByteValue(2048);
    writeFile(work / "stream", "from-nc.bin\n" + body);

    // -N: end the stream once standard input is sent, as our sender does.
    Process nc({"nc", "-N", "127.0.0.1", std::to_string(port)}, (work / "stream").string(), "");
    EXPECT_EQ(nc.wait(), 0);
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕."));
    EXPECT_EQ(readFile(receiving.dir / "from-nc.bin"), body);
}

TEST_F(Netcat, ReceivesFromOurSend)
{
    // nc listens on a port the system picks and names it on standard error.
    Process nc({"nc", "-v", "-d", "-l", "127.0.0.1", "0"}, "", (work / "received").string());
    const std::string listening = nc.readErrorLine();
    ASSERT_TRUE(listening.starts_with("Listening on ")) << listening;
    const std::string port = listening.substr(listening.rfind(' ') + 1);

    const std::string body = everyByteValue(2048);
    writeFile(work / "to-nc.bin", body);
    CaptureLog log;
    controllers::Controller controller(controllers::ControllerOptions{{}, log.sink(), nullptr});
    EXPECT_EQ(controller.Send((work / "to-nc.bin").string(), "127.0.0.1:" + port), "发送完毕");
    EXPECT_EQ(nc.wait(), 0);
    EXPECT_EQ(readFile(work / "received"), "to-nc.bin\n" + body);
}

}  // namespace
