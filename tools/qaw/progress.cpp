/*
 * Stops reads once the batch is abandoned and counts progress by the furthest point reached.
 */
#include "progress.h"

#include "interrupt.h"

namespace qaw::tool {

bool ReadWatch::admit() {
    return !abandonRequested();
}

void ReadWatch::delivered(std::uint32_t offset, std::uint32_t count) {
    const std::uint64_t end = std::uint64_t{offset} + count;
    // Rereads add nothing: after 100, a read of 50 to 150 adds 50.
    if (end <= counted_) return;
    if (progress_ != nullptr) progress_->bytesDone += end - counted_;
    counted_ = end;
    if (slot_ != nullptr) slot_->position.store(counted_, std::memory_order_relaxed);
}

}  // namespace qaw::tool
