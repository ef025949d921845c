#include "cp437.h"

#include <iconv.h>

#include <array>

namespace qaw::writer::detail {

namespace {

// What the screen showed for the bytes 0x01 to 0x1F (index 0 is unused) and for 0x7F. The
// converter has its own copy: the writer reads none of it, and the fidelity document's round
// trip holds the two to the same glyphs.
constexpr std::array<char32_t, 0x20> kLowGlyphs = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t kDeleteGlyph = 0x2302;

// What iconv says bytes 0x80..0xFF stand for; 0 where it gives no single code point.
std::array<char32_t, 128> highHalf() {
    std::array<char32_t, 128> table{};
    iconv_t handle = iconv_open("UTF-32LE", "IBM437");
    // iconv_open reports failure as (iconv_t)-1.
    if (handle == reinterpret_cast<iconv_t>(-1)) return table;  // NOLINT(performance-no-int-to-ptr)
    for (std::size_t i = 0; i < table.size(); ++i) {
        char in = static_cast<char>(0x80 + i);
        std::array<unsigned char, 8> out{};
        char *inCursor = &in;
        auto *outCursor = reinterpret_cast<char *>(out.data());
        std::size_t inLeft = 1;
        std::size_t outLeft = out.size();
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        if (iconv(handle, &inCursor, &inLeft, &outCursor, &outLeft) ==
                static_cast<std::size_t>(-1) ||
            out.size() - outLeft != 4) {
            continue;
        }
        table[i] = static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                                         (static_cast<std::uint32_t>(out[3]) << 24));
    }
    iconv_close(handle);
    return table;
}

}  // namespace

std::optional<std::uint8_t> toCp437(char32_t codePoint) {
    static const std::array<char32_t, 128> kHighHalf = highHalf();
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
    // Its byte, 0xFF, is the text language's escape.
    if (codePoint == 0x00A0 || codePoint == 0) return std::nullopt;
    if (codePoint == kDeleteGlyph) return std::uint8_t{0x7F};
    for (std::size_t i = 1; i < kLowGlyphs.size(); ++i) {
        if (kLowGlyphs[i] == codePoint) return static_cast<std::uint8_t>(i);
    }
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] == codePoint) return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace qaw::writer::detail
