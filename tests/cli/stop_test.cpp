// Stopping a receiver by signal while transfers run.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "helpers.h"
#include "process.h"

namespace clitest {
namespace {

constexpr std::string_view kComplete = "本次文件传输完毕.";

std::ptrdiff_t indexOf(const std::vector<std::string>& lines, std::string_view line)
{
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : it - lines.begin();
}

class Stop : public ::testing::TestWithParam<int> {};

// The first signal stops listening; the transfer that runs goes on to its end and
// the receiver then ends with status 0.
TEST_P(Stop, RunningTransferCompletesThenTheReceiverEnds)
{
    TempDir dir;
    Receiver receiver(dir.path());
    const std::string body = everyByteValue(1024 * 1024 + 3);
    const std::size_t half = body.size() / 2;

    RawSender sender(receiver.port());
    sender.write("running.bin\n");
    sender.write(std::string_view(body).substr(0, half));
    // The copy has begun once the first half is in the file.
    ASSERT_TRUE(waitForFileSize(dir.path() / "running.bin", half));

    receiver.process().signal(GetParam());
    ASSERT_TRUE(receiver.process().waitForLine([](std::string_view l) { return l == "端口监听结束..."; }))
        << receiver.process().out();
    // Listening has ended: a new sender is turned away.
    EXPECT_THROW(RawSender late(receiver.port()), std::runtime_error);

    sender.write(std::string_view(body).substr(half));
    sender.close();
    EXPECT_EQ(receiver.process().wait(), exitedWith(0)) << receiver.process().err();

    const auto out = receiver.process().outLines();
    const auto stopping = indexOf(out, "Stopping server...");
    const auto complete = indexOf(out, kComplete);
    const auto stopped = indexOf(out, "Server stopped.");
    EXPECT_GE(stopping, 0);
    EXPECT_GT(complete, stopping);
    EXPECT_EQ(stopped, static_cast<std::ptrdiff_t>(out.size()) - 1) << receiver.process().out();
    EXPECT_TRUE(readFile(dir.path() / "running.bin") == body);
    EXPECT_EQ(receiver.process().err(), "");
}

INSTANTIATE_TEST_SUITE_P(BySignal, Stop, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

TEST(StopAtOnce, SecondSignalEndsWhileATransferStillRuns)
{
    TempDir dir;
    Receiver receiver(dir.path());
    RawSender sender(receiver.port());
    sender.write("cut.bin\n");
    sender.write("the first part");
    ASSERT_TRUE(waitForFileSize(dir.path() / "cut.bin", 14));

    receiver.process().signal(SIGINT);
    ASSERT_TRUE(receiver.process().waitForLineStartingWith("Stopping server..."));
    receiver.process().signal(SIGTERM);
    // The sender still holds its connection open: only the second signal ends it.
    EXPECT_EQ(receiver.process().wait(), exitedWith(128 + SIGTERM));
    EXPECT_NE(receiver.process().err().find("cut off"), std::string::npos);
    EXPECT_EQ(receiver.process().outLines().back(), "Stopping server...") << receiver.process().out();
    EXPECT_EQ(readFile(dir.path() / "cut.bin"), "the first part");
}

TEST(StopAtOnce, StopWithNothingRunning)
{
    TempDir dir;
    Receiver receiver(dir.path());
    EXPECT_EQ(receiver.stop(), exitedWith(0));
    auto out = receiver.process().outLines();
    ASSERT_EQ(out.size(), 4u) << receiver.process().out();
    EXPECT_EQ(out[1], "Stopping server...");
    // The accept loop's last line and the stop's last line come from two threads.
    std::sort(out.begin() + 2, out.end());
    EXPECT_EQ(out[2], "Server stopped.");
    EXPECT_EQ(out[3], "端口监听结束...");
}

// Several senders at once, each a process of its own, into one receiver.
TEST(Concurrent, SendersAtOnceAllArrive)
{
    TempDir from, to;
    Receiver receiver(to.path());
    constexpr int kSenders = 4;
    std::vector<std::unique_ptr<Process>> senders;
    std::vector<std::string> bodies;
    for (int i = 0; i < kSenders; ++i) {
        bodies.push_back(everyByteValue(512 * 1024 + static_cast<std::size_t>(i)));
        const auto path = from.path() / ("file" + std::to_string(i));
        writeFile(path, bodies.back());
        senders.push_back(std::make_unique<Process>(
            std::vector<std::string>{cliPath(), "send", receiver.address(), path.string()}));
    }
    for (auto& s : senders) EXPECT_EQ(s->wait(), exitedWith(0)) << s->err();

    EXPECT_EQ(receiver.stop(), exitedWith(0)) << receiver.process().err();
    EXPECT_EQ(count(receiver.process().outLines(), std::string(kComplete)), static_cast<std::size_t>(kSenders));
    for (int i = 0; i < kSenders; ++i)
        EXPECT_TRUE(readFile(to.path() / ("file" + std::to_string(i))) == bodies[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(receiver.process().err(), "");
}

}  // namespace
}  // namespace clitest
