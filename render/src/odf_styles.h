// The styles of the ODT, written as ODF's XML: an automatic style for each distinct
// paragraph format and attribute set, a named character style for each selector, and the
// page. They follow the paragraph model every output shares (paragraph_layout.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "qaw/host/paragraph.h"
#include "qaw/render/faces.h"

namespace qaw::render {

// Which selectors the text used: they get named styles, and their faces declarations.
using SelectorsUsed = std::array<bool, Faces::kSelectors>;

// numerator / denominator (above 0) with four decimals, rounded half away from zero, then
// unit: every length and ratio of the styles in one form, computed in integers so that
// every platform writes the same bytes.
void appendDecimal(std::int64_t numerator, std::int64_t denominator, std::string_view unit,
                   std::string &out);

// An automatic style of a paragraph format; breakBefore starts the paragraph on a new page.
void appendParagraphStyle(std::string_view name, const host::ParagraphProperties &format,
                          bool breakBefore, std::string &out);
// An automatic style of an attribute set, for a span inside the selector's span: it names
// no face, so the selector's style decides it.
void appendTextStyle(std::string_view name, const host::AttributeSet &on, std::string &out);

// The name of a selector's style ("Selector N" as the reader shows it).
std::string selectorStyleName(std::uint32_t selector);
// The declarations of the faces of the selectors used, each face once.
void appendFontFaces(const SelectorsUsed &used, const Faces &faces, std::string &out);
// styles.xml: the defaults, the selectors' named styles and the page.
std::string stylesStream(const SelectorsUsed &used, const Faces &faces);

}  // namespace qaw::render
