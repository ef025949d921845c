/*
 * Gathers small pieces in a buffer and writes them to a file descriptor together, keeping a
 * write's error as the output's failure.
 */
#include "qaw/render/output.h"

#include <system_error>

#include "qaw/host/fd_io.h"

namespace qaw::render {

FdOutput::FdOutput(int fd, std::size_t bufferSize) : fd_(fd), capacity_(bufferSize) {
    buffer_.reserve(capacity_);
}

void FdOutput::put(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > capacity_) {
        // The held bytes go first, to keep the order. With a capacity of 10 and 8 held, 5 more are
        // buffered after this write.
        handOn();
        if (failure()) return;
        // A piece larger than the buffer goes straight through.
        if (bytes.size() >= capacity_) {
            writeAll(bytes);
            return;
        }
    }
    buffer_.append(bytes);
}

void FdOutput::handOn() {
    if (buffer_.empty()) return;
    writeAll(buffer_);
    buffer_.clear();
}

void FdOutput::writeAll(std::string_view bytes) {
    if (const int error = host::writeAll(fd_, bytes)) {
        fail(std::generic_category().message(error));
    }
}

}  // namespace qaw::render
