#include "interrupt.h"

#include <atomic>
#include <csignal>

namespace qaw::tool {
namespace {

std::atomic<int> gSignals{0};
std::atomic<int> gFirst{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

extern "C" void onInterrupt(int signal) {
    int expected = 0;
    gFirst.compare_exchange_strong(expected, signal);
    gSignals.fetch_add(1);
}

}  // namespace

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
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
