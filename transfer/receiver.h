#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "transfer/body_copy.h"
#include "transfer/events.h"
#include "transfer/handle.h"
#include "transfer/log.h"
#include "transfer/sync.h"

namespace transfer {

// The target paths that connections are writing right now, so that a second
// connection with the same name is refused instead of writing the same file.
class NameClaims {
public:
    // Held while a connection owns its path; releases the claim when destroyed.
    class Claim {
    public:
        Claim() = default;
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&&) = delete;
        ~Claim();
        explicit operator bool() const { return owner_ != nullptr; }

    private:
        friend class NameClaims;
        Claim(NameClaims* owner, std::string path) : owner_(owner), path_(std::move(path)) {}
        NameClaims* owner_ = nullptr;
        std::string path_;
    };

    // An empty claim when another connection holds `path`.
    Claim claim(const std::string& path);

private:
    std::mutex mutex_;
    std::set<std::string> held_;
};

struct ReceiveSettings {
    LogSink log;
    std::shared_ptr<Events> events;  // may be null
    // Looked up by each connection once its name is read.
    std::function<std::filesystem::path(std::error_code& error)> targetFolder;
    CopyMethod copyMethod = CopyMethod::zeroCopy;
    // Shared by every connection of one receiving service; never null.
    std::shared_ptr<NameClaims> claims = std::make_shared<NameClaims>();
};

// Reads one transfer stream from an accepted connection and stores its file in the
// target folder, logging each step. `cancelled` is tested once, just before the
// copy. On every way out the file is closed first, then `countOut` runs, then the
// connection is closed.
void receiveFile(Socket connection, const std::string& peer, const ReceiveSettings& settings,
                 const CancelSignal& cancelled, const std::function<void()>& countOut);

}  // namespace transfer
