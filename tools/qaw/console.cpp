/*
 * Writes error lines and draws a progress line that a ticker thread refreshes. The workers'
 * counters are atomics read without a lock, while the mutex covers the drawing state and keeps
 * messages and redraws apart. A message clears the line, prints itself and draws the line again
 * below. Closing ends the ticker first and then removes the line.
 */
#include "console.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace qaw::tool {
namespace {

// Steps are of 1000, not 1024: 999 gives "999 B" and 4100000 gives "4.1 MB". Beyond the last unit
// the number just grows.
std::string bytesText(double bytes) {
    static constexpr const char *kUnits[] = {"B", "kB", "MB", "GB", "TB"};
    std::size_t unit = 0;
    while (bytes >= 1000 && unit + 1 < std::size(kUnits)) {
        bytes /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return text;
}

// Rounds before splitting, so 59.6 becomes "1:00" and not "0:60"; 3725 becomes "1:02:05".
std::string durationText(double seconds) {
    const long long whole = std::llround(seconds);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

void reportError(std::string_view subject, std::string_view reason) {
    std::string line = "qaw: ";
    line += subject;
    line += ": ";
    line += reason;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

Console::Console(const Progress &progress, bool draw,
                 std::function<std::string(std::size_t)> nameOf)
    : progress_(progress), nameOf_(std::move(nameOf)) {
    if (!draw) {
        closed_ = true;
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        drawLine();
    }
    ticker_ = std::jthread([this](const std::stop_token &stop) { tick(stop); });
}

Console::~Console() {
    close();
}

void Console::tick(const std::stop_token &stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        // The predicate never holds, so the wait ends after 250 ms or on a stop request. The mutex
        // is free meanwhile, which lets say() in.
        wake_.wait_for(lock, stop, std::chrono::milliseconds(250), [] { return false; });
        if (!stop.stop_requested() && !closed_) drawLine();
    }
}

void Console::clearLine() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

// "[12/300] 4.1 MB of 80.2 MB, 3.2 MB/s, 0:23 left; big.qaw 41%"
void Console::drawLine() {
    const std::size_t files = progress_.filesDone.load();
    const double bytes = static_cast<double>(progress_.bytesDone.load());
    const double total = static_cast<double>(progress_.bytesTotal);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string line = "\r\033[K[" + std::to_string(files) + "/" +
                       std::to_string(progress_.filesTotal) + "] " + bytesText(bytes) + " of " +
                       bytesText(total);
    // The guard avoids a division by zero and wild early estimates. With 4 MB of 10 MB read in 2
    // s, the rate is 2 MB/s and 3 s are left.
    if (seconds > 0.5 && bytes > 0) {
        const double rate = bytes / seconds;
        line += ", " + bytesText(rate) + "/s, " + durationText((total - bytes) / rate) + " left";
    }
    // The running file with the most left to read, when it is large enough to wait for.
    const Progress::Slot *largest = nullptr;
    std::uint64_t most = 0;
    for (std::size_t i = 0; i < progress_.slotCount; ++i) {
        const Progress::Slot &slot = progress_.slots[i];
        if (slot.job.load() == Progress::kIdle) continue;
        const std::uint64_t size = slot.size.load();
        // Clamped so that the unsigned subtraction below cannot wrap when a position passes the
        // recorded size.
        const std::uint64_t position = std::min(size, slot.position.load());
        // With >=, a file that is fully read (0 left) can still be chosen and shown as being
        // written.
        if (size - position >= most) {
            most = size - position;
            largest = &slot;
        }
    }
    static constexpr std::uint64_t kLargeFile = 1'000'000;
    if (largest != nullptr && (largest->size.load() >= kLargeFile || progress_.filesTotal == 1)) {
        // Read again, because the worker may have gone idle or moved on since the loop.
        const std::size_t job = largest->job.load();
        const std::uint64_t size = largest->size.load();
        if (job != Progress::kIdle && size > 0) {
            const std::uint64_t percent =
                std::min<std::uint64_t>(100, largest->position.load() * 100 / size);
            line += "; " + nameOf_(job) +
                    (percent < 100 ? " " + std::to_string(percent) + "%" : " read, writing");
        }
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void Console::say(std::string_view input, std::string_view message) {
    const std::lock_guard lock(mutex_);
    clearLine();
    reportError(input, message);
    if (!closed_) drawLine();
}

void Console::close() {
    // Joined before the mutex is taken: the ticker needs the mutex to leave its wait, so joining
    // while holding it would deadlock.
    if (ticker_.joinable()) {
        ticker_.request_stop();
        ticker_.join();
    }
    const std::lock_guard lock(mutex_);
    clearLine();
    closed_ = true;
    std::fflush(stderr);
}

}  // namespace qaw::tool
