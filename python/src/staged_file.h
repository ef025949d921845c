// An output file written beside its target and renamed over it once whole, as qaw writes
// its outputs: a failed conversion leaves no partial file and an earlier output whole.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "qaw/render/output.h"
#include "source.h"

namespace qaw::python {

// Why an output file cannot be written; raised to Python as OSError.
class WriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class StagedFile {
  public:
    // Throws WriteError naming the target when the temporary cannot be made. A
    // target that is a device or a FIFO is written to directly, as it is. Without sync the
    // file and its folder are not flushed to disk (scratch outputs, as qaw --no-sync).
    explicit StagedFile(std::string target, bool sync = true);
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;
    ~StagedFile();  // uncommitted: the temporary is removed

    render::Output &output() { return *output_; }
    // Throws WriteError with the reason the output's writes failed, if they did.
    void raiseFailure() const;
    // False for a device or FIFO: what is written goes out at once and cannot be taken back.
    bool staged() const { return !temporary_.empty(); }
    // Flushes, syncs and renames into place. Throws WriteError naming the target.
    void commit();

  private:
    [[noreturn]] void fail(const std::string &why) const;

    std::string target_;
    std::string temporary_;  // empty for a device or FIFO
    UniqueFd fd_;
    std::unique_ptr<render::FdOutput> output_;
    bool sync_;
    bool committed_ = false;
};

}  // namespace qaw::python
