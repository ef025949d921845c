/*
 * Wraps calloc and free, so blocks start zeroed and freeing null does nothing.
 */
#include "platform/block_alloc.h"

#include <cstdlib>

namespace qaw {

BlockHandle blockAlloc(std::size_t size) {
    return std::calloc(1, size);
}

void blockFree(BlockHandle handle) {
    std::free(handle);
}

}  // namespace qaw
