// Standard error for a batch: failures and warnings named as they happen, and on a
// terminal a progress line kept at the bottom and redrawn a few times a second. Safe to
// use from every worker thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "progress.h"

namespace qaw::tool {

// "qaw: SUBJECT: reason" on standard error.
void reportError(std::string_view subject, std::string_view reason);

class Console {
  public:
    // With draw, a progress line is shown at once and kept up until close(); nameOf gives
    // the input of a job, for the one a line shows.
    Console(const Progress &progress, bool draw, std::function<std::string(std::size_t)> nameOf);
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;
    ~Console();

    // "qaw: INPUT: message", above the progress line.
    void say(std::string_view input, std::string_view message);
    // Removes the progress line; later messages go straight out.
    void close();

  private:
    void clearLine();
    void drawLine();
    void tick(const std::stop_token &stop);

    const Progress &progress_;
    std::function<std::string(std::size_t)> nameOf_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool drawn_ = false;
    bool closed_ = false;
    std::jthread ticker_;
};

}  // namespace qaw::tool
