// Where a back end's bytes go. Writers stream into an Output; the ones here buffer, so the
// memory a conversion needs does not grow with the document.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qaw::render {

// Thrown when the bytes cannot be written; the message names the reason.
class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Output {
  public:
    virtual ~Output() = default;
    virtual void write(std::string_view bytes) = 0;
    // Hands on everything buffered so far.
    virtual void flush() {}
};

// Writes to a file descriptor through a fixed buffer. The descriptor stays the caller's.
class FdOutput : public Output {
  public:
    explicit FdOutput(int fd, std::size_t bufferSize = std::size_t{64} * 1024);
    FdOutput(const FdOutput &) = delete;
    FdOutput &operator=(const FdOutput &) = delete;
    // Unflushed bytes are dropped: a caller that wants them calls flush(), which can fail.
    ~FdOutput() override = default;

    void write(std::string_view bytes) override;
    void flush() override;

  private:
    void writeAll(std::string_view bytes);

    int fd_;
    std::size_t capacity_;
    std::string buffer_;
};

// Keeps everything in memory; for tests and small results.
class StringOutput : public Output {
  public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

}  // namespace qaw::render
