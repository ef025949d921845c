// Whole reads and writes of a file descriptor, each call taken again when a signal
// interrupts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qaw::render {

inline constexpr std::size_t kToTheEnd = std::numeric_limits<std::size_t>::max();

// Appends to bytes what fd holds, to its end or until `most` bytes were appended: from
// offset `from` by pread when given (the descriptor's position stays), else from the
// position by read (pipes too). Returns 0, or the errno of the read that failed (bytes then
// holds what came before it).
int readAll(int fd, std::string &bytes, std::size_t most = kToTheEnd,
            std::optional<std::uint64_t> from = std::nullopt);
int readAll(int fd, std::vector<std::uint8_t> &bytes, std::size_t most = kToTheEnd,
            std::optional<std::uint64_t> from = std::nullopt);

// Writes every byte. Returns 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes);

}  // namespace qaw::render
