/*
 * Serves reads from bytes in memory and makes chosen calls go wrong on demand. Each read, seek or
 * tell takes the next number of its own kind, and that number is looked up among the registered
 * faults before anything else happens. The operations share position_, which successful reads and
 * seeks move and a failed call leaves alone.
 */
#include "qaw/test/faulty_file.h"

#include <algorithm>
#include <cstring>

namespace qaw::test {

FaultyFile::FaultyFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

std::size_t FaultyFile::calls(FileOperation operation) const {
    switch (operation) {
        case FileOperation::Read:
            return readCalls_;
        case FileOperation::Seek:
            return seekCalls_;
        case FileOperation::Tell:
            return tellCalls_;
    }
    return 0;
}

void FaultyFile::fail(FileOperation operation, std::size_t call) {
    faults_.push_back({operation, call, false});
}

void FaultyFile::failFrom(FileOperation operation, std::size_t call) {
    faults_.push_back({operation, call, true});
}

void FaultyFile::shortenRead(std::size_t call, std::uint32_t count) {
    shortenings_.push_back({call, count});
}

// One matching rule is enough: failFrom for call 2 leaves calls 0 and 1 of that kind alone and
// fails 2, 3 and all later ones.
bool FaultyFile::failing(FileOperation operation, std::size_t call) const {
    return std::any_of(faults_.begin(), faults_.end(), [&](const Fault &fault) {
        return fault.operation == operation &&
               (fault.call == call || (fault.onward && call > fault.call));
    });
}

std::int32_t FaultyFile::read(std::span<std::uint8_t> destination, std::uint32_t &delivered) {
    const std::size_t call = readCalls_++;
    delivered = 0;
    if (failing(FileOperation::Read, call)) return 1;
    std::size_t count = destination.size();
    if (readLimit_ != 0) count = std::min<std::size_t>(count, readLimit_);
    // The smallest limit wins. A shortening to 0 gives a successful read of nothing, whereas a
    // readLimit_ of 0 means no limit.
    for (const Shortening &shortening : shortenings_) {
        if (shortening.call == call) count = std::min<std::size_t>(count, shortening.count);
    }
    // A seek may have left position_ past the end, where the bare subtraction would wrap. With 10
    // bytes and position 8, a read of 4 delivers 2.
    const std::size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    count = std::min(count, available);
    if (count != 0) std::memcpy(destination.data(), bytes_.data() + position_, count);
    position_ += static_cast<std::uint32_t>(count);
    delivered = static_cast<std::uint32_t>(count);
    return 0;
}

std::int32_t FaultyFile::seek(std::uint32_t offset) {
    const std::size_t call = seekCalls_++;
    if (failing(FileOperation::Seek, call)) return 1;
    position_ = offset;
    return 0;
}

std::int32_t FaultyFile::tell(std::uint32_t &position) {
    const std::size_t call = tellCalls_++;
    if (failing(FileOperation::Tell, call)) return 1;
    position = position_;
    return 0;
}

}  // namespace qaw::test
