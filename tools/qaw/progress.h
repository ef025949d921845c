// How far a batch has come, counted by the workers as they read and shown by the console.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "qaw/filter.h"

namespace qaw::tool {

struct Progress {
    // What one worker is reading now.
    struct Slot {
        std::atomic<std::size_t> job{kIdle};
        std::atomic<std::uint64_t> position{0};
        std::atomic<std::uint64_t> size{0};
    };
    static constexpr std::size_t kIdle = static_cast<std::size_t>(-1);

    Progress(std::size_t files, std::uint64_t bytes, std::size_t workers)
        : filesTotal(files),
          bytesTotal(bytes),
          slotCount(workers),
          slots(std::make_unique<Slot[]>(workers)) {}

    const std::size_t filesTotal;
    const std::uint64_t bytesTotal;
    std::atomic<std::size_t> filesDone{0};
    std::atomic<std::uint64_t> bytesDone{0};
    const std::size_t slotCount;
    std::unique_ptr<Slot[]> slots;  // NOLINT(*-avoid-c-arrays): fixed, one per worker
};

// The host file a batch reads its inputs through: reads go to the descriptor, move the
// progress on, and fail once the batch is abandoned, so that a running conversion ends at
// its next read.
class WatchedFile {
  public:
    WatchedFile(int fd, Progress *progress, Progress::Slot *slot);
    WatchedFile(const WatchedFile &) = delete;  // the module holds the object's address
    WatchedFile &operator=(const WatchedFile &) = delete;
    ~WatchedFile() = default;

    HostFile &hostFile() { return entries_; }
    std::int32_t read(void *destination, std::uint32_t count, std::uint32_t &delivered);
    std::int32_t seek(std::uint32_t offset);
    std::int32_t tell(std::uint32_t &position);

  private:
    HostFile entries_;
    int fd_;
    Progress *progress_;
    Progress::Slot *slot_;
    std::uint64_t position_ = 0;
    std::uint64_t counted_ = 0;  // the furthest point read, already added to the progress
};

}  // namespace qaw::tool
