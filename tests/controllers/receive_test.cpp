// The receiving service and sending against each other and against bare peers,
// over loopback, with real files in a temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "raw_peer.h"
#include "receiving.h"
#include "transfer/error.h"
#include "transfer/platform.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// SetUp runs a receiver on a loopback port that the system picks; source is a separate temporary
// folder holding the files to send.
class ReceiveTest : public ::testing::Test {
protected:
    // start returns 0 when Receive logged an error, so the ASSERT ends the test before any
    // transfer is tried.
    void SetUp() override { port = receiving.start(); ASSERT_NE(port, 0); }

    std::string sendRaw(const std::string& stream) { return receiving.sendRaw(stream); }

    Receiving receiving;
    TempDir source;
    std::uint16_t port = 0;
};

TEST_F(ReceiveTest, WholeFileWithEveryByteValue)
{
    const std::string body = everyByteValue(4096);  // 1 MiB and a byte
    writeFile(source / "all-bytes.bin", body);

    // Send returns its verdict on this thread, while the receiver logs completion on its own
    // thread, so the test waits for that line.
    EXPECT_EQ(receiving.controller->Send((source / "all-bytes.bin").string(), receiving.address()), "发送完毕");
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕."));
    EXPECT_EQ(readFile(receiving.dir / "all-bytes.bin"), body);

    const auto lines = receiving.log.lines();
    EXPECT_EQ(lines[0], "开始监听" + std::to_string(port) + "端口...");
    // The connection line ends with the peer's port, which varies, so only the prefix is matched.
    EXPECT_TRUE(receiving.log.waitForPrefix("连接来自： 127.0.0.1:"));
    const int sent = indexOf(lines, "发送完毕");
    ASSERT_GE(sent, 0);
    ASSERT_LT(sent + 1, static_cast<int>(lines.size()));
    // The line right after "发送完毕" is a timing line that ends in "s".
    EXPECT_TRUE(lines[static_cast<std::size_t>(sent) + 1].starts_with("代码执行时间: "));
    EXPECT_TRUE(lines[static_cast<std::size_t>(sent) + 1].ends_with("s"));

    // One sending and one receiving transfer, told apart by their ids, both whole.
    const auto transfers = receiving.events->transfers();
    // Send and Receive share one controller and its events, so both the sending and the receiving
    // transfer are recorded.
    ASSERT_EQ(transfers.size(), 2u);
    for (const auto& [id, t] : transfers) {
        EXPECT_EQ(t.name, "all-bytes.bin");
        EXPECT_TRUE(t.ended && t.whole);
        EXPECT_EQ(t.done, body.size());
        // Either transfer may report a size of -1 instead of the body length.
        EXPECT_TRUE(t.size == -1 || t.size == static_cast<std::int64_t>(body.size()));
    }
}

TEST_F(ReceiveTest, EmptyFile)
{
    writeFile(source / "empty", "");
    EXPECT_EQ(receiving.controller->Send((source / "empty").string(), receiving.address()), "发送完毕");
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕."));
    // Even an empty body creates the file.
    ASSERT_TRUE(fs::exists(receiving.dir / "empty"));
    EXPECT_EQ(fs::file_size(receiving.dir / "empty"), 0u);
}

TEST_F(ReceiveTest, ChineseFileName)
{
    writeFile(source / "季度报告 2024.txt", "内容");
    EXPECT_EQ(receiving.controller->Send((source / "季度报告 2024.txt").string(), receiving.address()), "发送完毕");
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕."));
    EXPECT_EQ(readFile(receiving.dir / "季度报告 2024.txt"), "内容");
}

TEST_F(ReceiveTest, ReplacesAFileOfTheSameName)
{
    writeFile(receiving.dir / "same.txt", "an older and longer content");
    // The stream is name, LF, body. Reading back "new" rather than "new" followed by the rest of
    // the older text shows that the old file was truncated, not overwritten in place.
    EXPECT_EQ(sendRaw("same.txt\nnew"), "本次文件传输完毕.");
    EXPECT_EQ(readFile(receiving.dir / "same.txt"), "new");
}

TEST_F(ReceiveTest, KeepsOnlyTheFinalElementOfTheName)
{
    // Both "/" and "\\" split the name, and only the last element is kept, so "../escaped" lands
    // inside the folder.
    EXPECT_EQ(sendRaw("../escaped\nA"), "本次文件传输完毕.");
    EXPECT_EQ(sendRaw("sub\\inner\nB"), "本次文件传输完毕.");
    EXPECT_EQ(readFile(receiving.dir / "escaped"), "A");
    EXPECT_EQ(readFile(receiving.dir / "inner"), "B");
    EXPECT_FALSE(fs::exists(receiving.dir.path().parent_path() / "escaped"));
}

TEST_F(ReceiveTest, NameLineRulesOnTheWire)
{
    // The carriage return stays in the name; only the first line feed counts.
    EXPECT_EQ(sendRaw("cr\r\nbody"), "本次文件传输完毕.");
    // The name keeps everything before the first LF, including the CR.
    EXPECT_EQ(readFile(receiving.dir / "cr\r"), "body");
    EXPECT_EQ(sendRaw("lines\n\nsecond\nthird\n"), "本次文件传输完毕.");
    // Everything after the first LF is body, including the empty line and the later LFs.
    EXPECT_EQ(readFile(receiving.dir / "lines"), "\nsecond\nthird\n");
}

TEST_F(ReceiveTest, StreamEndingBeforeTheLineFeed)
{
    // A stream that ends before any LF is refused and creates no file.
    EXPECT_EQ(sendRaw("no-line-feed"), "Error reading filename: EOF");
    EXPECT_EQ(sendRaw(""), "Error reading filename: EOF");
    EXPECT_TRUE(fs::is_empty(receiving.dir.path()));
}

TEST_F(ReceiveTest, NamesThatCannotBeCreated)
{
    fs::create_directory(receiving.dir / "folder");
    // The expected text uses the message of the project's own error code.
    const std::string unusable = "Error creating file: " +
                                 std::error_code(transfer::Errc::unusableName).message();
    // Each of these names is refused: an empty name, ".", "..", "a/.." (its last element is ".."),
    // and "dir/" (its last element is empty).
    EXPECT_EQ(sendRaw("\nbody"), unusable);
    EXPECT_EQ(sendRaw(".\nbody"), unusable);
    EXPECT_EQ(sendRaw("..\nbody"), unusable);
    EXPECT_EQ(sendRaw("a/..\nbody"), unusable);
    EXPECT_EQ(sendRaw("dir/\nbody"), unusable);
    // The length of 15 keeps the NUL inside the name, and the system rejects it with EINVAL.
    EXPECT_EQ(sendRaw(std::string("zero\0byte\nbody", 15)), "Error creating file: Invalid argument");
    // The name of an existing directory fails when the file is opened.
    EXPECT_EQ(sendRaw("folder\nbody"), "Error creating file: Is a directory");
    // Nothing was created beside the folder, and no file under a cut-short name.
    EXPECT_EQ(std::distance(fs::directory_iterator(receiving.dir.path()), fs::directory_iterator{}), 1);
}

TEST_F(ReceiveTest, OverlongNameIsRefusedWithoutWaitingForTheEnd)
{
    // The peer keeps the connection open: the refusal must come from the cap alone.
    RawPeer peer(port);
    // The name has no LF at all: it is 100 bytes past the cap.
    peer.send(std::string(transfer::kNameLineLimit + 100, 'n'));
    const auto line = receiving.log.waitForPrefix("Error reading filename: ");
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("too long"), std::string::npos) << *line;
    // An empty read shows the receiver closed the connection after refusing the name.
    EXPECT_EQ(peer.readToEnd(), "");  // the receiver closed the connection
    EXPECT_TRUE(fs::is_empty(receiving.dir.path()));
}

TEST_F(ReceiveTest, SenderVanishingMidFileLeavesThePartialFile)
{
    const std::string part = everyByteValue(256);
    RawPeer peer(port);
    peer.send("vanish.bin\n" + part);
    // A non-zero id means the receiver reported 256 copied bytes before the deadline.
    ASSERT_NE(receiving.events->waitProgress("vanish.bin", part.size()), 0u);
    // The connection is reset instead of being closed in an orderly way.
    peer.reset();

    EXPECT_TRUE(receiving.log.waitFor("Error reading file: Connection reset by peer"));
    EXPECT_EQ(readFile(receiving.dir / "vanish.bin"), part);
    // The bytes already written stay on disk, but no completion line is logged.
    EXPECT_EQ(receiving.log.count("本次文件传输完毕."), 0u);
}

TEST(ReceiveStart, PortZeroNamesTheRealPort)
{
    Receiving receiving;
    const auto port = receiving.start("127.0.0.1:0");
    ASSERT_NE(port, 0);
    EXPECT_EQ(receiving.log.lines().at(0), "开始监听" + std::to_string(port) + "端口...");
    // Constructing the RawPeer connects, so something is listening on that port.
    RawPeer peer(port);  // something listens there
    EXPECT_TRUE(receiving.log.waitForPrefix("连接来自： 127.0.0.1:"));
}

TEST(ReceiveStart, EmptyHostListensEverywhere)
{
    Receiving receiving;
    // An empty host with port 0 still listens, and a loopback client reaches it.
    const auto port = receiving.start(":0");
    ASSERT_NE(port, 0);
    RawPeer peer(port, "127.0.0.1");
    peer.send("anywhere.txt\nok");
    peer.finish();
    ASSERT_TRUE(receiving.log.waitFor("本次文件传输完毕."));
    EXPECT_EQ(readFile(receiving.dir / "anywhere.txt"), "ok");
}

TEST(ReceiveStart, WithoutATargetFolderFilesGoBesideTheExecutable)
{
    CaptureLog log;
    controllers::Controller controller(controllers::ControllerOptions{{}, log.sink(), nullptr});
    std::thread receiver([&] { controller.Receive("127.0.0.1:0"); });
    const auto start = log.waitForPrefix("开始监听");
    ASSERT_TRUE(start);
    // std::stoi reads the digits after the prefix and stops at the text that follows them.
    const auto port = static_cast<std::uint16_t>(std::stoi(start->substr(std::string("开始监听").size())));

    // The pid keeps the name apart from other runs, because this folder is not temporary.
    const std::string name = "parvelot-beside-" + std::to_string(::getpid()) + ".txt";
#ifdef _WIN32
    std::error_code error;
    const fs::path expected = transfer::executablePath(error).parent_path() / fs::u8path(name);
#else
    const fs::path expected = fs::read_symlink("/proc/self/exe").parent_path() / name;
#endif
    {
        RawPeer peer(port);
        peer.send(name + "\nbeside");
        peer.finish();
    }
    EXPECT_TRUE(log.waitFor("本次文件传输完毕."));
    // QuitReceive makes Receive return, so the thread can then be joined.
    controller.QuitReceive();
    receiver.join();
    EXPECT_EQ(readFile(expected), "beside");
    // The file is deleted by hand, since it sits beside the executable.
    fs::remove(expected);
}

TEST(ReceiveStart, PortTakenReturnsAtOnce)
{
    // The listener holds the port, so Receive cannot bind to it.
    RawListener taken;
    Receiving receiving;
    // Receive runs on the test thread here, so any failure to start must return at once.
    receiving.controller->Receive(taken.address());  // returns: nothing listens
    EXPECT_EQ(receiving.log.lines(), std::vector<std::string>{"Error starting server: Address already in use"});
}

TEST(ReceiveStart, MalformedAddressesReturnAtOnce)
{
    Receiving receiving;
    // The three addresses are: no port, an empty string, and a port that is not a number.
    receiving.controller->Receive("127.0.0.1");
    receiving.controller->Receive("");
    receiving.controller->Receive("127.0.0.1:notaport");
    const auto lines = receiving.log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Error starting server: missing port in address");
    EXPECT_EQ(lines[1], "Error starting server: missing port in address");
    // Only the prefix of the third error is checked.
    EXPECT_TRUE(lines[2].starts_with("Error starting server: ")) << lines[2];
}

}  // namespace
