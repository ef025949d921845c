// The text that follows a page break inside a paragraph goes on with the paragraph's lines,
// which start at its left indent: it has no first line of its own.
#pragma once

#include "qaw/host/paragraph.h"

namespace qaw::render {

inline host::ParagraphProperties afterBreak(host::ParagraphProperties format) {
    format.indents.first = format.indents.left;
    return format;
}

}  // namespace qaw::render
