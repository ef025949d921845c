// The document's font list, shared by every back end that names fonts: font n is
// kFonts[n - 1]. Each face comes with the generic family a reader falls back to when the
// face is missing, so that monospaced text stays monospaced.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qaw::render {

struct Font {
    std::string_view name;
    std::string_view alternate;  // a face of the same design under another name, or empty
    std::string_view generic;    // CSS generic family
};

inline constexpr std::array<Font, 8> kFonts = {{
    {"Courier New", "Courier", "monospace"},
    {"Times New Roman", "Times", "serif"},
    {"Arial", "Helvetica", "sans-serif"},
    {"Georgia", "", "serif"},
    {"Verdana", "", "sans-serif"},
    {"Garamond", "", "serif"},
    {"Trebuchet MS", "", "sans-serif"},
    {"Lucida Console", "", "monospace"},
}};
inline constexpr double kFontSizePoints = 12.0;

// Numbers outside 1 to 8 get font 1.
constexpr std::uint32_t fontIndex(std::uint32_t number) {
    return number < 1 || number > kFonts.size() ? 0 : number - 1;
}
constexpr std::string_view fontName(std::uint32_t number) {
    return kFonts[fontIndex(number)].name;
}

}  // namespace qaw::render
