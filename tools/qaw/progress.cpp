#include "progress.h"

#include <unistd.h>

#include <cerrno>
#include <limits>

#include "interrupt.h"

namespace qaw::tool {
namespace {

WatchedFile &owner(HostFile *file) {
    return *static_cast<WatchedFile *>(file->first);
}

extern "C" {

std::int32_t watchedRead(HostFile *file, void *destination, std::uint32_t count,
                         std::uint32_t *delivered) {
    return owner(file).read(destination, count, *delivered);
}

std::int32_t watchedSeek(HostFile *file, std::uint32_t /*origin*/, std::uint32_t offset) {
    return owner(file).seek(offset);
}

std::int32_t watchedTell(HostFile *file, std::uint32_t *position) {
    return owner(file).tell(*position);
}

}  // extern "C"

}  // namespace

WatchedFile::WatchedFile(int fd, Progress *progress, Progress::Slot *slot)
    : entries_{this, watchedRead, nullptr, watchedSeek, watchedTell},
      fd_(fd),
      progress_(progress),
      slot_(slot) {}

std::int32_t WatchedFile::read(void *destination, std::uint32_t count, std::uint32_t &delivered) {
    delivered = 0;
    if (abandonRequested()) return 1;
    auto *bytes = static_cast<char *>(destination);
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd_, bytes + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (got == 0) break;
        done += static_cast<std::uint32_t>(got);
    }
    delivered = done;
    position_ += done;
    if (position_ > counted_) {
        if (progress_ != nullptr) progress_->bytesDone += position_ - counted_;
        counted_ = position_;
        if (slot_ != nullptr) slot_->position.store(counted_, std::memory_order_relaxed);
    }
    return 0;
}

std::int32_t WatchedFile::seek(std::uint32_t offset) {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return 1;
    position_ = offset;
    return 0;
}

std::int32_t WatchedFile::tell(std::uint32_t &position) {
    if (position_ > std::numeric_limits<std::uint32_t>::max()) return 1;
    position = static_cast<std::uint32_t>(position_);
    return 0;
}

}  // namespace qaw::tool
