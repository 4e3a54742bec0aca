/*
 * Implements the command-line test helpers: a temporary folder removed with its contents,
 * whole-file reads and writes, a receiver process on a loopback port the system picks, a raw TCP
 * sender, a port that refuses connections, and a wait for file growth driven by inotify. Failing
 * system calls throw std::runtime_error carrying errno's text, so a test stops at the first broken
 * setup step.
 */
#include "helpers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace clitest {

namespace {

// Reads errno when called, so it must follow the failing system call before anything else can
// change errno.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

}  // namespace

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer; the
    // finished name becomes the path.
    std::string pattern = (fs::temp_directory_path() / "parvelot-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    // A missing file gives a marker text rather than an exception, so a failing comparison shows
    // the path.
    if (!f) return "<missing " + path.string() + ">";
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string everyByteValue(std::size_t size)
{
    std::string s(size, '\0');
    // Size 258, for example, gives bytes 0 through 255, then 0 and 1 again.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i % 256);
    return s;
}

Fd::~Fd()
{
    if (fd_ >= 0) ::close(fd_);
}

// Port 0 lets the system choose; the receiver prints the chosen port in its start line, which is
// awaited before the constructor returns.
Receiver::Receiver(const fs::path& dir, Process::Options options)
    : process_(std::make_unique<Process>(
          std::vector<std::string>{cliPath(), "receive", "127.0.0.1:0", "--dir", dir.string()}, options))
{
    const auto line = process_->waitForLineStartingWith("开始监听");
    if (!line) throw std::runtime_error("receiver did not start: " + process_->out() + process_->err());
    // "开始监听<port>端口..."
    const std::string digits = line->substr(std::strlen("开始监听"));
    // stoi stops at the first non-digit, so the text after the number is ignored; the check below
    // rebuilds the whole line from that port to confirm its form.
    port_ = static_cast<std::uint16_t>(std::stoi(digits));
    EXPECT_EQ(*line, "开始监听" + std::to_string(port_) + "端口...");
}

ExitStatus Receiver::stop()
{
    // SIGINT asks the receiver to end; wait then collects it and reports how it ended.
    process_->signal(SIGINT);
    return process_->wait();
}

RawSender::RawSender(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    if (fd_.get() < 0) fail("socket");
    const auto sa = loopback(port);
    if (::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) fail("connect");
}

void RawSender::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would
        // end the test process.
        const ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("send");
        }
        // send may take only part of the bytes; the loop sends the rest and retries after EINTR.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

RefusingPort::RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    if (fd_.get() < 0) fail("socket");
    auto sa = loopback(0);
    // Port 0 lets the system choose and getsockname reads the choice back; with no listen call,
    // connections to it are refused.
    if (::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) fail("bind");
    socklen_t len = sizeof sa;
    if (::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&sa), &len) != 0) fail("getsockname");
    port_ = ntohs(sa.sin_port);
}

bool waitForFileSize(const fs::path& path, std::uintmax_t size)
{
    // Non-blocking, so the drain loop below ends once no events are queued.
    Fd fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (fd.get() < 0) fail("inotify_init1");
    // The parent folder is watched so that the file's creation is seen too, not only its changes.
    if (::inotify_add_watch(fd.get(), path.parent_path().c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE) < 0)
        fail("inotify_add_watch");
    const auto until = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        // Watching began before this look, so no change between the two is missed.
        std::error_code ec;
        const auto now = fs::file_size(path, ec);
        if (!ec && now >= size) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        // The remaining time in milliseconds bounds each poll, so the whole wait never runs past
        // kPatience.
        if (left <= 0) return false;
        pollfd p{fd.get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) fail("poll");
        char events[4096];
        // Drains every queued event; their contents do not matter, only that the size must be read
        // again.
        while (::read(fd.get(), events, sizeof events) > 0) {
        }
    }
}

}  // namespace clitest
