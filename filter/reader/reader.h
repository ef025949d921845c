// Internal operations of the document reader.
#pragma once

#include <cstdint>

#include "interface/proc_block.h"

namespace qaw {

// Makes record n current (clamped at 0): 0, or -1 when n lies beyond the end of the document.
std::int16_t gotoRecord(std::int16_t n, ProcBlock *proc);

// The window slot of record n, or -1 when n is not a usable record of the window: one of its
// entries, or the end sentinel right after them.
inline int windowSlot(const ProcBlock *proc, std::int16_t n) {
    const int offset = n - proc->cacheFirst;
    if (offset < 0 || offset >= kCacheSlots) return -1;
    if (offset < proc->cacheCount) return offset;
    if (offset == proc->cacheCount && n == recordCount16(proc)) return offset;
    return -1;
}

}  // namespace qaw
