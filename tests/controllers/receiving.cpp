/*
 * Test helpers for the controller tests. RecordingEvents keeps one record per transfer id, fills
 * it from the controller's event callbacks under a mutex, and wakes any waiters through a
 * condition variable. Receiving builds a Controller that stores into its temporary folder, logs
 * into its CaptureLog and reports to its RecordingEvents. It runs Receive on a thread of its own
 * and reads the log to learn the port and each connection's verdict. start must succeed before
 * address() or sendRaw can be used, since both take the port it stores.
 */
#include "receiving.h"

#include <gtest/gtest.h>

#include <system_error>

#include "raw_peer.h"

namespace testing_support {

void RecordingEvents::started(std::uint64_t id, const std::string& name, std::int64_t size)
{
    std::lock_guard lock(mutex_);
    // operator[] creates the record on the first event for an id, so the callbacks may arrive in
    // any order.
    auto& t = transfers_[id];
    t.name = name;
    t.size = size;
    changed_.notify_all();
}

void RecordingEvents::progressed(std::uint64_t id, std::uint64_t done)
{
    std::lock_guard lock(mutex_);
    auto& t = transfers_[id];
    t.done = done;
    ++t.reports;
    changed_.notify_all();
}

void RecordingEvents::finished(std::uint64_t id, bool whole)
{
    std::lock_guard lock(mutex_);
    auto& t = transfers_[id];
    t.ended = true;
    t.whole = whole;
    changed_.notify_all();
}

std::uint64_t RecordingEvents::waitProgress(const std::string& name, std::uint64_t bytes)
{
    std::unique_lock lock(mutex_);
    std::uint64_t found = 0;
    // The predicate is checked under the lock on each notification. For example, waitProgress("x",
    // 0) succeeds as soon as started creates the record, because done starts at 0. found stays 0
    // if the deadline passes first.
    changed_.wait_for(lock, kDeadline, [&] {
        for (const auto& [id, t] : transfers_)
            if (t.name == name && t.done >= bytes) {
                found = id;
                return true;
            }
        return false;
    });
    return found;
}

std::map<std::uint64_t, RecordingEvents::Transfer> RecordingEvents::transfers() const
{
    std::lock_guard lock(mutex_);
    // The map is copied while the lock is held, so callers get a consistent snapshot.
    return transfers_;
}

Receiving::Receiving()
{
    controllers::ControllerOptions options;
    options.targetFolder = dir.path();
    options.log = log.sink();
    // The controller shares the events object, so the tests can read what it reported.
    options.events = events;
    controller = std::make_unique<controllers::Controller>(std::move(options));
}

Receiving::~Receiving()
{
    // Quits only while a Receive thread is running, and joins it before the thread member is
    // destroyed.
    if (receiver_.joinable()) quit();
    controller.reset();
}

std::uint16_t Receiving::start(const std::string& address)
{
    // Joins the previous Receive thread, which has already returned after a quit or a failed
    // start; assigning to a joinable std::thread would call std::terminate.
    if (receiver_.joinable()) receiver_.join();
    // Only lines logged after this point count, so a start line from an earlier run is not picked
    // up.
    const std::size_t before = log.lines().size();
    receiver_ = std::thread([this, address] { controller->Receive(address); });
    std::string line;
    log.waitUntil([&](const std::vector<std::string>& lines) {
        for (std::size_t i = before; i < lines.size(); ++i)
            if (lines[i].starts_with("开始监听") || lines[i].starts_with("Error starting server:")) {
                line = lines[i];
                return true;
            }
        return false;
    });
    // If neither line appeared, line stays empty and the failure path runs.
    if (!line.starts_with("开始监听")) {
        ADD_FAILURE() << "receiving did not start: " << line;
        return port_ = 0;
    }
    // For a line such as "开始监听40123端口...", std::stoi reads 40123 and stops at the text that
    // follows.
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(std::string("开始监听").size())));
    return port_;
}

void Receiving::quit()
{
    controller->QuitReceive();
    joinReceive();
}

void Receiving::joinReceive()
{
    if (receiver_.joinable()) receiver_.join();
}

std::string Receiving::sendRaw(const std::string& stream)
{
    // Lines logged before this call are skipped.
    const std::size_t before = log.lines().size();
    std::thread peerThread([&] {
        try {
            RawPeer peer(port_);
            peer.send(stream);
            peer.finish();
            peer.readToEnd();  // returns once the receiver has closed its end
        } catch (const std::system_error&) {
            // The receiver closed before taking every byte: expected for refusals.
        }
    });
    std::string verdict;
    // The connection line is skipped; the first line after it is the verdict.
    log.waitUntil([&](const std::vector<std::string>& lines) {
        for (std::size_t i = before; i < lines.size(); ++i)
            if (!lines[i].starts_with("连接来自：")) {
                verdict = lines[i];
                return true;
            }
        return false;
    });
    // Joining before returning means both the peer's exchange and the verdict are finished.
    peerThread.join();
    return verdict;
}

}  // namespace testing_support
