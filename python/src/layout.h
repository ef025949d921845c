// The page layout and the index facts a document's layout area holds, read by the shared
// table of the file layout.
#pragma once

#include <cstdint>
#include <optional>

#include "source.h"

namespace qaw::python {

struct Layout {
    std::int16_t rawPageWidth = 0;
    std::int16_t rawLeftMargin = 0;
    std::int16_t rawRightMargin = 0;
    std::int16_t scale = 0;  // thousandths
    // In columns, scaled as the module scales them.
    std::int16_t pageWidth = 0;
    std::int16_t leftMargin = 0;
    std::int16_t rightMargin = 0;
    std::int16_t startRecord = 0;
    std::uint32_t recordCount = 0;  // as stored; readers count its low 16 bits
};

// Nothing when the file is too short to hold its header and layout area.
std::optional<Layout> readLayout(const Source &source);

}  // namespace qaw::python
