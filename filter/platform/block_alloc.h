// Zero-filled memory blocks that can be released from their handle alone: the stand-in for
// the platform's fixed global memory. The module allocates nothing else.
#pragma once

#include <cstddef>

namespace qaw {

using BlockHandle = void *;

// A zero-filled block of `size` bytes, or null when memory cannot be had. The handle of a
// block is its own address.
BlockHandle blockAlloc(std::size_t size);
void blockFree(BlockHandle handle);

}  // namespace qaw
