// A host file over bytes in memory.
#pragma once

#include <cstdint>
#include <span>

#include "qaw/host_file.h"

namespace qaw::host {

class MemoryFile : public HostFileAdapter<MemoryFile> {
  public:
    // The bytes are the caller's and must outlive the object.
    explicit MemoryFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;
    ~MemoryFile() = default;

    // The host file's operations, which always succeed. A seek may go past the end; reads
    // there deliver nothing.
    std::int32_t read(std::span<std::uint8_t> destination, std::uint32_t &delivered);
    std::int32_t seek(std::uint32_t offset) {
        position_ = offset;
        return 0;
    }
    std::int32_t tell(std::uint32_t &position) {
        position = position_;
        return 0;
    }

    std::uint32_t position() const { return position_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::uint32_t position_ = 0;
};

}  // namespace qaw::host
