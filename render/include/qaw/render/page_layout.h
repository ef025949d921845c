// The page every back end lays a document out on, and the names the layout languages (CSS
// and the ODF's formatting attributes alike) give paragraph alignments.
#pragma once

#include <string_view>

#include "qaw/host/events.h"

namespace qaw::render {

// Letter paper. Left indents arrive as columns from the paper's edge, so the page adds no
// margin of its own there; right indents count back from the page's right margin.
struct PageLayout {
    double width = 8.5;  // inches, as every field
    double height = 11.0;
    double marginTop = 1.0;
    double marginRight = 1.0;
    double marginBottom = 1.0;
    double marginLeft = 0.0;
};
inline constexpr PageLayout kPage{};

constexpr std::string_view textAlignName(host::Alignment alignment) {
    switch (alignment) {
        case host::Alignment::Right:
            return "right";
        case host::Alignment::Center:
            return "center";
        case host::Alignment::Left:
            break;
    }
    return "left";
}

}  // namespace qaw::render
