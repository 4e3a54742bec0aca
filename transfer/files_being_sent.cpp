/*
 * Keeps a count for each file identity of the sends holding that file. A Hold drops its count when
 * destroyed and erases the entry at zero. truncateUnlessSent checks the map and truncates under
 * the same mutex, so a hold cannot slip in between the check and the truncation.
 */
#include "transfer/files_being_sent.h"

#include <utility>

#include "transfer/error.h"

namespace transfer {

FilesBeingSent::Hold::Hold(Hold&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)), id_(other.id_) {}

FilesBeingSent::Hold::~Hold()
{
    if (owner_ == nullptr) return;
    std::lock_guard lock(owner_->mutex_);
    const auto found = owner_->held_.find(id_);
    if (found != owner_->held_.end() && --found->second == 0) owner_->held_.erase(found);
}

FilesBeingSent& FilesBeingSent::instance()
{
    static FilesBeingSent registry;
    return registry;
}

FilesBeingSent::Hold FilesBeingSent::hold(const File& file)
{
    std::error_code error;
    const FileIdentity id = file.identity(error);
    // An unidentifiable file yields an empty Hold whose destructor does nothing.
    if (error) return {};
    std::lock_guard lock(mutex_);
    ++held_[id];
    return Hold(this, id);
}

void FilesBeingSent::truncateUnlessSent(File& file, std::error_code& error)
{
    const FileIdentity id = file.identity(error);
    if (error) return;
    std::lock_guard lock(mutex_);
    if (held_.contains(id)) {
        error = Errc::fileBeingSent;
        return;
    }
    file.truncate(error);
}

}  // namespace transfer
