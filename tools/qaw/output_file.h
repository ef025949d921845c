// The command's outputs: written to a temporary file beside the target and renamed into
// place, so a target is either whole or untouched, and flushed to disk unless told not to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "failure.h"
#include "paths.h"
#include "qaw/render/output.h"
#include "unique_fd.h"

namespace qaw::tool {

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
    // Fails (unreadable, naming the target) when the temporary file cannot be made.
    static Result<std::unique_ptr<OutputFile>> create(const std::filesystem::path &target,
                                                      Sync sync = Sync::Full);
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();

    render::Output &output() { return *output_; }
    // Whether what is written can still be dropped: false for standard output, a device or
    // a FIFO, where every byte written is already out.
    bool staged() const { return !temporary_.empty(); }
    // Flushes, syncs and renames into place. Fails (unreadable, naming the target) when the
    // output's writes or any of these steps failed.
    Result<OutputStamp> commit();

  private:
    OutputFile(const std::filesystem::path &target, Sync sync) : target_(target), sync_(sync) {}
    Result<void> open();
    Failure failure(const std::string &reason) const;

    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty for standard output, a device or a FIFO
    Sync sync_;
    UniqueFd fd_;
    std::unique_ptr<render::FdOutput> output_;
    bool committed_ = false;
};

// A whole document written through OutputFile: a temporary, then the rename. Fails as
// OutputFile does.
Result<void> writeWholeFile(const std::filesystem::path &target,
                            std::span<const std::uint8_t> bytes);

inline constexpr std::string_view kTemporaryMark = ".qaw-tmp-";
bool isTemporaryName(std::string_view name);

// Removes from directory the temporaries of qaw runs that were killed: those no live
// process holds locked. Returns how many went.
std::size_t removeStaleTemporaries(const std::filesystem::path &directory);

// Reads the process's file-creation mask once; call it before any thread starts.
unsigned processUmask();

}  // namespace qaw::tool
