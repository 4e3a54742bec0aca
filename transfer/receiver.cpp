/*
 * Receives one file per connection. It reads the name line, keeps only the last path element, and
 * claims the target path in the shared NameClaims so that only one connection writes a path at a
 * time. It then creates the file, reports events and copies the body, starting with the bytes read
 * past the name line. Each failure is logged and ends the function early.
 */
#include "transfer/receiver.h"

#include <utility>

#include "transfer/error.h"
#include "transfer/name_line.h"
#include "transfer/names.h"
#include "transfer/transfer_id.h"

namespace transfer {

// The source is left empty, so its destructor releases nothing.
NameClaims::Claim::Claim(Claim&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), path_(std::move(other.path_))
{
}

NameClaims::Claim::~Claim()
{
    // An empty claim, either default-built or moved from, has no path to release.
    if (owner_ == nullptr) return;
    std::lock_guard lock(owner_->mutex_);
    owner_->held_.erase(path_);
}

NameClaims::Claim NameClaims::claim(const std::string& path)
{
    std::lock_guard lock(mutex_);
    // A path already in the set makes insert fail, and the caller gets an empty claim.
    if (!held_.insert(path).second) return {};
    return Claim(this, path);
}

namespace {

// Runs a function when it goes out of scope.
class AtExit {
public:
    // Only a reference is kept, so the function passed in must outlive this object; an empty
    // function is skipped.
    explicit AtExit(const std::function<void()>& fn) : fn_(fn) {}
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;
    ~AtExit()
    {
        if (fn_) fn_();
    }

private:
    const std::function<void()>& fn_;
};

}  // namespace

void receiveFile(Socket connection, const std::string& peer, const ReceiveSettings& settings,
                 const CancelSignal& cancelled, const std::function<void()>& countOut)
{
    // Declared in reverse order of release: the connection (a parameter) goes last,
    // the count before it, the file first.
    const AtExit countedOut(countOut);
    const auto& log = settings.log;

    log("连接来自： " + peer);

    std::error_code error;
    const NameLine line = readNameLine(connection, error);
    if (error) {
        log("Error reading filename: " + error.message());
        return;
    }

    const std::filesystem::path folder = settings.targetFolder(error);
    if (error) {
        log("Error getting executable: " + error.message());
        return;
    }

    // "dir/sub/x.txt" and "a\\x.txt" both give "x.txt"; "dir/" gives "", which is refused below.
    const std::string_view element = finalElement(line.name);
    if (isUnusableElement(element)) {
        log("Error creating file: " + std::error_code(Errc::unusableName).message());
        return;
    }
    // "/" whatever the system's own separator: Windows takes it too.
    // The folder as UTF-8 on every system (on Windows string() would use the narrow
    // code page).
    const std::u8string folderText = folder.u8string();
    const std::string target = std::string(folderText.begin(), folderText.end()) + "/" + std::string(element);

    // Claimed before the file is created, so a second connection with the same name stops here
    // without opening the file. Destroyed after `file`, the claim is released only once the file
    // is closed.
    const NameClaims::Claim claim = settings.claims->claim(target);
    if (!claim) {
        log("Error creating file: " + std::error_code(Errc::nameBusy).message());
        return;
    }
    File file = File::create(target, error);
    if (error) {
        log("Error creating file: " + error.message());
        return;
    }

    if (cancelled.cancelled()) {
        log("这里：Connection closed due to server shutdown.");
        return;
    }

    // -1 as the size: the stream carries no length, so the total is unknown.
    const std::uint64_t id = nextTransferId();
    Events* events = settings.events.get();
    if (events) events->started(id, std::string(element), -1);
    ProgressFn progress;
    if (events) progress = [events, id](std::uint64_t done) { events->progressed(id, done); };

    // The bytes already read past the line feed go first into the file.
    const CopyResult result = receiveBody(connection, file, line.buffered, settings.copyMethod, progress);
    if (events) events->finished(id, !result.error);
    if (result.error) {
        log("Error reading file: " + result.error.message());
        return;
    }
    log("本次文件传输完毕.");
}

}  // namespace transfer
