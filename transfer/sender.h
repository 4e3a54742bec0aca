#pragma once

#include <memory>
#include <string>

#include "transfer/body_copy.h"
#include "transfer/events.h"
#include "transfer/log.h"

namespace transfer {

enum class SendOutcome {
    sent,        // the whole file went out; "发送完毕" and the elapsed time are logged
    failed,      // connected, but writing or reading the file failed; "Error sending file:" logged
    notOpened,   // the file could not be opened; its error's text logged alone, nothing connected
    noReceiver,  // no connection could be made; nothing logged
};

struct SendSettings {
    LogSink log;
    std::shared_ptr<Events> events;  // may be null
    CopyMethod copyMethod = CopyMethod::zeroCopy;
};

// Sends the file at `path` to a "host:port" text as one transfer stream: its base
// name and a line feed, then its bytes, then the end of the connection.
SendOutcome sendFile(const std::string& path, const std::string& address, const SendSettings& settings);

}  // namespace transfer
