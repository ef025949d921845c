#pragma once

#include "platform/block_alloc.h"

namespace qaw::test {

struct AllocControl {
    int allocations = 0;  // calls of blockAlloc
    int live = 0;         // blocks not yet released
    bool failNext = false;
};

AllocControl &allocControl();

}  // namespace qaw::test
