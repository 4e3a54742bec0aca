// The engine where Windows differs: names the system refuses or would take for a
// device or a stream, wide-character file names, socket options, the executable's
// path and the adapters. Run under Wine with real loopback sockets and real files.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "raw_peer.h"
#include "receiving.h"
#include "transfer/interfaces.h"
#include "transfer/network.h"
#include "transfer/platform.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

class WindowsReceive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // start() returns the port the receiver listens on. A 0 is a fatal SetUp failure, so the
        // test body does not run.
        port = receiving.start();
        ASSERT_NE(port, 0);
    }

    std::string sendRaw(const std::string& stream) { return receiving.sendRaw(stream); }

    bool folderIsEmpty() const { return fs::is_empty(receiving.dir.path()); }

    Receiving receiving;
    std::uint16_t port = 0;
};

TEST_F(WindowsReceive, NamesTheSystemRefusesEndWithItsText)
{
    // A carriage return, <>:"|?*, a trailing dot or space: the system's own refusal.
    for (const char* name : {"cr\r", "a<b", "a>b", "a\"b", "a|b", "a?b", "a*b"}) {
        // The stream is a name line ended by a line feed, followed by the body.
        const std::string verdict = sendRaw(std::string(name) + "\nbody");
        EXPECT_TRUE(verdict.starts_with("Error creating file: ")) << verdict;
        // The verdict must be longer than the prefix, so some system message text has to follow
        // it.
        EXPECT_GT(verdict.size(), std::string("Error creating file: ").size()) << verdict;
    }
    // No refused name may leave even an empty file behind.
    EXPECT_TRUE(folderIsEmpty());
}

TEST_F(WindowsReceive, DeviceNamesAndStreamsAreRefusedWithAClearError)
{
    for (const char* name : {"CON", "nul", "NUL.txt", "aux.log", "PRN", "COM1", "com9.txt", "LPT1", "lpt9.dat"}) {
        EXPECT_EQ(sendRaw(std::string(name) + "\nbody"),
                  "Error creating file: the name is a reserved device name on Windows, not a file name")
            << name;
    }
    for (const char* name : {"a:b", "x.txt:hidden"}) {
        EXPECT_EQ(sendRaw(std::string(name) + "\nbody"),
                  "Error creating file: a name with ':' would write into an alternate data stream on Windows, "
                  "not a file")
            << name;
    }
    EXPECT_TRUE(folderIsEmpty());
}

TEST_F(WindowsReceive, ChineseNameIsStoredUnderTheSameName)
{
    const std::string name = "报告 第一版.txt";
    EXPECT_EQ(sendRaw(name + "\n内容 body"), "本次文件传输完毕.");
    EXPECT_EQ(readFile(receiving.dir / name), "内容 body");
    // The same name as the system lists it, in UTF-16.
    const fs::path expected = receiving.dir.path() / L"\u62a5\u544a \u7b2c\u4e00\u7248.txt";
    EXPECT_TRUE(fs::exists(expected));
}

TEST_F(WindowsReceive, SendAndReceiveAChineseFileThroughTheEngine)
{
    TempDir source;
    // 300 rounds give 1 + 256 × 300 = 76801 bytes, with every byte value present.
    const std::string body = everyByteValue(300);
    writeFile(source / "中文 文件.bin", body);
    // u8string keeps the name in UTF-8; its bytes are copied into the std::string that Send takes.
    const std::u8string path = (source / "中文 文件.bin").u8string();
    CaptureLog sendLog;
    controllers::Controller sender(controllers::ControllerOptions{{}, sendLog.sink(), nullptr});
    EXPECT_EQ(sender.Send(std::string(path.begin(), path.end()), receiving.address()), "发送完毕");
    // The receiver logs on its own, so the test waits for its completion line, up to kDeadline,
    // before it reads the stored file.
    EXPECT_TRUE(receiving.log.waitFor("本次文件传输完毕."));
    EXPECT_EQ(readFile(receiving.dir / "中文 文件.bin"), body);
}

TEST(WindowsPlatform, ConnectionsHaveKeepAliveAndNoDelay)
{
    std::error_code error;
    auto listener = transfer::Listener::listen("127.0.0.1:0", error);
    ASSERT_FALSE(error) << error.message();
    transfer::NativeSocket accepted = 0;
    // The accept loop runs on its own thread. The callback closes the listener after the first
    // connection so that the thread can be joined.
    std::thread loop([&] {
        listener->run(
            [&](transfer::Socket connection, std::string) {
                auto s = static_cast<SOCKET>(connection.native());
                BOOL keepAlive = FALSE, noDelay = FALSE;
                int size = sizeof keepAlive;
                getsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&keepAlive), &size);
                size = sizeof noDelay;
                getsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&noDelay), &size);
                // Keep-alive adds 1 and no-delay adds 2, so both on gives 3, and a value of 1 or 2
                // shows which option is missing.
                accepted = (keepAlive ? 1 : 0) | (noDelay ? 2 : 0);
                listener->close();
            },
            [](const std::error_code&) { return false; });
    });
    // The connect must come before join, since the loop thread ends only after it accepts this
    // connection.
    transfer::Socket connection = transfer::connectTo("127.0.0.1:" + std::to_string(listener->port()), error);
    ASSERT_FALSE(error) << error.message();
    // join also orders the thread's write to accepted before the check below.
    loop.join();
    EXPECT_EQ(accepted, 3u) << "keep-alive and no-delay on the accepted end";

    BOOL keepAlive = FALSE, noDelay = FALSE;
    int size = sizeof keepAlive;
    getsockopt(static_cast<SOCKET>(connection.native()), SOL_SOCKET, SO_KEEPALIVE,
               reinterpret_cast<char*>(&keepAlive), &size);
    size = sizeof noDelay;
    getsockopt(static_cast<SOCKET>(connection.native()), IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<char*>(&noDelay), &size);
    EXPECT_TRUE(keepAlive);
    EXPECT_TRUE(noDelay);
}

TEST(WindowsPlatform, TakenPortFailsToListen)
{
    std::error_code error;
    auto first = transfer::Listener::listen("127.0.0.1:0", error);
    ASSERT_FALSE(error);
    auto second = transfer::Listener::listen("127.0.0.1:" + std::to_string(first->port()), error);
    EXPECT_TRUE(error);
    // The first listener still holds the port, so the second must report an error and return no
    // listener.
    EXPECT_EQ(second, nullptr);
}

TEST(WindowsPlatform, ExecutablePathIsThisProgram)
{
    std::error_code error;
    const fs::path path = transfer::executablePath(error);
    ASSERT_FALSE(error) << error.message();
    wchar_t own[MAX_PATH];
    // GetModuleFileNameW gives the system's own path for this executable, the reference the
    // engine's answer must equal.
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    EXPECT_EQ(path, fs::path(own));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(path.filename(), fs::path(L"windows_engine_tests.exe"));
}

TEST(WindowsPlatform, AdaptersIncludeLoopback)
{
    std::error_code error;
    const auto addresses = transfer::ipv4Addresses(error);
    ASSERT_FALSE(error) << error.message();
    bool loopback = false;
    // Passes if any adapter is marked loopback and has a 127. address.
    for (const auto& a : addresses) loopback |= a.loopback && a.address.starts_with("127.");
    EXPECT_TRUE(loopback);
}

TEST(WindowsPlatform, MissingFileGivesTheSystemsText)
{
    CaptureLog log;
    controllers::Controller sender(controllers::ControllerOptions{{}, log.sink(), nullptr});
    TempDir dir;
    const std::u8string path = (dir / "不存在.txt").u8string();
    // The file under a fresh folder never exists; the single logged line must be the system's text
    // for a missing file.
    sender.Send(std::string(path.begin(), path.end()), "127.0.0.1:1");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    wchar_t text[512] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND, 0,
                   text, 512, nullptr);
    std::wstring expected(text);
    // Trailing line breaks and spaces are stripped from the system text, since the log line is
    // compared without them.
    while (!expected.empty() && (expected.back() == L'\n' || expected.back() == L'\r' || expected.back() == L' '))
        expected.pop_back();
    char utf8[1024] = {};
    // A length of -1 converts up to and including the terminating null, so utf8 ends up as a C
    // string.
    WideCharToMultiByte(CP_UTF8, 0, expected.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
    EXPECT_EQ(lines[0], utf8);
}

}  // namespace
