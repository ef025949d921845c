// A document as the binding reads it: an open regular file, or bytes from Python kept in an
// anonymous file, so that every reading (the paragraphs, text(), a conversion, the verdict,
// salvage) has a descriptor of its own at position 0 and none moves another's position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qaw/host/fd_file.h"

namespace qaw::python {

// Why a document could not be read, or what it is not; the bindings raise it as the
// package's exception of that kind.
enum class Failure : std::uint8_t {
    NotADocument,  // not the format at all
    Damaged,       // begins as the format, but the module refuses it or a read fails
    Unreadable,    // not a readable regular file
};

struct DocumentError {
    Failure kind;
    std::string reason;
    std::string name;  // the file name, or "<bytes>"
};

// Owns a descriptor; closes it once.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd();
    int get() const { return fd_; }
    int release();

  private:
    int fd_ = -1;
};

class Source {
  public:
    // Opens path read-only; a FIFO, socket, device or folder is refused at once (never
    // opened in a way that blocks). Throws DocumentError (Unreadable).
    static std::shared_ptr<const Source> open(const std::string &path);
    // Keeps a copy of bytes; name is what messages call them.
    static std::shared_ptr<const Source> ofBytes(std::string_view bytes, std::string name);

    const std::string &name() const { return name_; }
    // Whether the document was opened by its name (else it came as bytes).
    bool isPath() const { return isPath_; }
    std::uint64_t size() const { return size_; }
    // The descriptor itself, for reads by position (pread) only.
    int fd() const { return fd_.get(); }
    // A host file over a descriptor of its own, at position 0.
    std::unique_ptr<host::FdFile> reopen() const;
    // The first count bytes (fewer when the file is shorter).
    std::vector<std::uint8_t> leading(std::size_t count) const;
    // The whole file. Throws DocumentError (Unreadable) when it cannot be read.
    std::vector<std::uint8_t> whole() const;

  private:
    Source(UniqueFd fd, std::string name, std::uint64_t size, bool isPath)
        : fd_(std::move(fd)), name_(std::move(name)), size_(size), isPath_(isPath) {}
    UniqueFd fd_;
    std::string name_;
    std::uint64_t size_;
    bool isPath_;
};

}  // namespace qaw::python
