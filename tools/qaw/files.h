// The command's files: inputs opened for reading only, outputs written to a temporary file
// beside the target and renamed into place, so a target is either whole or untouched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "qaw/render/output.h"

namespace qaw::tool {

// The bytes a "Q&A Write" document begins with. Only the module decides what is a
// document; these say what a refused file was meant to be.
inline constexpr std::string_view kDocumentSignature{"TBWP\0", 5};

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

// An input opened read-only. Fails with a reason for a person ("No such file or
// directory", "is a directory") when it is not a readable regular file.
struct InputFile {
    UniqueFd fd;
    std::string error;  // empty when opened
    static InputFile open(const std::filesystem::path &path);
};

// The first bytes of a file, as many as there are up to count.
std::string leadingBytes(int fd, std::size_t count);

// What the command writes. For "-", standard output; otherwise a temporary file in the
// target's directory that commit() renames over the target. Dropped uncommitted, the
// temporary file is removed and the target is as it was.
class OutputFile {
  public:
    // Throws render::OutputError naming the target when the temporary file cannot be made.
    explicit OutputFile(const std::filesystem::path &target);
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();

    render::Output &output() { return *output_; }
    // Flushes, syncs and renames into place. Throws render::OutputError naming the target.
    void commit();

  private:
    [[noreturn]] void fail(const std::string &reason) const;

    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty for standard output
    UniqueFd fd_;
    std::unique_ptr<render::FdOutput> output_;
    bool committed_ = false;
};

// Reads the process's file-creation mask once; call it before any thread starts.
unsigned processUmask();

// Whether two paths name the same file: by device and inode when both exist, else by
// their normalized absolute forms.
bool sameFile(const std::filesystem::path &a, const std::filesystem::path &b);

}  // namespace qaw::tool
