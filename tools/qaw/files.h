// The command's files: inputs opened for reading only, outputs written to a temporary file
// beside the target and renamed into place, so a target is either whole or untouched.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "qaw/render/output.h"

namespace qaw::tool {

// A file descriptor closed with the object.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset();

  private:
    int fd_ = -1;
};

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

// An input opened read-only. Fails at once, with a reason for a person ("No such file or
// directory", "is a directory", "is a FIFO, not a regular file"), when it is not a readable
// regular file; a FIFO, socket or device is never opened in a way that could block.
struct InputFile {
    UniqueFd fd;
    std::string error;  // empty when opened
    std::uint64_t size = 0;
    static InputFile open(const std::filesystem::path &path);
    // Standard input, read whole into an anonymous file first: the module seeks.
    static InputFile standardInput();
};

// Why a file of this mode cannot be read as a document; empty for a regular file.
std::string fileTypeProblem(mode_t mode);
inline constexpr std::string_view kIsADirectory = "is a directory";

// The first bytes of a file, as many as there are up to count.
std::string leadingBytes(int fd, std::size_t count);

// Whether the file begins as a "Q&A Write" document: its signature, whatever surrounds it.
// Only the module decides what is a document; this says what a refused file was meant to be.
bool beginsAsDocument(int fd);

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

// Whether outputs are flushed to disk: the file before its rename and the directory after
// it (Full), so a power loss leaves either the old target or the new one, whole.
enum class Sync : std::uint8_t { Full, None };

// What the command writes. For "-", standard output; otherwise a temporary file in the
// target's directory, locked while it is written, that commit() renames over the target.
// Dropped uncommitted, the temporary file is removed and the target is as it was. The
// temporary's name ends in kTemporaryMark and six characters, which is how a later run
// recognises one left by a process that was killed.
class OutputFile {
  public:
    // Throws render::OutputError naming the target when the temporary file cannot be made.
    explicit OutputFile(const std::filesystem::path &target, Sync sync = Sync::Full);
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();

    render::Output &output() { return *output_; }
    // Flushes, syncs and renames into place. Throws render::OutputError naming the target.
    OutputStamp commit();

  private:
    [[noreturn]] void fail(const std::string &reason) const;

    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty for standard output, a device or a FIFO
    Sync sync_;
    UniqueFd fd_;
    std::unique_ptr<render::FdOutput> output_;
    bool committed_ = false;
};

// A whole document written through OutputFile: a temporary, then the rename. Throws
// render::OutputError naming the target.
void writeWholeFile(const std::filesystem::path &target, std::span<const std::uint8_t> bytes);

inline constexpr std::string_view kTemporaryMark = ".qaw-tmp-";
bool isTemporaryName(std::string_view name);

// Removes from directory the temporaries of qaw runs that were killed: those no live
// process holds locked. Returns how many went.
std::size_t removeStaleTemporaries(const std::filesystem::path &directory);

// Reads the process's file-creation mask once; call it before any thread starts.
unsigned processUmask();

// Whether two paths name the same file: by device and inode when both exist, else by
// their normalized absolute forms.
bool sameFile(const std::filesystem::path &a, const std::filesystem::path &b);
// The absolute, normalized form of path, with the symbolic links of the directories that
// exist resolved.
std::filesystem::path normalized(const std::filesystem::path &path);

}  // namespace qaw::tool
