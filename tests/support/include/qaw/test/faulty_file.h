// A host file over bytes in memory that can be told to fail or shorten chosen calls: how the
// tests show what the module and the host kit do when a host file misbehaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qaw/host_file.h"

namespace qaw::test {

enum class FileOperation : std::uint8_t { Read, Seek, Tell };

class FaultyFile : public HostFileAdapter<FaultyFile> {
  public:
    // The bytes are the caller's and must outlive the object.
    explicit FaultyFile(std::span<const std::uint8_t> bytes);

    FaultyFile(const FaultyFile &) = delete;
    FaultyFile &operator=(const FaultyFile &) = delete;
    ~FaultyFile() = default;

    // The host file's operations; status 0 is success, anything else failure. A seek may go
    // past the end; reads there deliver nothing.
    std::int32_t read(std::span<std::uint8_t> destination, std::uint32_t &delivered);
    std::int32_t seek(std::uint32_t offset);
    std::int32_t tell(std::uint32_t &position);

    std::uint32_t position() const { return position_; }
    // Calls made so far of one kind.
    std::size_t calls(FileOperation operation) const;

    // Fault injection, by the 0-based number of the call of that kind. A failed call
    // returns status 1, delivers nothing and leaves the position where it was.
    void fail(FileOperation operation, std::size_t call);
    // Fails that call and every later one of its kind.
    void failFrom(FileOperation operation, std::size_t call);
    // That read delivers at most count bytes.
    void shortenRead(std::size_t call, std::uint32_t count);
    // Every read delivers at most count bytes (0: as many as asked).
    void limitReads(std::uint32_t count) { readLimit_ = count; }

  private:
    struct Fault {
        FileOperation operation;
        std::size_t call;
        bool onward;  // also every later call
    };
    struct Shortening {
        std::size_t call;
        std::uint32_t count;
    };
    bool failing(FileOperation operation, std::size_t call) const;

    std::span<const std::uint8_t> bytes_;
    std::uint32_t position_ = 0;
    std::size_t readCalls_ = 0;
    std::size_t seekCalls_ = 0;
    std::size_t tellCalls_ = 0;
    std::uint32_t readLimit_ = 0;
    std::vector<Fault> faults_;
    std::vector<Shortening> shortenings_;
};

}  // namespace qaw::test
