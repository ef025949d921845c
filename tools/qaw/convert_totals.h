// What a qaw convert batch counts of its inputs, and the line that sums it up.
#pragma once

#include <cstddef>
#include <string>

#include "outcome.h"

namespace qaw::tool {

struct Totals {
    std::size_t converted = 0;
    std::size_t salvaged = 0;
    std::size_t failed = 0;
    std::size_t warned = 0;
    std::size_t skipped = 0;       // already converted (--resume)
    std::size_t notDocuments = 0;  // found under a directory and skipped

    // One input finished (an abandoned one is not counted).
    void count(const FileResult &result);
};

// "converted 3 of 5; 1 failed; ..." of total inputs.
std::string summaryOf(const Totals &totals, std::size_t total);

}  // namespace qaw::tool
