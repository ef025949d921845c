#include "qaw/render/output.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qaw::render {

FdOutput::FdOutput(int fd, std::size_t bufferSize) : fd_(fd), capacity_(bufferSize) {
    buffer_.reserve(capacity_);
}

void FdOutput::write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > capacity_) {
        flush();
        // A piece larger than the buffer goes straight through.
        if (bytes.size() >= capacity_) {
            writeAll(bytes);
            return;
        }
    }
    buffer_.append(bytes);
}

void FdOutput::flush() {
    if (buffer_.empty()) return;
    writeAll(buffer_);
    buffer_.clear();
}

void FdOutput::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw OutputError(std::generic_category().message(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace qaw::render
