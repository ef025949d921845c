// The page's width and margins in columns. The module's calls give indents from the margins
// but not the page itself, so the viewer reads them from the document's layout block.
#pragma once

#include <cstdint>
#include <span>

#include "qaw/file_layout.h"

namespace qaw::web {

struct PageColumns {
    std::int32_t width = 85;  // the default page of the writer: 8.5 inches, margins of one
    std::int32_t left = 10;
    std::int32_t right = 10;
};

// Columns as the module reckons them; a layout that cannot be read, or that makes no page a
// screen could show, keeps the default.
inline PageColumns pageColumns(std::span<const std::uint8_t> bytes) {
    PageColumns page;
    const auto size = static_cast<std::uint64_t>(bytes.size());
    if (size < QAW_LAYOUT_OFFSET_B + 4) return page;
    const std::uint32_t base = qawLayoutStart(bytes.data());
    if (std::uint64_t{base} + QAW_LAYOUT_SCALE + 2 > size) return page;
    const auto raw = [&](std::uint32_t at) {
        return static_cast<std::int16_t>(qawRead16(bytes.data() + base + at));
    };
    const std::int16_t scale = raw(QAW_LAYOUT_SCALE);
    const std::int32_t width = qawScaledColumns(raw(QAW_LAYOUT_PAGE_WIDTH), scale);
    const std::int32_t left = qawScaledColumns(raw(QAW_LAYOUT_LEFT_MARGIN), scale);
    const std::int32_t right = qawScaledColumns(raw(QAW_LAYOUT_RIGHT_MARGIN), scale);
    if (width < 10 || width > 250 || left < 0 || right < 0 || left + right >= width) return page;
    return PageColumns{width, left, right};
}

}  // namespace qaw::web
