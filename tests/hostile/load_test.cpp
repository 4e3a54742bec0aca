// The receiving service under load: five hundred connections at once, each carrying a
// file, with QuitReceive called while all of them are copying.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "open_fds.h"
#include "raw_peer.h"
#include "receiving.h"

namespace {

using namespace testing_support;

constexpr int kConnections = 500;

std::string bodyFor(int i)
{
    // Different sizes and contents, so that a mixed-up or cut file shows.
    std::string body = "file " + std::to_string(i) + "\n";
    for (int k = 0; k < 64 + (i * 37) % 2000; ++k) body.push_back(static_cast<char>((i * 31 + k) & 0xff));
    return body;
}

TEST(Load, FiveHundredConnectionsAtOnceWithQuitReceiveInTheMiddle)
{
    const int descriptorsBefore = openDescriptors();
    {
        Receiving receiving;
        const std::uint16_t port = receiving.start();
        ASSERT_NE(port, 0);

        // Every connection opens and sends its name line and the first half of its body.
        std::vector<std::unique_ptr<RawPeer>> peers;
        std::vector<std::string> bodies;
        for (int i = 0; i < kConnections; ++i) {
            peers.push_back(std::make_unique<RawPeer>(port));
            bodies.push_back(bodyFor(i));
            peers.back()->send("f" + std::to_string(i) + ".bin\n" + bodies.back().substr(0, bodies.back().size() / 2));
        }
        // Wait until every connection task is copying (it reported its start).
        ASSERT_TRUE(receiving.log.waitUntil(
            [&](const std::vector<std::string>&) { return receiving.events->transfers().size() == kConnections; }))
            << receiving.events->transfers().size() << " transfers started";

        // QuitReceive now: it must wait for all of them.
        std::thread quitter([&] { receiving.controller->QuitReceive(); });
        ASSERT_TRUE(receiving.log.waitFor("端口监听结束..."));
        for (int i = 0; i < kConnections; ++i) {
            peers[static_cast<std::size_t>(i)]->send(bodies[static_cast<std::size_t>(i)].substr(bodies[static_cast<std::size_t>(i)].size() / 2));
            peers[static_cast<std::size_t>(i)]->finish();
        }
        quitter.join();
        receiving.joinReceive();

        const auto lines = receiving.log.lines();
        const int stopped = indexOf(lines, "Server stopped.");
        ASSERT_GE(stopped, 0);
        EXPECT_EQ(receiving.log.count("本次文件传输完毕."), static_cast<std::size_t>(kConnections));
        // Every transfer ended before QuitReceive returned.
        int completions = 0;
        for (int k = 0; k < stopped; ++k) completions += lines[static_cast<std::size_t>(k)] == "本次文件传输完毕." ? 1 : 0;
        EXPECT_EQ(completions, kConnections);
        EXPECT_EQ(receiving.log.count("这里：Connection closed due to server shutdown."), 0u);

        for (int i = 0; i < kConnections; ++i)
            EXPECT_EQ(readFile(receiving.dir / ("f" + std::to_string(i) + ".bin")), bodies[static_cast<std::size_t>(i)]) << i;
        peers.clear();
    }
    // Every socket and file of the service is released.
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

}  // namespace
