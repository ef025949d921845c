/*
 * Copies text to the end of out, swapping markup characters for their escapes.
 */
#include "markup_escape.h"

#include <algorithm>

namespace qaw::render {

void appendEscaped(std::string_view text, std::string &out) {
    for (const char c : text) {
        const auto *escape =
            std::find_if(kMarkupEscapes.begin(), kMarkupEscapes.end(),
                         [c](const CodePage::Escape &e) { return e.character == c; });
        if (escape != kMarkupEscapes.end()) {
            out += escape->text;
        } else {
            // Bytes of multi-byte UTF-8 characters never match an ASCII escape.
            out += c;
        }
    }
}

}  // namespace qaw::render
