/*
 * Counts SIGINT and SIGTERM in a handler, for the rest of the command to poll: the first asks it
 * to start nothing more, the second to abandon what is running.
 */
#include "interrupt.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <string_view>

namespace qaw::tool {
namespace {

std::atomic<int> gSignals{0};
std::atomic<int> gFirst{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

constexpr std::string_view kStopping =
    "\nqaw: stopping: the running conversions finish, no more start (interrupt again to "
    "abandon them)\n";
constexpr std::string_view kAbandoning = "\nqaw: abandoning the running conversions\n";

extern "C" void onInterrupt(int signal) {
    int expected = 0;
    // Succeeds only while gFirst is 0, so later signals do not change the exit status.
    gFirst.compare_exchange_strong(expected, signal);
    const int count = gSignals.fetch_add(1) + 1;
    // write() is one of the few calls a handler may make.
    const std::string_view message = count == 1 ? kStopping : kAbandoning;
    if (count <= 2) (void)!::write(STDERR_FILENO, message.data(), message.size());
}

}  // namespace

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A write beyond the file size limit then fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool stopRequested() {
    return gSignals.load(std::memory_order_relaxed) > 0;
}

bool abandonRequested() {
    return gSignals.load(std::memory_order_relaxed) > 1;
}

int interruptStatus() {
    const int first = gFirst.load();
    // The shell's convention: SIGINT (2) gives 130, SIGTERM (15) gives 143.
    return first == 0 ? 0 : 128 + first;
}

const char *interruptName() {
    switch (gFirst.load()) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "";
    }
}

}  // namespace qaw::tool
