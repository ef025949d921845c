// How far a batch has come, counted by the workers as they read and shown by the console.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "qaw/host_file.h"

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

// Watches the reads of a batch's input: moves the progress on (either may be null) and fails
// reads once the batch is abandoned, so that a running conversion ends at its next read.
class ReadWatch : public ReadObserver {
  public:
    ReadWatch(Progress *progress, Progress::Slot *slot) : progress_(progress), slot_(slot) {}

    bool admit() override;
    void delivered(std::uint32_t offset, std::uint32_t count) override;

  private:
    Progress *progress_;
    Progress::Slot *slot_;
    std::uint64_t counted_ = 0;  // the furthest point read, already added to the progress
};

}  // namespace qaw::tool
