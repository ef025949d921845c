/*
 * Serves a file descriptor as a HostFile, with 0 for success and 1 for failure. Reading, seeking
 * and telling share the descriptor's own offset, so a seek decides where the next read starts.
 */
#include "qaw/host/fd_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "qaw/host/fd_io.h"

namespace qaw::host {

FdFile::FdFile(int fd) : FdFile(fd, false) {}

FdFile::FdFile(int fd, bool owned) : fd_(fd), owned_(owned) {}

FdFile::~FdFile() {
    // A descriptor given without ownership stays open for its caller; open() passes true for its
    // own.
    if (owned_) ::close(fd_);
}

Result<std::unique_ptr<FdFile>> FdFile::open(const std::filesystem::path &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the message may change errno.
        const int reason = errno;
        return Error{ErrorCode::FileNotOpened,
                     "cannot open " + path.string() + ": " + std::strerror(reason),
                     path.string(),
                     {}};
    }
    return std::unique_ptr<FdFile>(new FdFile(fd, true));
}

std::int32_t FdFile::read(std::span<std::uint8_t> destination, std::uint32_t &delivered) {
    delivered = 0;
    // Fill what was asked unless the file ends: a pipe or a slow device may deliver in parts.
    std::size_t done = 0;
    if (readFully(fd_, destination, done) != 0) return 1;
    delivered = static_cast<std::uint32_t>(done);
    return 0;
}

std::int32_t FdFile::seek(std::uint32_t offset) {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? 1 : 0;
}

std::int32_t FdFile::tell(std::uint32_t &position) {
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    // The position must fit 32 bits: offset 4294967296 is reported as a failure, where the cast
    // would turn it into 0.
    if (here < 0 || here > std::numeric_limits<std::uint32_t>::max()) return 1;
    position = static_cast<std::uint32_t>(here);
    return 0;
}

}  // namespace qaw::host
