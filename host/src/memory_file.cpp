/*
 * Serves bytes held in memory as a HostFile, copying from the current position and advancing it.
 */
#include "qaw/host/memory_file.h"

#include <algorithm>
#include <cstring>

namespace qaw::host {

std::int32_t MemoryFile::read(std::span<std::uint8_t> destination, std::uint32_t &delivered) {
    // At or past the end nothing is available; the subtraction would wrap there.
    const std::size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const std::size_t count = std::min(destination.size(), available);
    if (count != 0) std::memcpy(destination.data(), bytes_.data() + position_, count);
    position_ += static_cast<std::uint32_t>(count);
    delivered = static_cast<std::uint32_t>(count);
    return 0;
}

}  // namespace qaw::host
