// Buffered input over the host file: a 2048-byte buffer with inline byte operations. Only an
// exhausted buffer leads to a call (refill).
#pragma once

#include <cstdint>

#include "platform/block_alloc.h"
#include "qaw/filter.h"

namespace qaw {

constexpr std::uint32_t kBufferSize = 2048;
constexpr std::uint16_t kEndOfData = 0xFFFF;
constexpr std::int16_t kOriginStart = 0;
constexpr std::int16_t kOriginCurrent = 1;

}  // namespace qaw

struct StreamBlock {
    std::int16_t unread;       // bytes of buffer not yet consumed; negative when used up
    std::uint32_t filled;      // bytes of buffer holding data; the host's read writes it
    std::uint32_t bufferBase;  // file position of buffer[0]
    std::uint8_t buffer[qaw::kBufferSize];
    const std::uint8_t *cursor;  // next byte to hand out
    HostFile *hostFile;          // not owned
    qaw::BlockHandle allocHandle;
    std::uint8_t inCall;  // 1 while a reading entry point runs over the stream
};

namespace qaw {

std::uint16_t refill(StreamBlock *stream);
std::int16_t streamSeek(StreamBlock *stream, std::uint32_t offset, std::int16_t origin);

inline std::uint32_t streamTell(const StreamBlock *stream) {
    return stream->bufferBase + stream->filled -
           static_cast<std::uint32_t>(static_cast<std::int32_t>(stream->unread));
}

inline std::uint16_t readByte(StreamBlock *stream) {
    if (--stream->unread < 0) return refill(stream);
    return *stream->cursor++;
}

inline void skipByte(StreamBlock *stream) {
    if (--stream->unread < 0) {
        refill(stream);
        return;
    }
    ++stream->cursor;
}

// Steps back over the byte just read. After a read at the end of data there is no byte in
// the buffer to step back to: only the count moves, so the next read asks the host again.
inline void ungetByte(StreamBlock *stream) {
    if (++stream->unread > 0) --stream->cursor;
}

}  // namespace qaw
