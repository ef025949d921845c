// Standard error for a batch: failures named as they happen, and on a terminal a progress
// line kept at the bottom. Safe to use from every worker thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace qaw::tool {

// "qaw: SUBJECT: reason" on standard error.
void reportError(std::string_view subject, std::string_view reason);

class Console {
  public:
    // progress: draw a progress line (only ever asked for when stderr is a terminal).
    Console(std::size_t total, bool progress) : total_(total), progress_(progress) {}

    void failed(std::string_view input, std::string_view reason);
    void finished(std::string_view input);
    // Removes the progress line.
    void close();

  private:
    void clearLine();
    void drawLine(std::string_view input);

    std::mutex mutex_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool progress_;
    bool drawn_ = false;
};

}  // namespace qaw::tool
