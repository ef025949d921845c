/*
 * Finds the code page 437 byte for a Unicode code point by trying printable ASCII, then the screen
 * glyphs of the low bytes, then a table of the high half. The table is built through iconv on the
 * first call and kept for later ones. When iconv cannot open the conversion the table stays all
 * zero, and no code point gets a byte from it.
 */
#include "cp437.h"

#include <iconv.h>

#include <array>

#include "qaw/screen_glyphs.h"

namespace qaw::writer::detail {

namespace {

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
        // Resets the conversion state, so a byte that failed leaves nothing behind for the next.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        if (iconv(handle, &inCursor, &inLeft, &outCursor, &outLeft) ==
                static_cast<std::size_t>(-1) ||
            out.size() - outLeft != 4) {
            continue;
        }
        // The bytes arrive lowest first: 0x82 gives E9 00 00 00, which is U+00E9.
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
    if (codePoint == QAW_SCREEN_GLYPH_DELETE) return std::uint8_t{0x7F};
    for (std::size_t i = 1; i < QAW_SCREEN_GLYPH_COUNT; ++i) {
        if (QAW_SCREEN_GLYPHS[i] == codePoint) return static_cast<std::uint8_t>(i);
    }
    // Entries left at 0 cannot match, because code point 0 has already returned above.
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] == codePoint) return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace qaw::writer::detail
