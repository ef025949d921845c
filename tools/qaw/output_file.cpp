#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "directory_sync.h"

namespace qaw::tool {
namespace {

std::filesystem::path directoryOf(const std::filesystem::path &target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// A name within the usual 255-byte limit: long target names are cut in the temporary's.
std::string temporaryPattern(const std::filesystem::path &target) {
    std::string stem = target.filename().string();
    if (stem.size() > 200) stem.resize(200);
    return (directoryOf(target) / ("." + stem + std::string(kTemporaryMark) + "XXXXXX")).string();
}

// Whether path still names the file open on fd.
bool stillNamed(const std::string &path, int fd) {
    struct stat named {};
    struct stat open {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace

unsigned processUmask() {
    static const unsigned mask = [] {
        const mode_t old = ::umask(0);
        ::umask(old);
        return static_cast<unsigned>(old);
    }();
    return mask;
}

Result<std::unique_ptr<OutputFile>> OutputFile::create(const std::filesystem::path &target,
                                                       Sync sync) {
    std::unique_ptr<OutputFile> file(new OutputFile(target, sync));
    if (const Result<void> opened = file->open(); !opened) return opened.error();
    return file;
}

Result<void> OutputFile::open() {
    if (target_ == "-") {
        output_ = std::make_unique<render::FdOutput>(STDOUT_FILENO);
        return {};
    }
    // A device or FIFO is written to as it is: a rename would put a file in its place
    // (/dev/null among them). Opened without blocking, so that a FIFO nobody reads fails.
    if (struct stat status{}; ::stat(target_.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
                              !S_ISDIR(status.st_mode)) {
        const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return failure(errnoText(errno));
        fd_ = UniqueFd(fd);
        if (::fcntl(fd, F_SETFL, 0) != 0) return failure(errnoText(errno));
        output_ = std::make_unique<render::FdOutput>(fd);
        return {};
    }
    const std::string pattern = temporaryPattern(target_);
    // A run cleaning up may take a temporary between its creation and its lock: then the
    // name is gone by the time the lock is held, and another one is made.
    for (int attempt = 0; attempt < 8 && fd_.get() < 0; ++attempt) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return failure(errnoText(errno));
        UniqueFd held(fd);
        if (::flock(fd, LOCK_EX) != 0) return failure(errnoText(errno));
        if (!stillNamed(name.data(), fd)) continue;
        fd_ = std::move(held);
        temporary_ = name.data();
        break;
    }
    if (fd_.get() < 0) return failure("the temporary file kept being removed");
    // mkostemp makes the file private; an output gets the usual permissions.
    (void)::fchmod(fd_.get(), static_cast<mode_t>(0666U & ~processUmask()));
    output_ = std::make_unique<render::FdOutput>(fd_.get());
    return {};
}

OutputFile::~OutputFile() {
    if (!committed_ && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
        fd_.reset();
    }
}

Failure OutputFile::failure(const std::string &reason) const {
    return unreadable("cannot write " + target_.string() + ": " + reason);
}

Result<OutputStamp> OutputFile::commit() {
    if (const auto written = output_->finish(); !written) return failure(written.error());
    if (temporary_.empty()) {  // standard output, a device or a FIFO
        committed_ = true;
        return OutputStamp{};
    }
    if (sync_ == Sync::Full && ::fsync(fd_.get()) != 0) return failure(errnoText(errno));
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) return failure(errnoText(errno));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return failure(errnoText(errno));
    committed_ = true;
    fd_.reset();  // the lock goes with the descriptor, after the rename
    if (sync_ == Sync::Full) {
        // The rename is durable only once the directory entry is on disk too.
        if (const int error = syncDirectoryAfterRename(directoryOf(target_).native())) {
            return failure(errnoText(error));
        }
    }
    return OutputStamp{static_cast<std::uint64_t>(status.st_size), mtimeNs(status)};
}

bool isTemporaryName(std::string_view name) {
    const std::size_t suffix = kTemporaryMark.size() + 6;
    return name.size() > suffix + 1 && name.front() == '.' &&
           name.substr(name.size() - suffix, kTemporaryMark.size()) == kTemporaryMark;
}

std::size_t removeStaleTemporaries(const std::filesystem::path &directory) {
    DIR *stream = ::opendir(directory.c_str());
    if (stream == nullptr) return 0;
    std::vector<std::string> candidates;
    while (const dirent *entry = ::readdir(stream)) {
        if (isTemporaryName(entry->d_name)) candidates.emplace_back(entry->d_name);
    }
    ::closedir(stream);
    std::size_t removed = 0;
    for (const std::string &name : candidates) {
        const std::string path = (directory / name).string();
        const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (fd.get() < 0) continue;
        struct stat status {};
        if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        // A live writer holds its temporary locked until the rename.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (stillNamed(path, fd.get()) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

Result<void> writeWholeFile(const std::filesystem::path &target,
                            std::span<const std::uint8_t> bytes) {
    Result<std::unique_ptr<OutputFile>> file = OutputFile::create(target);
    if (!file) return file.error();
    (*file)->output().write(
        std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    if (const Result<OutputStamp> committed = (*file)->commit(); !committed) {
        return committed.error();
    }
    return {};
}

}  // namespace qaw::tool
