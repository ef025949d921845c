#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace qaw::tool {
namespace {

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

std::filesystem::path normalized(const std::filesystem::path &path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

}  // namespace

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

void UniqueFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

InputFile InputFile::open(const std::filesystem::path &path) {
    InputFile input;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        input.error = errnoText(errno);
        return input;
    }
    input.fd = UniqueFd(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        input.error = errnoText(errno);
    } else if (S_ISDIR(status.st_mode)) {
        input.error = "is a directory";
    } else if (!S_ISREG(status.st_mode)) {
        input.error = "not a regular file";
    }
    if (!input.error.empty()) input.fd.reset();
    return input;
}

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

unsigned processUmask() {
    static const unsigned mask = [] {
        const mode_t old = ::umask(0);
        ::umask(old);
        return static_cast<unsigned>(old);
    }();
    return mask;
}

OutputFile::OutputFile(const std::filesystem::path &target) : target_(target) {
    if (target_ == "-") {
        output_ = std::make_unique<render::FdOutput>(STDOUT_FILENO);
        return;
    }
    const std::filesystem::path directory =
        target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    const std::string pattern =
        (directory / ("." + target_.filename().string() + ".qaw-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) fail(errnoText(errno));
    fd_ = UniqueFd(fd);
    temporary_ = name.data();
    // mkostemp makes the file private; an output gets the usual permissions.
    (void)::fchmod(fd, static_cast<mode_t>(0666U & ~processUmask()));
    output_ = std::make_unique<render::FdOutput>(fd);
}

OutputFile::~OutputFile() {
    if (!committed_ && !temporary_.empty()) {
        fd_.reset();
        ::unlink(temporary_.c_str());
    }
}

void OutputFile::fail(const std::string &reason) const {
    throw render::OutputError("cannot write " + target_.string() + ": " + reason);
}

void OutputFile::commit() {
    try {
        output_->flush();
    } catch (const render::OutputError &error) {
        fail(error.what());
    }
    if (temporary_.empty()) {
        committed_ = true;
        return;
    }
    if (::fsync(fd_.get()) != 0) fail(errnoText(errno));
    if (::close(fd_.release()) != 0) fail(errnoText(errno));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errnoText(errno));
    committed_ = true;
}

bool sameFile(const std::filesystem::path &a, const std::filesystem::path &b) {
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return normalized(a) == normalized(b);
}

}  // namespace qaw::tool
