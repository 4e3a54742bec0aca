/*
 * Sends one file: it opens the file, connects, writes the base name with a line feed, and then
 * copies the body. It returns an outcome that tells open, connect and transfer failures apart.
 */
#include "transfer/sender.h"

#include <chrono>

#include "transfer/duration.h"
#include "transfer/handle.h"
#include "transfer/names.h"
#include "transfer/network.h"
#include "transfer/platform.h"
#include "transfer/transfer_id.h"

namespace transfer {

SendOutcome sendFile(const std::string& path, const std::string& address, const SendSettings& settings)
{
    ignoreBrokenPipes();
    const auto start = std::chrono::steady_clock::now();
    // The name sent is the path's last element by Windows rules, without folders or volume.
    const std::string name = baseName(path);

    std::error_code error;
    File file = File::openForReading(path, error);
    if (error) {
        settings.log(error.message());
        return SendOutcome::notOpened;
    }

    Socket connection = connectTo(address, error);
    // A connect failure is returned without a log line, unlike an open failure.
    if (error) return SendOutcome::noReceiver;

    const std::uint64_t id = nextTransferId();
    Events* events = settings.events.get();
    ProgressFn progress;
    if (events) progress = [events, id](std::uint64_t done) { events->progressed(id, done); };

    // The name line in one write, so it leaves in one segment.
    const std::string nameLine = name + "\n";
    // A failed name write skips the body copy, but started and finished are still reported, with
    // failure.
    connection.writeAll(nameLine.data(), nameLine.size(), error);
    if (events) events->started(id, name, file.size());
    CopyResult result;
    if (!error) result = sendBody(file, connection, settings.copyMethod, progress);
    // The name-line error takes priority; otherwise the body copy's error decides the outcome.
    if (!error) error = result.error;
    if (events) events->finished(id, !error);
    if (error) {
        settings.log("Error sending file: " + error.message());
        return SendOutcome::failed;
    }

    settings.log("发送完毕");
    settings.log("代码执行时间: " + formatDuration(std::chrono::steady_clock::now() - start));
    return SendOutcome::sent;
}

}  // namespace transfer
