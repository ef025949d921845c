/*
 * Identifies files by device and inode where they exist, and by normalized path where they do not.
 * sameFile tries the first through fileKey and falls back on the second.
 */
#include "paths.h"

#include <system_error>

namespace qaw::tool {

std::optional<FileKey> fileKey(const std::filesystem::path &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileKey{status.st_dev, status.st_ino};
}

std::optional<FileStatus> statusOf(const std::filesystem::path &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    FileStatus found{{status.st_dev, status.st_ino}, std::nullopt};
    // Key and stamp come from the same stat, so they describe one file; a directory or device gets
    // a key but no stamp.
    if (S_ISREG(status.st_mode)) {
        found.stamp = OutputStamp{static_cast<std::uint64_t>(status.st_size), mtimeNs(status)};
    }
    return found;
}

std::filesystem::path normalized(const std::filesystem::path &path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    // If resolving links fails, the path is still tidied by its text alone.
    return error ? absolute.lexically_normal() : canonical;
}

bool sameFile(const std::filesystem::path &a, const std::filesystem::path &b) {
    const std::optional<FileKey> first = fileKey(a);
    const std::optional<FileKey> second = fileKey(b);
    if (first && second) return *first == *second;
    // Reached when either file cannot be statted, as with an output not yet created.
    return normalized(a) == normalized(b);
}

}  // namespace qaw::tool
