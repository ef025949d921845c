#include "console.h"

#include <cstdio>
#include <string>

namespace qaw::tool {

void reportError(std::string_view subject, std::string_view reason) {
    std::string line = "qaw: ";
    line += subject;
    line += ": ";
    line += reason;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void Console::clearLine() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

void Console::drawLine(std::string_view input) {
    if (!progress_) return;
    std::string line = "\r\033[K[" + std::to_string(done_) + "/" + std::to_string(total_) + "] ";
    line += input;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void Console::failed(std::string_view input, std::string_view reason) {
    const std::lock_guard lock(mutex_);
    clearLine();
    reportError(input, reason);
    ++done_;
    drawLine(input);
}

void Console::finished(std::string_view input) {
    const std::lock_guard lock(mutex_);
    ++done_;
    drawLine(input);
}

void Console::close() {
    const std::lock_guard lock(mutex_);
    clearLine();
    std::fflush(stderr);
}

}  // namespace qaw::tool
