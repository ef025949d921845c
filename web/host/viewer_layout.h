// The page's width and margins in columns. The module's calls give indents from the margins
// but not the page itself, so the viewer reads them from the document's layout block.
#pragma once

#include <cstdint>
#include <span>

#include "reader/file_layout.h"

namespace qaw::web {

struct PageColumns {
    std::int32_t width = 85;  // the default page of the writer: 8.5 inches, margins of one
    std::int32_t left = 10;
    std::int32_t right = 10;
};

inline std::uint32_t littleEndian(std::span<const std::uint8_t> bytes, std::uint32_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::uint32_t>(i)];
    return value;
}

// Columns as the module reckons them; a layout that cannot be read, or that makes no page a
// screen could show, keeps the default.
inline PageColumns pageColumns(std::span<const std::uint8_t> bytes) {
    PageColumns page;
    const auto size = static_cast<std::uint64_t>(bytes.size());
    if (size < layout::kLayoutOffsetB + 4) return page;
    const std::uint32_t base = littleEndian(bytes, layout::kLayoutOffsetA, 4) +
                               littleEndian(bytes, layout::kLayoutOffsetB, 4);
    if (std::uint64_t{base} + layout::kScale + 2 > size) return page;
    const auto raw = [&](std::uint32_t at) {
        return static_cast<std::int16_t>(littleEndian(bytes, base + at, 2));
    };
    const std::int16_t scale = raw(layout::kScale);
    const std::int32_t width = layout::scaledColumns(raw(layout::kPageWidth), scale);
    const std::int32_t left = layout::scaledColumns(raw(layout::kLeftMargin), scale);
    const std::int32_t right = layout::scaledColumns(raw(layout::kRightMargin), scale);
    if (width < 10 || width > 250 || left < 0 || right < 0 || left + right >= width) return page;
    return PageColumns{width, left, right};
}

}  // namespace qaw::web
