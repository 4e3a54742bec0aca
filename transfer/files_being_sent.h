#pragma once

#include <map>
#include <mutex>
#include <system_error>

#include "transfer/handle.h"

namespace transfer {

// The files that running sends of this program are reading. A receive must not
// truncate one of them: sending a file of the target folder to the program's own
// receiver would otherwise destroy it while it is read.
class FilesBeingSent {
public:
    // Held by a send while it reads its file.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&&) = delete;
        ~Hold();

    private:
        friend class FilesBeingSent;
        Hold(FilesBeingSent* owner, FileIdentity id) : owner_(owner), id_(id) {}
        FilesBeingSent* owner_ = nullptr;
        FileIdentity id_;
    };

    // The one registry of the process.
    static FilesBeingSent& instance();

    // Marks `file` as being read until the Hold ends. A file whose identity the
    // system cannot tell is not marked.
    Hold hold(const File& file);

    // Truncates `file` unless a send holds it (Errc::fileBeingSent); a send that
    // starts meanwhile waits for the decision.
    void truncateUnlessSent(File& file, std::error_code& error);

private:
    std::mutex mutex_;
    std::map<FileIdentity, int> held_;
};

}  // namespace transfer
