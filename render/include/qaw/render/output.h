// Where a back end's bytes go. Writers stream into an Output; the ones here buffer, so the
// memory a conversion needs does not grow with the document.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "qaw/host/result.h"

namespace qaw::render {

// An output keeps its first failure: the writes after it do nothing, and the step that
// finishes the output (finish(), or its owner's) says what it was. Writers need not check
// each write.
class Output {
  public:
    Output() = default;
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;
    virtual ~Output() = default;

    void write(std::string_view bytes) {
        if (!failure_) put(bytes);
    }
    // Hands on everything buffered so far.
    void flush() {
        if (!failure_) handOn();
    }
    // Keeps why the output cannot be written, unless an earlier failure is kept already.
    void fail(std::string reason) {
        if (!failure_) failure_ = std::move(reason);
    }
    // The first failure's reason, as the system gives it ("No space left on device").
    const std::optional<std::string> &failure() const { return failure_; }
    // Flushes; fails with the first failure's reason.
    host::Result<void, std::string> finish() {
        flush();
        if (failure_) return *failure_;
        return {};
    }

  protected:
    virtual void put(std::string_view bytes) = 0;
    virtual void handOn() {}

  private:
    std::optional<std::string> failure_;
};

// Writes to a file descriptor through a fixed buffer. The descriptor stays the caller's.
class FdOutput : public Output {
  public:
    explicit FdOutput(int fd, std::size_t bufferSize = std::size_t{64} * 1024);
    // Unflushed bytes are dropped: a caller that wants them calls finish().
    ~FdOutput() override = default;

  protected:
    void put(std::string_view bytes) override;
    void handOn() override;

  private:
    void writeAll(std::string_view bytes);

    int fd_;
    std::size_t capacity_;
    std::string buffer_;
};

// Keeps everything in memory; for tests and small results.
class StringOutput : public Output {
  public:
    std::string text;

  protected:
    void put(std::string_view bytes) override { text.append(bytes); }
};

}  // namespace qaw::render
