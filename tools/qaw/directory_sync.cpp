/*
 * Lets concurrent workers share directory flushes by numbering the renames of each directory. A
 * caller takes the next number, then waits for a running flush or runs one itself until a finished
 * flush covers that number. gMutex guards the state and is released during the flush.
 */
#include "directory_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace qaw::tool {
namespace {

struct DirectoryState {
    std::uint64_t renames = 0;     // renames counted so far
    std::uint64_t synced = 0;      // renames made durable by a finished flush
    std::uint64_t failedUpTo = 0;  // renames a failed flush covered
    int failure = 0;
    bool flushing = false;
};

std::mutex gMutex;
std::condition_variable gFlushed;
std::unordered_map<std::string, DirectoryState> gDirectories;

int flush(const std::string &directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // Takes errno before close can overwrite it.
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

}  // namespace

int syncDirectoryAfterRename(const std::string &directory) {
    std::unique_lock lock(gMutex);
    // Stays valid while unlocked: a rehash does not move elements, and nothing erases them.
    DirectoryState &state = gDirectories[directory];
    const std::uint64_t mine = ++state.renames;  // the rename has returned
    for (;;) {
        if (state.synced >= mine) return 0;
        if (state.failedUpTo >= mine) return state.failure;
        if (!state.flushing) break;
        gFlushed.wait(lock);  // that flush may have begun before the rename
    }
    state.flushing = true;
    // Fixed before unlocking, as the flush may miss later renames. If 2 and 3 arrive while 1 is
    // flushed, the next flush covers both.
    const std::uint64_t covered = state.renames;
    lock.unlock();
    const int result = flush(directory);
    lock.lock();
    state.flushing = false;
    if (result == 0) {
        state.synced = std::max(state.synced, covered);
    } else {
        state.failedUpTo = std::max(state.failedUpTo, covered);
        state.failure = result;
    }
    // Waiters for different directories share gFlushed, so waking just one could pick the wrong
    // one.
    gFlushed.notify_all();
    return result;
}

}  // namespace qaw::tool
