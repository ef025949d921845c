#include "staged_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace qaw::python {
namespace {

// The name qaw gives its temporaries, so that a later qaw run into the folder removes one
// left by a killed process (it takes only those no live writer holds locked).
std::string temporaryPattern(const std::string &target) {
    const std::filesystem::path path(target);
    return (path.parent_path() / ("." + path.filename().string() + ".qaw-tmp-XXXXXX")).string();
}

mode_t processUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

StagedFile::StagedFile(std::string target, bool sync) : target_(std::move(target)), sync_(sync) {
    if (struct stat status{}; ::stat(target_.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
                              !S_ISDIR(status.st_mode)) {
        fd_ = UniqueFd(::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (fd_.get() < 0 || ::fcntl(fd_.get(), F_SETFL, 0) != 0) fail(std::strerror(errno));
        output_ = std::make_unique<render::FdOutput>(fd_.get());
        return;
    }
    const std::string pattern = temporaryPattern(target_);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd_.get() < 0) fail(std::strerror(errno));
    temporary_ = name.data();
    if (::flock(fd_.get(), LOCK_EX) != 0) fail(std::strerror(errno));
    // mkostemp makes the file private; an output gets the usual permissions.
    (void)::fchmod(fd_.get(), static_cast<mode_t>(0666U & ~processUmask()));
    output_ = std::make_unique<render::FdOutput>(fd_.get());
}

StagedFile::~StagedFile() {
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void StagedFile::fail(const std::string &why) const {
    throw WriteError("cannot write " + target_ + ": " + why);
}

void StagedFile::raiseFailure() const {
    if (output_->failure()) throw WriteError(*output_->failure());
}

void StagedFile::commit() {
    if (const auto written = output_->finish(); !written) fail(written.error());
    if (temporary_.empty()) {
        committed_ = true;
        return;
    }
    if (sync_ && ::fsync(fd_.get()) != 0) fail(std::strerror(errno));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(std::strerror(errno));
    committed_ = true;
    if (!sync_) return;
    // The new name is made durable by flushing the folder it is in.
    const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
    const UniqueFd directory(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) (void)::fsync(directory.get());
}

}  // namespace qaw::python
