// Which file a path names, however it is spelled, and what one stat of it tells.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace qaw::tool {

// Names a file the same way however it is spelled: its device and inode.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileKey &, const FileKey &) = default;
};
struct FileKeyHash {
    std::size_t operator()(const FileKey &key) const noexcept {
        return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(key.device) *
                                              0x9E3779B97F4A7C15ULL ^
                                          static_cast<std::uint64_t>(key.inode));
    }
};
// The key of the file at path (symbolic links followed), or nullopt when there is none.
std::optional<FileKey> fileKey(const std::filesystem::path &path);

// What an output looked like when it was put in place: how resume knows it is unchanged.
struct OutputStamp {
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    friend bool operator==(const OutputStamp &, const OutputStamp &) = default;
};
// What one stat of path tells: its key, and its stamp when it is a regular file.
struct FileStatus {
    FileKey key;
    std::optional<OutputStamp> stamp;
};
std::optional<FileStatus> statusOf(const std::filesystem::path &path);

// A stat's modification time in nanoseconds.
inline std::int64_t mtimeNs(const struct stat &status) {
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
           status.st_mtim.tv_nsec;
}

// Whether two paths name the same file: by device and inode when both exist, else by
// their normalized absolute forms.
bool sameFile(const std::filesystem::path &a, const std::filesystem::path &b);
// The absolute, normalized form of path, with the symbolic links of the directories that
// exist resolved.
std::filesystem::path normalized(const std::filesystem::path &path);

}  // namespace qaw::tool
