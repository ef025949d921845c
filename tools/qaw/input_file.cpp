/*
 * Turns a path or standard input into an open, seekable descriptor with its size, or into an
 * unreadable failure that gives the reason. The descriptor sits in a UniqueFd from the start, so
 * each early return closes it. leadingBytes() and beginsAsDocument() then look at the first bytes
 * of such a descriptor.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "qaw/file_layout.h"
#include "qaw/host/fd_io.h"

namespace qaw::tool {

std::string fileTypeProblem(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return std::string(kIsADirectory);
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISCHR(mode)) return "is a character device, not a regular file";
    if (S_ISBLK(mode)) return "is a block device, not a regular file";
    return "not a regular file";
}

Result<InputFile> InputFile::open(const std::filesystem::path &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return unreadable(errnoText(errno));
    // Checked before opening, because opening a device can itself have effects.
    if (std::string problem = fileTypeProblem(status.st_mode); !problem.empty()) {
        return unreadable(std::move(problem));
    }
    // Non-blocking, in case the name was swapped for a FIFO or device since the stat.
    InputFile input;
    input.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const int fd = input.fd.get();
    if (fd < 0) return unreadable(errnoText(errno));
    if (::fstat(fd, &status) != 0) return unreadable(errnoText(errno));
    // Checked again on the descriptor, which is the file that will really be read.
    if (std::string problem = fileTypeProblem(status.st_mode); !problem.empty()) {
        return unreadable(std::move(problem));
    }
    // Reads should behave normally from here on, so O_NONBLOCK is cleared.
    if (::fcntl(fd, F_SETFL, 0) != 0) return unreadable(errnoText(errno));
    input.size = static_cast<std::uint64_t>(status.st_size);
    return input;
}

Result<InputFile> InputFile::standardInput() {
    InputFile input;
    input.fd = UniqueFd(::memfd_create("qaw-stdin", MFD_CLOEXEC));
    if (input.fd.get() < 0) return unreadable(errnoText(errno));
    // In pieces, so that memory holds one piece rather than the document.
    constexpr std::size_t kPiece = 64 * 1024;
    std::string piece;
    // A piece shorter than kPiece marks the end of the input. An input of exactly 131072 bytes
    // fills two pieces, and a third, empty one ends the loop.
    do {
        piece.clear();
        int error = host::readAll(STDIN_FILENO, piece, kPiece);
        if (error == 0) error = host::writeAll(input.fd.get(), piece);
        if (error != 0) return unreadable(errnoText(error));
        input.size += piece.size();
    } while (piece.size() == kPiece);
    // The copying left the offset at the end; the reader must start at 0.
    if (::lseek(input.fd.get(), 0, SEEK_SET) != 0) return unreadable(errnoText(errno));
    return input;
}

std::string leadingBytes(int fd, std::size_t count) {
    std::string bytes;
    (void)host::readAll(fd, bytes, count, 0);  // a file that cannot be read begins as nothing
    return bytes;
}

bool beginsAsDocument(int fd) {
    const std::string head = leadingBytes(fd, QAW_DOCUMENT_HEAD_SIZE);
    return qawBeginsAsDocument(reinterpret_cast<const unsigned char *>(head.data()), head.size()) !=
           0;
}

}  // namespace qaw::tool
