#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

#include "transfer/name_line.h"

namespace transfer {

#ifdef _WIN32
using NativeSocket = std::uintptr_t;  // SOCKET
using NativeFile = void*;             // HANDLE
#else
using NativeSocket = int;
using NativeFile = int;
#endif

// Owns one connected stream socket in blocking mode; closes it when destroyed.
// Move-only. Writes never raise SIGPIPE.
class Socket : public ByteSource {
public:
    Socket() = default;
    // Takes ownership of `handle` and puts it into blocking mode.
    explicit Socket(NativeSocket handle);
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    ~Socket() override;

    bool isOpen() const { return handle_ != invalid; }
    NativeSocket native() const { return handle_; }
    void close() noexcept;

    std::size_t readSome(char* buffer, std::size_t size, std::error_code& error) override;
    // Writes every byte, or fails with the system's error.
    void writeAll(const char* data, std::size_t size, std::error_code& error);

private:
#ifdef _WIN32
    static constexpr NativeSocket invalid = ~NativeSocket{0};
#else
    static constexpr NativeSocket invalid = -1;
#endif
    NativeSocket handle_ = invalid;
};

// Owns one open file; closes it when destroyed. Move-only.
class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    // Opens for reading and writing, creating the file when missing and truncating
    // it when it exists (permission bits 0666 before the umask).
    static File create(const std::string& path, std::error_code& error);
    // Opens an existing file for reading.
    static File openForReading(const std::string& path, std::error_code& error);

    bool isOpen() const { return handle_ != invalid; }
    NativeFile native() const { return handle_; }
    void close() noexcept;

    // Reads up to `size` bytes; 0 at the end of the file.
    std::size_t read(char* buffer, std::size_t size, std::error_code& error);
    void writeAll(const char* data, std::size_t size, std::error_code& error);
    // The file's length in bytes, or -1 when the system cannot tell it.
    std::int64_t size() const;

private:
#ifdef _WIN32
    static constexpr NativeFile invalid = nullptr;
#else
    static constexpr NativeFile invalid = -1;
#endif
    explicit File(NativeFile handle) : handle_(handle) {}
    NativeFile handle_ = invalid;
};

}  // namespace transfer
