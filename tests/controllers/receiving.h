#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "capture_log.h"
#include "controllers/controller.h"
#include "temp_dir.h"
#include "transfer/events.h"

namespace testing_support {

// Records transfer events and lets a test wait on them.
class RecordingEvents : public transfer::Events {
public:
    struct Transfer {
        std::string name;
        std::int64_t size = 0;
        std::uint64_t done = 0;
        int reports = 0;
        bool ended = false;
        bool whole = false;
    };

    void started(std::uint64_t id, const std::string& name, std::int64_t size) override;
    void progressed(std::uint64_t id, std::uint64_t done) override;
    void finished(std::uint64_t id, bool whole) override;

    // Waits until the transfer of `name` has copied at least `bytes`; its id, or 0.
    std::uint64_t waitProgress(const std::string& name, std::uint64_t bytes);
    std::map<std::uint64_t, Transfer> transfers() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, Transfer> transfers_;
};

// A Controller that stores into a temporary folder and logs into a CaptureLog, with
// Receive running on a thread of its own.
class Receiving {
public:
    Receiving();
    ~Receiving();

    // Starts Receive on `address` and waits for its start line; the port it names.
    // 0 when Receive logged an error instead.
    std::uint16_t start(const std::string& address = "127.0.0.1:0");
    // QuitReceive, then waits for Receive to return.
    void quit();
    // Waits for the Receive call to return by itself.
    void joinReceive();

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Sends `stream` whole from a bare peer on a thread of its own (the receiver may
    // stop reading half-way) and waits for the line that ends its connection task:
    // the first one after "连接来自：".
    std::string sendRaw(const std::string& stream);

    TempDir dir;
    CaptureLog log;
    std::shared_ptr<RecordingEvents> events = std::make_shared<RecordingEvents>();
    std::unique_ptr<controllers::Controller> controller;

private:
    std::thread receiver_;
    std::uint16_t port_ = 0;
};

}  // namespace testing_support
