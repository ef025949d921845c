/*
 * Repeats read, pread and write until the request is met, since one call may transfer only a part.
 * The functions return 0 or an errno value. With from given, pread reads at that offset and leaves
 * the descriptor's own offset alone; without it, reading continues from the current offset.
 */
#include "qaw/host/fd_io.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace qaw::host {
namespace {

// Through a buffer of its own, so that bytes grows only by what arrived: a caller that
// reserved the file's size gets no reallocation from the read that finds the end.
template <typename Bytes>
int readInto(int fd, Bytes &bytes, std::size_t most, std::optional<std::uint64_t> from) {
    std::array<std::uint8_t, 64 * 1024> chunk{};
    std::size_t added = 0;
    while (added < most) {
        // With most at 100000 the requests are 65536 and then 34464 bytes; a file of 70000 bytes
        // answers the second with 4464, and that short count ends the loop.
        const std::size_t ask = std::min(chunk.size(), most - added);
        std::size_t got = 0;
        const int error = readFully(fd, std::span(chunk).first(ask), got,
                                    from ? std::optional(*from + added) : std::nullopt);
        // Appended before the error check, so bytes that arrived ahead of a failure are kept.
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
        added += got;
        if (error != 0) return error;
        if (got < ask) break;
    }
    return 0;
}

}  // namespace

int readFully(int fd, std::span<std::uint8_t> into, std::size_t &got,
              std::optional<std::uint64_t> from) {
    got = 0;
    while (got < into.size()) {
        const std::size_t ask = into.size() - got;
        const ssize_t n = from
                              ? ::pread(fd, into.data() + got, ask, static_cast<off_t>(*from + got))
                              : ::read(fd, into.data() + got, ask);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // The end of the file is no error: the caller recognises it by got being smaller than the
        // span.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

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

}  // namespace qaw::host
