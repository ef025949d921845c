#include "qaw/render/fd_io.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace qaw::render {
namespace {

// Through a buffer of its own, so that bytes grows only by what arrived: a caller that
// reserved the file's size gets no reallocation from the read that finds the end.
template <typename Bytes>
int readInto(int fd, Bytes &bytes, std::size_t most, std::optional<std::uint64_t> from) {
    std::array<char, 64 * 1024> chunk{};
    std::size_t added = 0;
    while (added < most) {
        const std::size_t ask = std::min(chunk.size(), most - added);
        const ssize_t got = from ? ::pread(fd, chunk.data(), ask, static_cast<off_t>(*from + added))
                                 : ::read(fd, chunk.data(), ask);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
        added += static_cast<std::size_t>(got);
    }
    return 0;
}

}  // namespace

int readAll(int fd, std::string &bytes, std::size_t most, std::optional<std::uint64_t> from) {
    return readInto(fd, bytes, most, from);
}

int readAll(int fd, std::vector<std::uint8_t> &bytes, std::size_t most,
            std::optional<std::uint64_t> from) {
    return readInto(fd, bytes, most, from);
}

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace qaw::render
