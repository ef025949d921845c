// Whole reads and writes of a file descriptor, each call taken again when a signal
// interrupts it: the one such loop for the kit, the back ends, qaw and the Python package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qaw::host {

inline constexpr std::size_t kToTheEnd = std::numeric_limits<std::size_t>::max();

// Fills into from fd until it is full or the file ends, setting got to the bytes it holds:
// from offset `from` by pread when given (the descriptor's position stays), else from the
// position by read (pipes too, which may deliver in parts). Returns 0, or the errno of the
// read that failed (got then counts what came before it).
int readFully(int fd, std::span<std::uint8_t> into, std::size_t &got,
              std::optional<std::uint64_t> from = std::nullopt);

// Appends to bytes what fd holds, to its end or until `most` bytes were appended, read as
// readFully reads. Returns 0, or the errno of the read that failed (bytes then holds what
// came before it).
int readAll(int fd, std::string &bytes, std::size_t most = kToTheEnd,
            std::optional<std::uint64_t> from = std::nullopt);
int readAll(int fd, std::vector<std::uint8_t> &bytes, std::size_t most = kToTheEnd,
            std::optional<std::uint64_t> from = std::nullopt);

// Writes every byte. Returns 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes);

}  // namespace qaw::host
