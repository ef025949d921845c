/*
 * Opens inputs for reading and writes outputs so that a target changes in one step. An output goes
 * through OutputFile: the constructor makes and locks a temporary beside the target, the caller
 * writes through output(), and commit() flushes, syncs and renames it; without commit() the
 * destructor unlinks it. removeStaleTemporaries() relies on that same lock to tell a temporary
 * still being written from one whose process has died, so the lock has to outlive the temporary
 * name.
 */
#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "directory_sync.h"
#include "qaw/file_layout.h"

namespace qaw::tool {
namespace {

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

std::int64_t mtimeNs(const struct stat &status) {
    // Widened before multiplying, so that the product is formed in 64 bits; 2 s and 5 ns give
    // 2000000005.
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
           status.st_mtim.tv_nsec;
}

// A bare name such as out.txt has an empty parent, which could not be opened as a directory, so it
// becomes ".".
std::filesystem::path directoryOf(const std::filesystem::path &target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// A name within the usual 255-byte limit: long target names are cut in the temporary's.
std::string temporaryPattern(const std::filesystem::path &target) {
    std::string stem = target.filename().string();
    // The name is then at most 216 bytes: a dot, 200 of stem, the 9 of the mark and the 6 that
    // mkostemp replaces.
    if (stem.size() > 200) stem.resize(200);
    return (directoryOf(target) / ("." + stem + std::string(kTemporaryMark) + "XXXXXX")).string();
}

// Whether path still names the file open on fd.
bool stillNamed(const std::string &path, int fd) {
    struct stat named {};
    struct stat open {};
    // lstat, so that a symbolic link put at the name counts as another file instead of being
    // followed.
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept {
    // Assigning an object to itself would otherwise close its descriptor and keep -1.
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

void UniqueFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    // Forgetting the number keeps a second reset, or the destructor, from closing a descriptor
    // since given to another file.
    fd_ = -1;
}

std::optional<FileKey> fileKey(const std::filesystem::path &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileKey{status.st_dev, status.st_ino};
}

std::string fileTypeProblem(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return std::string(kIsADirectory);
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISCHR(mode)) return "is a character device, not a regular file";
    if (S_ISBLK(mode)) return "is a block device, not a regular file";
    return "not a regular file";
}

// On return either error is empty and fd is open, or error is set and fd holds nothing. The type
// is checked by name first, so that a FIFO or device found there is not opened, and again on the
// descriptor, since the name may have come to mean another file in between.
InputFile InputFile::open(const std::filesystem::path &path) {
    InputFile input;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        input.error = errnoText(errno);
        return input;
    }
    input.error = fileTypeProblem(status.st_mode);
    if (!input.error.empty()) return input;
    // Non-blocking, in case the name was swapped for a FIFO or device since the stat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        input.error = errnoText(errno);
        return input;
    }
    input.fd = UniqueFd(fd);
    if (::fstat(fd, &status) != 0) {
        input.error = errnoText(errno);
    } else {
        input.error = fileTypeProblem(status.st_mode);
    }
    // Clears O_NONBLOCK, which was needed for the open alone.
    if (input.error.empty() && ::fcntl(fd, F_SETFL, 0) != 0) input.error = errnoText(errno);
    if (!input.error.empty()) {
        input.fd.reset();
        return input;
    }
    input.size = static_cast<std::uint64_t>(status.st_size);
    return input;
}

// Copies until read gives 0, then rewinds, so the caller gets a seekable descriptor at offset 0.
// size grows only once a whole chunk is stored; on failure the descriptor is dropped.
InputFile InputFile::standardInput() {
    InputFile input;
    input.fd = UniqueFd(::memfd_create("qaw-stdin", MFD_CLOEXEC));
    if (input.fd.get() < 0) {
        input.error = errnoText(errno);
        return input;
    }
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            input.error = errnoText(errno);
            break;
        }
        if (got == 0) break;
        // write may take fewer bytes than offered: if it takes 40000 of 65536, the next turn
        // offers the 25536 left.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                ::write(input.fd.get(), chunk.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                input.error = errnoText(errno);
                break;
            }
            done += put;
        }
        // The break on a failed write leaves the inner loop alone, so the error has to end the
        // outer one here.
        if (!input.error.empty()) break;
        input.size += static_cast<std::uint64_t>(got);
    }
    if (input.error.empty() && ::lseek(input.fd.get(), 0, SEEK_SET) != 0) {
        input.error = errnoText(errno);
    }
    if (!input.error.empty()) input.fd.reset();
    return input;
}

// pread leaves the descriptor's offset where it was, so a later reader is not affected. End of
// file and a read error both end the loop, and the string is cut to what arrived.
std::string leadingBytes(int fd, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t have = 0;
    while (have < count) {
        const ssize_t got =
            ::pread(fd, bytes.data() + have, count - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

bool beginsAsDocument(int fd) {
    const std::string head = leadingBytes(fd, QAW_DOCUMENT_HEAD_SIZE);
    return qawBeginsAsDocument(reinterpret_cast<const unsigned char *>(head.data()), head.size()) !=
           0;
}

std::optional<FileStatus> statusOf(const std::filesystem::path &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    FileStatus found{{status.st_dev, status.st_ino}, std::nullopt};
    if (S_ISREG(status.st_mode)) {
        found.stamp = OutputStamp{static_cast<std::uint64_t>(status.st_size), mtimeNs(status)};
    }
    return found;
}

unsigned processUmask() {
    // umask() tells the mask only by replacing it, so the mask is 0 for a moment, and a file made
    // by another thread just then would get too wide permissions. The static limits this to the
    // first call.
    static const unsigned mask = [] {
        const mode_t old = ::umask(0);
        ::umask(old);
        return static_cast<unsigned>(old);
    }();
    return mask;
}

OutputFile::OutputFile(const std::filesystem::path &target, Sync sync)
    : target_(target), sync_(sync) {
    // fd_ stays empty here, so it does not close standard output.
    if (target_ == "-") {
        output_ = std::make_unique<render::FdOutput>(STDOUT_FILENO);
        return;
    }
    // A device or FIFO is written to as it is: a rename would put a file in its place
    // (/dev/null among them). Opened without blocking, so that a FIFO nobody reads fails.
    if (struct stat status{}; ::stat(target_.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
                              !S_ISDIR(status.st_mode)) {
        const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) fail(errnoText(errno));
        fd_ = UniqueFd(fd);
        // Back to blocking, so that a write to a full pipe waits for its reader instead of failing
        // with EAGAIN.
        if (::fcntl(fd, F_SETFL, 0) != 0) fail(errnoText(errno));
        output_ = std::make_unique<render::FdOutput>(fd);
        return;
    }
    const std::string pattern = temporaryPattern(target_);
    // A run cleaning up may take a temporary between its creation and its lock: then the
    // name is gone by the time the lock is held, and another one is made.
    for (int attempt = 0; attempt < 8 && fd_.get() < 0; ++attempt) {
        // mkostemp writes the chosen name over the X's, so each attempt needs a fresh, NUL-ended
        // copy of the pattern.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) fail(errnoText(errno));
        UniqueFd held(fd);
        if (::flock(fd, LOCK_EX) != 0) fail(errnoText(errno));
        if (!stillNamed(name.data(), fd)) continue;
        fd_ = std::move(held);
        temporary_ = name.data();
        break;
    }
    if (fd_.get() < 0) fail("the temporary file kept being removed");
    // mkostemp makes the file private; an output gets the usual permissions.
    (void)::fchmod(fd_.get(), static_cast<mode_t>(0666U & ~processUmask()));
    output_ = std::make_unique<render::FdOutput>(fd_.get());
}

OutputFile::~OutputFile() {
    // The name is removed while the lock is still held, so a run cleaning up cannot claim the file
    // in between.
    if (!committed_ && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
        fd_.reset();
    }
}

void OutputFile::fail(const std::string &reason) const {
    throw render::OutputError("cannot write " + target_.string() + ": " + reason);
}

// The order matters: buffered bytes reach the file, the file reaches the disk, and only then does
// the target's name point to it. A failure before the rename leaves the old target, and the
// destructor removes the temporary.
OutputStamp OutputFile::commit() {
    try {
        output_->flush();
    } catch (const render::OutputError &error) {
        fail(error.what());
    }
    if (temporary_.empty()) {  // standard output, a device or a FIFO
        committed_ = true;
        return {};
    }
    if (sync_ == Sync::Full && ::fsync(fd_.get()) != 0) fail(errnoText(errno));
    struct stat status {};
    // Read from the descriptor, so the stamp is of this file even if another process replaces the
    // target right after the rename.
    if (::fstat(fd_.get(), &status) != 0) fail(errnoText(errno));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errnoText(errno));
    // The temporary name is gone now, so the destructor must not unlink it, even if the directory
    // sync below fails and throws.
    committed_ = true;
    fd_.reset();  // the lock goes with the descriptor, after the rename
    if (sync_ == Sync::Full) {
        // The rename is durable only once the directory entry is on disk too.
        if (const int error = syncDirectoryAfterRename(directoryOf(target_).native())) {
            fail(errnoText(error));
        }
    }
    return {static_cast<std::uint64_t>(status.st_size), mtimeNs(status)};
}

bool isTemporaryName(std::string_view name) {
    // The suffix is 9 + 6 = 15 bytes; with the leading dot and at least one character of the
    // target's name, the shortest match has 17.
    const std::size_t suffix = kTemporaryMark.size() + 6;
    return name.size() > suffix + 1 && name.front() == '.' &&
           name.substr(name.size() - suffix, kTemporaryMark.size()) == kTemporaryMark;
}

std::size_t removeStaleTemporaries(const std::filesystem::path &directory) {
    DIR *stream = ::opendir(directory.c_str());
    if (stream == nullptr) return 0;
    // Names are gathered first, so that nothing is removed while the directory is being read.
    std::vector<std::string> candidates;
    while (const dirent *entry = ::readdir(stream)) {
        if (isTemporaryName(entry->d_name)) candidates.emplace_back(entry->d_name);
    }
    ::closedir(stream);
    std::size_t removed = 0;
    for (const std::string &name : candidates) {
        const std::string path = (directory / name).string();
        // A symbolic link fails to open and a FIFO does not block, so a misleading name cannot
        // stall the cleanup or lead it elsewhere.
        const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (fd.get() < 0) continue;
        struct stat status {};
        if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        // A live writer holds its temporary locked until the rename.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // The writer may have renamed the file between the open and the lock; then this name is no
        // longer ours to remove.
        if (stillNamed(path, fd.get()) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

std::filesystem::path normalized(const std::filesystem::path &path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

// Hard links to one file count as the same. The comparison of paths serves an output that does not
// exist yet.
bool sameFile(const std::filesystem::path &a, const std::filesystem::path &b) {
    const std::optional<FileKey> first = fileKey(a);
    const std::optional<FileKey> second = fileKey(b);
    if (first && second) return *first == *second;
    return normalized(a) == normalized(b);
}

void writeWholeFile(const std::filesystem::path &target, std::span<const std::uint8_t> bytes) {
    OutputFile file(target);
    file.output().write(
        std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    file.commit();
}

}  // namespace qaw::tool
