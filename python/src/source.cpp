#include "source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <system_error>

#include "qaw/host/fd_io.h"

namespace qaw::python {
namespace {

[[noreturn]] void unreadable(const std::string &name, const std::string &why) {
    throw DocumentError{Failure::Unreadable, why, name};
}

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

// Why a file of this mode cannot be read as a document; empty for a regular file.
std::string typeProblem(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISCHR(mode)) return "is a character device, not a regular file";
    if (S_ISBLK(mode)) return "is a block device, not a regular file";
    return "not a regular file";
}

}  // namespace

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

std::shared_ptr<const Source> Source::open(const std::string &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) unreadable(path, errnoText(errno));
    if (std::string why = typeProblem(status.st_mode); !why.empty()) unreadable(path, why);
    // Non-blocking, in case the name was swapped for a FIFO or device since the stat.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) unreadable(path, errnoText(errno));
    if (::fstat(fd.get(), &status) != 0) unreadable(path, errnoText(errno));
    if (std::string why = typeProblem(status.st_mode); !why.empty()) unreadable(path, why);
    if (::fcntl(fd.get(), F_SETFL, 0) != 0) unreadable(path, errnoText(errno));
    return std::shared_ptr<const Source>(
        new Source(std::move(fd), path, static_cast<std::uint64_t>(status.st_size), true));
}

std::shared_ptr<const Source> Source::ofBytes(std::string_view bytes, std::string name) {
    UniqueFd fd(::memfd_create("qawfilter-bytes", MFD_CLOEXEC));
    if (fd.get() < 0) unreadable(name, errnoText(errno));
    if (const int error = host::writeAll(fd.get(), bytes)) unreadable(name, errnoText(error));
    return std::shared_ptr<const Source>(
        new Source(std::move(fd), std::move(name), bytes.size(), false));
}

std::unique_ptr<host::FdFile> Source::reopen() const {
    // A new open file description of the same file: its own position, unlike dup().
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    auto opened = host::FdFile::open(self);
    if (!opened) unreadable(name_, opened.error().message);
    return std::move(*opened);
}

std::vector<std::uint8_t> Source::leading(std::size_t count) const {
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    (void)host::readFully(fd_.get(), bytes, got, 0);  // what cannot be read begins nothing
    bytes.resize(got);
    return bytes;
}

std::vector<std::uint8_t> Source::whole() const {
    // Straight into the vector, as large as the file was found: a 100 MB document is read
    // in a few calls and never copied.
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) bytes.resize(bytes.size() + kChunk);
        std::size_t more = 0;
        const int error = host::readFully(fd_.get(), std::span(bytes).subspan(got), more, got);
        got += more;
        if (error != 0) unreadable(name_, errnoText(error));
        if (got < bytes.size()) break;
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace qaw::python
