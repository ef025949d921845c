// The block allocator of white-box tests: real zero-filled blocks, counted, and a failure on
// demand.
#include "test_alloc.h"

#include <cstdlib>

namespace qaw::test {

AllocControl &allocControl() {
    static AllocControl control;
    return control;
}

}  // namespace qaw::test

namespace qaw {

BlockHandle blockAlloc(std::size_t size) {
    test::AllocControl &c = test::allocControl();
    ++c.allocations;
    if (c.failNext) {
        c.failNext = false;
        return nullptr;
    }
    ++c.live;
    return std::calloc(1, size);
}

void blockFree(BlockHandle handle) {
    --test::allocControl().live;
    std::free(handle);
}

}  // namespace qaw
