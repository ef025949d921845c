// A host file over bytes in memory: what both the module and its floor read through.
#pragma once

#include <cstdint>
#include <cstring>

#include "qaw/filter.h"

namespace qaw::bench {

// The callbacks get a HostFile pointer and cast it back to MemoryFile, so file must stay the first
// member.
struct MemoryFile {
    HostFile file;
    // Borrowed, not copied: the bytes must outlive this object.
    const std::uint8_t *data;
    std::uint32_t size;
    std::uint32_t position;

    MemoryFile(const std::uint8_t *bytes, std::size_t length)
        : file{nullptr, &read, nullptr, &seek, &tell},
          data(bytes),
          size(static_cast<std::uint32_t>(length)),
          position(0) {}

    static std::int32_t read(HostFile *f, void *d, std::uint32_t count, std::uint32_t *delivered) {
        auto *m = reinterpret_cast<MemoryFile *>(f);
        // A position at or past the end yields 0 instead of wrapping: size 100 and position 120
        // deliver nothing. The end of the data is thus a zero count with status 0, not an error.
        std::uint32_t n = m->position < m->size ? m->size - m->position : 0;
        if (n > count) n = count;
        std::memcpy(d, m->data + m->position, n);
        m->position += n;
        *delivered = n;
        return 0;
    }
    static std::int32_t seek(HostFile *f, std::uint32_t, std::uint32_t offset) {
        reinterpret_cast<MemoryFile *>(f)->position = offset;
        return 0;
    }
    static std::int32_t tell(HostFile *f, std::uint32_t *position) {
        *position = reinterpret_cast<MemoryFile *>(f)->position;
        return 0;
    }
};

}  // namespace qaw::bench
