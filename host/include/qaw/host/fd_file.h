// A host file over a file descriptor. The module's reads and seeks go straight to the
// descriptor (read and lseek), so the host file's position is the descriptor's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "qaw/host/result.h"
#include "qaw/host_file.h"

namespace qaw::host {

class FdFile : public HostFileAdapter<FdFile> {
  public:
    // Reads through fd, which stays the caller's: it is not closed.
    explicit FdFile(int fd);
    // Opens path read-only; the file is closed with the object.
    static Result<std::unique_ptr<FdFile>> open(const std::filesystem::path &path);

    FdFile(const FdFile &) = delete;
    FdFile &operator=(const FdFile &) = delete;
    ~FdFile();

    int fd() const { return fd_; }

    // The host file's operations; status 0 is success, anything else failure.
    std::int32_t read(std::span<std::uint8_t> destination, std::uint32_t &delivered);
    std::int32_t seek(std::uint32_t offset);
    std::int32_t tell(std::uint32_t &position);

  private:
    FdFile(int fd, bool owned);

    int fd_;
    bool owned_;
};

}  // namespace qaw::host
