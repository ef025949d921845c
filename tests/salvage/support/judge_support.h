// Documents laid out as other writers might lay them, and the one verdict on bytes with the
// module's read behind it, as `qaw` gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qaw/salvage/verdict.h"

namespace qaw::salvage::test {

using Bytes = std::vector<std::uint8_t>;

// How another writer lays out a sound document.
struct Shape {
    enum class Layout : std::uint8_t { AfterTexts, BeforeTexts, BetweenWindows };
    Layout layout = Layout::AfterTexts;
    std::size_t slack = 0;        // bytes before every window's first text and after the last
    bool randomSlack = true;      // slack of random bytes, else zeros
    bool foreignBytes = false;    // random bytes in every field readers discard
    std::uint16_t countHigh = 0;  // high bits of the record-count field, which readers ignore
    std::uint32_t seed = 1;
};

// The sound document `sound` (as the writer builds it) laid out again in shape.
Bytes reshape(const Bytes &sound, const Shape &shape);

struct Judged {
    Verdict verdict;
    std::optional<std::string> text;  // the module's text; nullopt when it refuses or fails
};

// The module's read of bytes through a host file that records coverage, converted to text,
// and the verdict on it.
Judged judgeRead(const Bytes &bytes);

}  // namespace qaw::salvage::test
