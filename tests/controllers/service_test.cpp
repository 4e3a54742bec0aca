// Receiving and stopping while connections run: the order of the log lines, the
// mended faults of the service, and the guarded state under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "raw_peer.h"
#include "receiving.h"
#include "transfer/error.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

const std::string kRefused = "Error starting server: " + std::error_code(transfer::Errc::receivingRuns).message();

TEST(Service, TwoSendersAtOnce)
{
    Receiving receiving;
    ASSERT_NE(receiving.start(), 0);
    TempDir source;
    const std::string first = everyByteValue(16'000), second = everyByteValue(12'000).substr(7);
    writeFile(source / "first.bin", first);
    writeFile(source / "second.bin", second);

    std::string answers[2];
    std::thread a([&] { answers[0] = receiving.controller->Send((source / "first.bin").string(), receiving.address()); });
    std::thread b([&] { answers[1] = receiving.controller->Send((source / "second.bin").string(), receiving.address()); });
    a.join();
    b.join();

    EXPECT_EQ(answers[0], "发送完毕");
    EXPECT_EQ(answers[1], "发送完毕");
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕.", 2));
    EXPECT_EQ(readFile(receiving.dir / "first.bin"), first);
    EXPECT_EQ(readFile(receiving.dir / "second.bin"), second);
    EXPECT_EQ(receiving.log.count("发送完毕"), 2u);
}

TEST(Service, QuitWhileATransferRunsLetsItFinish)
{
    Receiving receiving;
    const auto port = receiving.start();
    ASSERT_NE(port, 0);
    RawPeer peer(port);
    const std::string head = everyByteValue(100), tail = everyByteValue(300);
    peer.send("running.bin\n" + head);
    ASSERT_NE(receiving.events->waitProgress("running.bin", head.size()), 0u);

    std::thread quitting([&] { receiving.controller->QuitReceive(); });
    ASSERT_TRUE(receiving.log.waitFor("Stopping server..."));
    ASSERT_TRUE(receiving.log.waitFor("端口监听结束..."));
    receiving.joinReceive();  // the accept loop has ended; the transfer has not
    EXPECT_EQ(receiving.log.count("Server stopped."), 0u);

    peer.send(tail);
    peer.finish();
    quitting.join();  // returns only after the transfer has ended

    const auto lines = receiving.log.lines();
    const int stopping = indexOf(lines, "Stopping server..."), done = indexOf(lines, "本次文件传输完毕."),
              stopped = indexOf(lines, "Server stopped.");
    ASSERT_GE(stopping, 0);
    EXPECT_LT(stopping, indexOf(lines, "端口监听结束..."));
    EXPECT_LT(stopping, done);
    EXPECT_LT(done, stopped);
    EXPECT_EQ(stopped, static_cast<int>(lines.size()) - 1);
    for (const auto& line : lines) EXPECT_FALSE(line.starts_with("Error accepting connection:")) << line;
    EXPECT_EQ(readFile(receiving.dir / "running.bin"), head + tail);
}

TEST(Service, ConnectionAcceptedJustBeforeQuitStopsBeforeItsCopy)
{
    Receiving receiving;
    const auto port = receiving.start();
    ASSERT_NE(port, 0);
    RawPeer peer(port);
    ASSERT_TRUE(receiving.log.waitForPrefix("连接来自："));  // accepted, waiting for its name

    std::thread quitting([&] { receiving.controller->QuitReceive(); });
    ASSERT_TRUE(receiving.log.waitFor("端口监听结束..."));  // the context is cancelled by now
    peer.send("late.txt\nthe body that nobody stores");
    peer.finish();
    quitting.join();

    const auto lines = receiving.log.lines();
    const int shutdown = indexOf(lines, "这里：Connection closed due to server shutdown.");
    ASSERT_GE(shutdown, 0);
    EXPECT_LT(shutdown, indexOf(lines, "Server stopped."));
    EXPECT_EQ(receiving.log.count("本次文件传输完毕."), 0u);
    ASSERT_TRUE(fs::exists(receiving.dir / "late.txt"));
    EXPECT_EQ(fs::file_size(receiving.dir / "late.txt"), 0u);
}

TEST(Service, QuitWithNothingReceiving)
{
    Receiving receiving;
    receiving.controller->QuitReceive();
    receiving.controller->Receive("127.0.0.1");  // a listen that fails
    receiving.controller->QuitReceive();
    EXPECT_EQ(receiving.log.lines(),
              (std::vector<std::string>{"Stopping server...", "Server stopped.",
                                        "Error starting server: missing port in address", "Stopping server...",
                                        "Server stopped."}));
}

TEST(Service, SecondReceiveIsRefusedAndStopStillStops)
{
    Receiving receiving;
    const auto port = receiving.start();
    ASSERT_NE(port, 0);

    receiving.controller->Receive("127.0.0.1:0");           // another port
    receiving.controller->Receive("127.0.0.1:" + std::to_string(port));  // the same one
    EXPECT_EQ(receiving.log.count(kRefused), 2u);

    // The first service is untouched: it still receives, and QuitReceive ends it.
    RawPeer peer(port);
    peer.send("still.txt\nyes");
    peer.finish();
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕."));
    receiving.quit();  // joins the Receive call: it returned
    EXPECT_EQ(readFile(receiving.dir / "still.txt"), "yes");

    int starts = 0;
    for (const auto& line : receiving.log.lines()) starts += line.starts_with("开始监听");
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(receiving.log.count("端口监听结束..."), 1u);

    // Once stopped, receiving can start again, on the same port too.
    EXPECT_EQ(receiving.start("127.0.0.1:" + std::to_string(port)), port);
}

TEST(Service, ReceiveWhileStoppingIsRefused)
{
    Receiving receiving;
    const auto port = receiving.start();
    ASSERT_NE(port, 0);
    RawPeer peer(port);
    peer.send("slow.txt\n");
    ASSERT_NE(receiving.events->waitProgress("slow.txt", 0), 0u);

    std::thread quitting([&] { receiving.controller->QuitReceive(); });
    ASSERT_TRUE(receiving.log.waitFor("端口监听结束..."));
    receiving.joinReceive();
    receiving.controller->Receive("127.0.0.1:0");  // QuitReceive still waits for the transfer
    EXPECT_EQ(receiving.log.count(kRefused), 1u);

    peer.finish();
    quitting.join();
    EXPECT_NE(receiving.start(), 0);
}

TEST(Service, SameNameAtOnceRefusesTheLaterConnection)
{
    Receiving receiving;
    const auto port = receiving.start();
    ASSERT_NE(port, 0);
    RawPeer first(port);
    first.send("same.txt\nfirst-");
    ASSERT_NE(receiving.events->waitProgress("same.txt", 6), 0u);

    {
        RawPeer second(port);
        second.send("same.txt\nSECOND");
        second.finish();
        second.readToEnd();  // the receiver closed it
    }
    const std::string busy =
        "Error creating file: " + std::error_code(transfer::Errc::nameBusy).message();
    EXPECT_TRUE(receiving.log.waitFor(busy));

    first.send("writer");
    first.finish();
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕."));
    receiving.quit();  // every task has ended, its claim on the name with it
    EXPECT_EQ(readFile(receiving.dir / "same.txt"), "first-writer");

    // Later, one at a time, the same name replaces the file as usual.
    const auto again = receiving.start();
    ASSERT_NE(again, 0);
    RawPeer third(again);
    third.send("same.txt\nthird");
    third.finish();
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕.", 2));
    EXPECT_EQ(readFile(receiving.dir / "same.txt"), "third");
}

TEST(Service, StartAndStopRacingWithSends)
{
    // Every operation from its own thread at once, again and again; ThreadSanitizer
    // watches the shared state.
    Receiving receiving;
    TempDir source;
    writeFile(source / "small.txt", "small");
    std::size_t failures = 0;
    for (int round = 0; round < 8; ++round) {
        const auto port = receiving.start();
        ASSERT_NE(port, 0);
        const std::string address = receiving.address();
        std::string answers[3];
        std::vector<std::thread> threads;
        for (auto& answer : answers)
            threads.emplace_back([&, address] { answer = receiving.controller->Send((source / "small.txt").string(), address); });
        threads.emplace_back([&] { receiving.controller->GetInternalIP(); });
        // A Receive of its own: refused while the service runs or stops, or, when it
        // comes after the stop, a service of its own that the loop below stops.
        std::atomic<bool> racerDone{false};
        std::thread racer([&] {
            receiving.controller->Receive("127.0.0.1:0");
            racerDone = true;
        });
        receiving.quit();
        for (auto& t : threads) t.join();
        while (!racerDone) {
            receiving.controller->QuitReceive();
            std::this_thread::yield();
        }
        racer.join();
        // A connection still waiting in the backlog when the listener closes is reset:
        // its send fails, and says so.
        for (const auto& answer : answers)
            EXPECT_TRUE(answer == "发送完毕" || answer == "当前无可接收用户" || answer == "发送失败") << answer;
        failures += static_cast<std::size_t>(std::count(std::begin(answers), std::end(answers), "发送失败"));
    }
    // Every start had its end, and no accept failed.
    int starts = 0;
    std::size_t failureLines = 0;
    for (const auto& line : receiving.log.lines()) {
        starts += line.starts_with("开始监听");
        failureLines += line.starts_with("Error sending file: ");
        EXPECT_FALSE(line.starts_with("Error accepting connection:")) << line;
    }
    EXPECT_EQ(receiving.log.count("端口监听结束..."), static_cast<std::size_t>(starts));
    EXPECT_EQ(failureLines, failures);
}

TEST(Service, DestroyingTheControllerStopsReceiving)
{
    CaptureLog log;
    TempDir dir;
    auto controller = std::make_unique<controllers::Controller>(controllers::ControllerOptions{dir.path(), log.sink(), nullptr});
    std::thread receiver([&] { controller->Receive("127.0.0.1:0"); });
    ASSERT_TRUE(log.waitForPrefix("开始监听"));
    controller.reset();  // returns once the accept loop has ended
    receiver.join();
}

}  // namespace
