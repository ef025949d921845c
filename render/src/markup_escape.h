// The escapes of markup characters in text, shared by the HTML and the ODF writers: the
// document's text gets them from the code page in the same pass that converts it, other
// text (a title) from appendEscaped.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "qaw/render/code_page.h"

namespace qaw::render {

// Enough for text between tags in HTML and XML alike; no attribute value the writers make
// holds any of these or a quote.
inline constexpr std::array<CodePage::Escape, 3> kMarkupEscapes = {{
    {'&', "&amp;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
}};
// Short enough for every code page's escaped(), which the writers need not check.
static_assert(std::all_of(kMarkupEscapes.begin(), kMarkupEscapes.end(),
                          [](const CodePage::Escape &e) {
                              return e.text.size() <= CodePage::kEscapeBytes;
                          }));

// Appends text (UTF-8 already) with its markup characters escaped.
void appendEscaped(std::string_view text, std::string &out);

}  // namespace qaw::render
