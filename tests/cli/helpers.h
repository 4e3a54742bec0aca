#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "process.h"

namespace clitest {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void writeFile(const fs::path& path, std::string_view bytes);
std::string readFile(const fs::path& path);

// Bytes 0..255 in turn, `size` of them, so that every value (line feeds, zero
// bytes, 0xFF) appears and any shifted or dropped byte shows.
std::string everyByteValue(std::size_t size);

// A file descriptor closed on destruction.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd();
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        Fd old(release());
        fd_ = other.release();
        return *this;
    }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// `parvelot-cli receive 127.0.0.1:0 --dir DIR`, started and listening: the port is
// read back from its start line.
class Receiver {
public:
    explicit Receiver(const fs::path& dir, Process::Options options = {});
    std::uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    Process& process() { return *process_; }

    // SIGINT, then the exit status once the receiver has ended.
    ExitStatus stop();

private:
    std::unique_ptr<Process> process_;
    std::uint16_t port_ = 0;
};

// A sender driven by the test: it writes the stream in as many pieces as it likes.
class RawSender {
public:
    explicit RawSender(std::uint16_t port);
    void write(std::string_view bytes);
    void close() { fd_ = Fd(); }

private:
    Fd fd_;
};

// A TCP port on 127.0.0.1 that is bound but not listening: a connection to it is
// refused for as long as this object lives.
class RefusingPort {
public:
    RefusingPort();
    std::uint16_t port() const { return port_; }

private:
    Fd fd_;
    std::uint16_t port_ = 0;
};

// Waits, on the folder's change notifications, until the file at `path` holds at
// least `size` bytes. False when the deadline passes first.
bool waitForFileSize(const fs::path& path, std::uintmax_t size);

}  // namespace clitest
