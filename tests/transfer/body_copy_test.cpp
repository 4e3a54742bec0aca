/*
 * Runs receiveBody and sendBody over real loopback sockets, once for each CopyMethod, through the
 * parameterised BodyCopy fixture. Receiving writes the bytes already read first and then what the
 * socket brings; sending streams a file into a connection. Each test checks the byte count in the
 * result against the file or the received data. Where progress is recorded, the tests also check
 * that the reports only grow and end at the total.
 */
#include <gtest/gtest.h>


#include <thread>

#include "raw_peer.h"
#include "temp_dir.h"
#include "transfer/body_copy.h"
#include "transfer/network.h"

namespace {

using namespace testing_support;
using transfer::CopyMethod;

// Records progress reports and checks that they only ever grow.
struct Progress {
    std::vector<std::uint64_t> reports;
    transfer::ProgressFn fn()
    {
        // Captures this, so the Progress object must outlive the returned function.
        return [this](std::uint64_t done) { reports.push_back(done); };
    }
    bool growing() const
    {
        // Each report must be strictly larger than the one before, so a repeated total fails.
        for (std::size_t i = 1; i < reports.size(); ++i)
            if (reports[i] <= reports[i - 1]) return false;
        return true;
    }
};

class BodyCopy : public ::testing::TestWithParam<CopyMethod> {
protected:
    // A new fixture, and with it a fresh temporary directory, is made for each test.
    TempDir dir;
};

TEST_P(BodyCopy, ReceivesEveryByteAfterTheBufferedOnes)
{
    RawListener listener;
    RawPeer peer(listener.port());
    transfer::Socket connection(listener.accept());

    const std::string buffered = "already read\n\0", body = everyByteValue(20'000);  // about 5 MB
    // Sending on its own thread keeps the peer's writes from stalling against full socket buffers
    // while nobody reads. finish ends the stream so that receiveBody sees its end.
    std::thread sender([&] {
        peer.send(body);
        peer.finish();
    });

    std::error_code error;
    transfer::File file = transfer::File::create((dir / "out").string(), error);
    ASSERT_FALSE(error);
    Progress progress;
    // receiveBody writes the buffered bytes first, then copies from the socket until the stream
    // ends.
    const auto result = transfer::receiveBody(connection, file, buffered, GetParam(), progress.fn());
    // Joined before the checks so the whole body has been sent.
    sender.join();

    EXPECT_FALSE(result.error) << result.error.message();
    EXPECT_EQ(result.bytes, buffered.size() + body.size());
    EXPECT_EQ(readFile(dir / "out"), buffered + body);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_TRUE(progress.growing());
    EXPECT_EQ(progress.reports.back(), result.bytes);
    // Chunks, not bytes: a few reports per megabyte at most.
    EXPECT_LT(progress.reports.size(), body.size() / 4096);
}

TEST_P(BodyCopy, PeerResetKeepsWhatArrived)
{
    RawListener listener;
    RawPeer peer(listener.port());
    transfer::Socket connection(listener.accept());
    const std::string sent = everyByteValue(400);
    // The reset follows the send at once, so how much arrives is left open and only a prefix of
    // the sent bytes may be kept.
    peer.send(sent);
    peer.reset();

    std::error_code error;
    transfer::File file = transfer::File::create((dir / "partial").string(), error);
    ASSERT_FALSE(error);
    const auto result = transfer::receiveBody(connection, file, "", GetParam(), {});
    // The reset is reported as ECONNRESET, and bytes must match what was written to the file.
    EXPECT_EQ(result.error, std::error_code(ECONNRESET, std::system_category()));
    const std::string kept = readFile(dir / "partial");
    EXPECT_EQ(kept.size(), result.bytes);
    EXPECT_EQ(sent.substr(0, kept.size()), kept);
}

TEST_P(BodyCopy, SendsTheWholeFile)
{
    const std::string body = everyByteValue(20'000);
    writeFile(dir / "in", body);
    RawListener listener;
    std::error_code error;
    transfer::Socket connection = transfer::connectTo(listener.address(), error);
    ASSERT_FALSE(error) << error.message();
    const int receiving = listener.accept();
    std::string received;
    // The reader drains the socket while sendBody writes, so the send never waits on full buffers.
    std::thread reader([&] { received = readAll(receiving); });

    transfer::File file = transfer::File::openForReading((dir / "in").string(), error);
    ASSERT_FALSE(error);
    Progress progress;
    const auto result = transfer::sendBody(file, connection, GetParam(), progress.fn());
    // Closing ends the stream, which lets the reader's readAll return before the join.
    connection.close();
    reader.join();
    closeSocket(receiving);

    EXPECT_FALSE(result.error) << result.error.message();
    EXPECT_EQ(result.bytes, body.size());
    EXPECT_EQ(received, body);
    EXPECT_TRUE(progress.growing());
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back(), body.size());
}

TEST_P(BodyCopy, SendToVanishedPeerFailsWithoutSignal)
{
    // Far more than the socket buffers hold, so the writes must meet the reset.
    const auto big = dir / "big";
    writeFile(big, "");
    // 64 MiB (64 << 20 bytes), zero-filled by the resize.
    std::filesystem::resize_file(big, 64 << 20);
    RawListener listener;
    std::error_code error;
    transfer::Socket connection = transfer::connectTo(listener.address(), error);
    ASSERT_FALSE(error);
    resetAndClose(listener.accept());

    transfer::File file = transfer::File::openForReading(big.string(), error);
    ASSERT_FALSE(error);
    const auto result = transfer::sendBody(file, connection, GetParam(), {});
    // Which of the two errors comes depends on timing. The test only reaches this check if writing
    // to the reset connection did not end the process with SIGPIPE.
    EXPECT_TRUE(result.error == std::error_code(ECONNRESET, std::system_category()) ||
                result.error == std::error_code(EPIPE, std::system_category()))
        << result.error.message();
    EXPECT_LT(result.bytes, std::uint64_t{64} << 20);
}

// The name function labels each instance zeroCopy or portable in the test names.
INSTANTIATE_TEST_SUITE_P(BothMethods, BodyCopy, ::testing::Values(CopyMethod::zeroCopy, CopyMethod::portable),
                         [](const auto& info) {
                             return info.param == CopyMethod::zeroCopy ? std::string("zeroCopy")
                                                                       : std::string("portable");
                         });

}  // namespace
