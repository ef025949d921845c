#include "input/stream_block.h"

#include <limits>

#include "interface/proc_block.h"
#include "interface/routine_slots.h"

namespace qaw {

namespace {

// Reads past the end of data count down from here at most, so the count never wraps.
constexpr std::int16_t kUnreadFloor = std::numeric_limits<std::int16_t>::min() + 1;

}  // namespace

std::uint16_t refill(StreamBlock *stream) {
    stream->bufferBase += stream->filled;

    HostFile *file = stream->hostFile;
    // A failed tell reports no position, whatever it wrote: the seek is made.
    std::uint32_t position = ~stream->bufferBase;
    if (file->tell(file, &position) != 0 || position != stream->bufferBase) {
        file->seek(file, 0, stream->bufferBase);
    }

    if (file->read(file, stream->buffer, kBufferSize, &stream->filled) != 0) stream->filled = 0;
    // A host that claims more than it was asked for cannot have filled more than the buffer.
    if (stream->filled > kBufferSize) stream->filled = kBufferSize;

    if (stream->filled == 0) {
        if (stream->unread < kUnreadFloor) stream->unread = kUnreadFloor;
        return kEndOfData;
    }
    stream->cursor = stream->buffer + 1;
    stream->unread = static_cast<std::int16_t>(stream->filled - 1);
    return stream->buffer[0];
}

std::int16_t streamSeek(StreamBlock *stream, std::uint32_t offset, std::int16_t origin) {
    const std::uint32_t target = origin == kOriginCurrent ? streamTell(stream) + offset : offset;
    const std::uint32_t end = stream->bufferBase + stream->filled;
    if (stream->bufferBase <= target && target < end) {
        const std::uint32_t index = target - stream->bufferBase;
        stream->unread = static_cast<std::int16_t>(stream->filled - index);
        stream->cursor = stream->buffer + index;
        return 0;
    }
    stream->filled = 0;
    stream->unread = 0;
    stream->bufferBase = target;
    HostFile *file = stream->hostFile;
    return file->seek(file, 0, target) == 0 ? 0 : -1;
}

}  // namespace qaw

extern "C" {

QAW_API void VwLocalUp(HostFile *hostFile, StreamBlock **outStream, ProcBlock *proc) {
    if (proc != nullptr) qaw::resetRoutines(proc);
    if (outStream == nullptr) return;
    // A stream over no file could never be read: none is made.
    qaw::BlockHandle handle = hostFile != nullptr ? qaw::blockAlloc(sizeof(StreamBlock)) : nullptr;
    if (handle == nullptr) {
        *outStream = nullptr;
    } else {
        auto *stream = static_cast<StreamBlock *>(handle);
        stream->unread = 0;
        stream->filled = 0;
        stream->bufferBase = 0;
        stream->hostFile = hostFile;
        stream->allocHandle = handle;
        stream->inCall = 0;
        *outStream = stream;
    }
}

QAW_API HostFile *VwLocalDown(StreamBlock *stream, HostFile **outHostFile) {
    HostFile *hostFile = nullptr;
    // A stream a reading call is using stays: releasing it would pull it from under the call.
    if (stream != nullptr && stream->inCall == 0) {
        hostFile = stream->hostFile;
        qaw::blockFree(stream->allocHandle);
    }
    if (outHostFile != nullptr) *outHostFile = hostFile;
    return hostFile;
}

}  // extern "C"
