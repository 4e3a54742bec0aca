// The two transfer commands run as processes against each other on loopback.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "helpers.h"
#include "process.h"

namespace clitest {
namespace {

// Sender stdout marker after "path: " for each file that arrived.
constexpr std::string_view kSent = "发送完毕";
// Marker for a file that could not be read.
constexpr std::string_view kFailed = "发送失败";
// Marker for each file when nothing accepts the connection.
constexpr std::string_view kNobody = "当前无可接收用户";
// Receiver stdout line, one per completed transfer.
constexpr std::string_view kComplete = "本次文件传输完毕.";

// Each test gets fresh source and destination folders.
class Transfers : public ::testing::Test {
protected:
    TempDir from;  // the sender's files
    TempDir to;    // the receiver's folder

    // The file name is kept on the receiving side, as readFile(to.path() / name) checks.
    fs::path source(const std::string& name, std::string_view bytes)
    {
        const auto path = from.path() / name;
        writeFile(path, bytes);
        return path;
    }

    // Process can be neither copied nor moved; returning the prvalue relies on guaranteed copy
    // elision, as does "auto sender = send(...)".
    Process send(const std::string& address, const std::vector<fs::path>& files, Process::Options options = {})
    {
        std::vector<std::string> argv{cliPath(), "send", address};
        for (const auto& f : files) argv.push_back(f.string());
        return Process(argv, options);
    }

    // Stops the receiver and checks it ended as a stop should, having completed
    // `transfers` files.
    void stopReceiver(Receiver& receiver, std::size_t transfers, bool errIsTerminal = false)
    {
        // Each stop-related line appears exactly once. Standard error is checked as empty only
        // when it is a pipe, since a terminal receives live lines.
        EXPECT_EQ(receiver.stop(), exitedWith(0)) << receiver.process().err();
        const auto out = receiver.process().outLines();
        EXPECT_EQ(count(out, std::string(kComplete)), transfers) << receiver.process().out();
        EXPECT_EQ(count(out, "Stopping server..."), 1u);
        EXPECT_EQ(count(out, "Server stopped."), 1u);
        EXPECT_EQ(count(out, "端口监听结束..."), 1u);
        if (!errIsTerminal) {
            EXPECT_EQ(receiver.process().err(), "");
        }
    }
};

TEST_F(Transfers, FileWithEveryByteValueArrivesUnchanged)
{
    Receiver receiver(to.path());
    // Larger than any socket or pipe buffer, and not a multiple of common block sizes.
    const std::string bytes = everyByteValue(3 * 1024 * 1024 + 77);
    const auto file = source("全部字节 all bytes.bin", bytes);

    auto sender = send(receiver.address(), {file});
    EXPECT_EQ(sender.wait(), exitedWith(0)) << sender.err();
    EXPECT_EQ(sender.out(), file.string() + ": " + std::string(kSent) + "\n");
    // Standard error is a pipe: diagnostics only, never a progress bar.
    EXPECT_EQ(sender.err().find('\x1b'), std::string::npos) << sender.err();
    EXPECT_EQ(sender.err().find('\r'), std::string::npos) << sender.err();

    // The receiver's own completion line is awaited before reading the file, rather than relying
    // on the sender's exit.
    ASSERT_TRUE(receiver.process().waitForLine([](std::string_view l) { return l == kComplete; }));
    EXPECT_TRUE(receiver.process().outLines().front().starts_with("开始监听"));
    EXPECT_TRUE(receiver.process().outLines().at(1).starts_with("连接来自： 127.0.0.1:"));
    EXPECT_TRUE(readFile(to.path() / "全部字节 all bytes.bin") == bytes);
    stopReceiver(receiver, 1);
}

TEST_F(Transfers, SeveralFilesInOneCallEachOverItsOwnConnection)
{
    Receiver receiver(to.path());
    // The empty file checks that a zero-length transfer still completes and counts.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"one.txt", "first file\n"},
        {"empty", ""},
        {"three.bin", everyByteValue(70'000)},
    };
    std::vector<fs::path> paths;
    for (const auto& [name, bytes] : files) paths.push_back(source(name, bytes));

    auto sender = send(receiver.address(), paths);
    EXPECT_EQ(sender.wait(), exitedWith(0)) << sender.err();
    std::vector<std::string> expected;
    for (const auto& p : paths) expected.push_back(p.string() + ": " + std::string(kSent));
    EXPECT_EQ(sender.outLines(), expected);

    stopReceiver(receiver, files.size());
    std::size_t connections = 0;
    // The bool adds 1 per connection line, so there is one connection per file.
    for (const auto& l : receiver.process().outLines()) connections += l.starts_with("连接来自： ");
    EXPECT_EQ(connections, files.size());
    for (const auto& [name, bytes] : files) EXPECT_TRUE(readFile(to.path() / name) == bytes) << name;
}

TEST_F(Transfers, MissingFileAmongThemFailsAloneAndSetsTheStatus)
{
    Receiver receiver(to.path());
    const auto a = source("a.txt", "alpha");
    const auto missing = from.path() / "not-there.txt";
    const auto b = source("b.txt", "beta");

    auto sender = send(receiver.address(), {a, missing, b});
    // The failure of one file sets status 1 while the others are still sent, in order.
    EXPECT_EQ(sender.wait(), exitedWith(1));
    EXPECT_EQ(sender.outLines(), (std::vector<std::string>{
                                     a.string() + ": " + std::string(kSent),
                                     missing.string() + ": " + std::string(kFailed),
                                     b.string() + ": " + std::string(kSent),
                                 }));
    // Why it failed, in the system's words, on standard error.
    EXPECT_NE(sender.err().find("No such file or directory"), std::string::npos) << sender.err();

    stopReceiver(receiver, 2);
    std::size_t connections = 0;
    for (const auto& l : receiver.process().outLines()) connections += l.starts_with("连接来自： ");
    EXPECT_EQ(connections, 2u) << "the missing file must not open a connection";
    EXPECT_EQ(readFile(to.path() / "a.txt"), "alpha");
    EXPECT_EQ(readFile(to.path() / "b.txt"), "beta");
    // No connection was opened, so no empty file was created either.
    EXPECT_FALSE(fs::exists(to.path() / "not-there.txt"));
}

TEST_F(Transfers, NoReceiverAtTheAddress)
{
    RefusingPort nobody;
    const auto a = source("a.txt", "alpha");
    const auto b = source("b.txt", "beta");
    auto sender = send("127.0.0.1:" + std::to_string(nobody.port()), {a, b});
    EXPECT_EQ(sender.wait(), exitedWith(1));
    // Each file is tried and reported on its own, and status is 1.
    EXPECT_EQ(sender.outLines(), (std::vector<std::string>{
                                     a.string() + ": " + std::string(kNobody),
                                     b.string() + ": " + std::string(kNobody),
                                 }));
}

TEST_F(Transfers, ProgressOnlyWhenStandardErrorIsATerminal)
{
    // Both processes write standard error to a pseudo-terminal here.
    Receiver receiver(to.path(), Process::Options::onTerminal());
    const std::string bytes = everyByteValue(2 * 1024 * 1024);
    const auto file = source("big.bin", bytes);

    auto sender = send(receiver.address(), {file}, Process::Options::onTerminal());
    EXPECT_EQ(sender.wait(), exitedWith(0)) << sender.err();
    // Standard output stays plain even so.
    EXPECT_EQ(sender.out(), file.string() + ": " + std::string(kSent) + "\n");
    // The terminal gets the bar and its last state, kept when the file is done.
    EXPECT_NE(sender.err().find("big.bin ["), std::string::npos) << sender.err();
    EXPECT_NE(sender.err().find("] 100%  2.00 MiB  "), std::string::npos) << sender.err();

    ASSERT_TRUE(receiver.process().waitForLine([](std::string_view l) { return l == kComplete; }));
    // errIsTerminal skips the empty-stderr check, because the live lines went there.
    stopReceiver(receiver, 1, /*errIsTerminal=*/true);
    // A live line for the running transfer went to the terminal, log lines stayed plain.
    EXPECT_NE(receiver.process().err().find("big.bin  "), std::string::npos) << receiver.process().err();
    EXPECT_EQ(receiver.process().out().find('\x1b'), std::string::npos);
    EXPECT_TRUE(readFile(to.path() / "big.bin") == bytes);
}

TEST(Receive, RefusesAFolderThatCannotTakeFiles)
{
    TempDir tmp;
    writeFile(tmp.path() / "plain-file", "x");
    struct Case {
        fs::path dir;
        const char* why;
    };
    // Each case expects the folder path and the system's reason in the message.
    const Case cases[] = {
        {tmp.path() / "does-not-exist", "No such file or directory"},
        {tmp.path() / "plain-file", "Not a directory"},
    };
    for (const auto& c : cases) {
        // Port 0, and the test expects no listen line at all.
        Process receiver({cliPath(), "receive", "127.0.0.1:0", "--dir", c.dir.string()});
        EXPECT_EQ(receiver.wait(), exitedWith(1)) << c.dir;
        EXPECT_EQ(receiver.out(), "") << "must not listen at all";
        EXPECT_NE(receiver.err().find(c.dir.string()), std::string::npos) << receiver.err();
        EXPECT_NE(receiver.err().find(c.why), std::string::npos) << receiver.err();
    }
}

TEST(Receive, FailureToListenEndsWithStatusOne)
{
    TempDir dir;
    Receiver first(dir.path());
    // The same port again: it is in use.
    Process second({cliPath(), "receive", first.address(), "--dir", dir.path().string()});
    EXPECT_EQ(second.wait(), exitedWith(1));
    EXPECT_TRUE(second.out().starts_with("Error starting server: ")) << second.out();
    // Standard output carries the start error, and standard error names the address in use.
    EXPECT_NE(second.err().find("cannot listen on " + first.address()), std::string::npos) << second.err();
    EXPECT_EQ(first.stop(), exitedWith(0));
}

TEST(Receive, DefaultFolderIsTheCurrentOne)
{
    TempDir dir;
    // No --dir, so files land in the working directory given to the child.
    Process here({cliPath(), "receive", "127.0.0.1:0"}, Process::Options::in(dir.path().string()));
    const auto start = here.waitForLineStartingWith("开始监听");
    ASSERT_TRUE(start);
    // The port is the text between the listen prefix and the port marker. strlen counts UTF-8
    // bytes, which match std::string offsets, so "开始监听8080端口..." yields "8080".
    const std::string port = start->substr(std::strlen("开始监听"), start->find("端口") - std::strlen("开始监听"));
    RawSender sender(static_cast<std::uint16_t>(std::stoi(port)));
    // The name line comes first, then the content; close ends the file.
    sender.write("here.txt\nin the current folder");
    sender.close();
    ASSERT_TRUE(here.waitForLine([](std::string_view l) { return l == kComplete; }));
    // SIGINT with no transfer running ends the receiver with status 0.
    here.signal(SIGINT);
    EXPECT_EQ(here.wait(), exitedWith(0));
    EXPECT_EQ(readFile(dir.path() / "here.txt"), "in the current folder");
}

}  // namespace
}  // namespace clitest
