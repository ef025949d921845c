/*
 * Turns code page bytes into UTF-8 by table lookup. Building a page settles everything per byte:
 * its code point, its finished UTF-8, whether it became U+FFFD, and whether the output equals the
 * input byte. Conversion then only copies, taking unchanged runs whole and the other bytes entry
 * by entry. Escaping yields a second page with rewritten entries, so the conversion loop is the
 * same for both.
 */
#include "qaw/render/code_page.h"

#include <algorithm>
#include <optional>

#include "code_page_points.h"
#include "qaw/screen_glyphs.h"

namespace qaw::render {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Returns how many bytes of out it filled. U+2022 takes the third branch and gives E2 80 A2. The
// caller must rule out surrogates and values past 0x10FFFF, as neither is checked here.
std::size_t encodeUtf8(char32_t c, std::span<char, 4> out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace

CodePageResult CodePage::named(std::string_view name) {
    PointsResult found = codePoints(std::string(name));
    if (!found) return found.error();
    CodePoints &points = *found;
    // Any name iconv gives the DOS page (CP437, 437, ...) gets the screen's glyphs too.
    if (const PointsResult dos = codePoints(std::string(kDefaultCodePage)); dos && points == *dos) {
        // Byte 0 keeps the point it was given, so if that is a control it still ends as U+FFFD.
        for (std::size_t byte = 1; byte < QAW_SCREEN_GLYPH_COUNT; ++byte)
            points[byte] = QAW_SCREEN_GLYPHS[byte];
        points[0x7F] = QAW_SCREEN_GLYPH_DELETE;
    }
    // The tag avoids the default constructor, which calls named() itself and would recurse.
    CodePage page{Unbuilt{}};
    page.name_ = name;
    for (std::size_t byte = 0; byte < page.table_.size(); ++byte) {
        char32_t c = points[byte].value_or(kReplacement);
        if (isControl(c) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        page.replaced_[byte] = c == kReplacement;
        Entry &entry = page.table_[byte];
        entry.size =
            static_cast<std::uint8_t>(encodeUtf8(c, std::span<char, 4>(entry.bytes.data(), 4)));
        // Equality alone is not enough: 0xE9 standing for U+00E9 must be written as C3 A9.
        page.same_[byte] = c < 0x80 && c == byte;
    }
    return page;
}

CodePage::CodePage() : CodePage(named(kDefaultCodePage).value()) {}

std::size_t CodePage::append(std::span<const std::uint8_t> bytes, std::string &out) const {
    std::size_t replaced = 0;
    const std::uint8_t *at = bytes.data();
    const std::uint8_t *const end = at + bytes.size();
    while (at != end) {
        const std::uint8_t *run = at;
        while (run != end && same_[*run]) ++run;
        out.append(reinterpret_cast<const char *>(at), static_cast<std::size_t>(run - at));
        if (run == end) break;
        const Entry &entry = table_[*run];
        out.append(entry.bytes.data(), entry.size);
        replaced += replaced_[*run] ? 1 : 0;
        at = run + 1;
    }
    return replaced;
}

CodePageResult CodePage::escaped(std::span<const Escape> escapes) const {
    CodePage page = *this;
    for (std::size_t byte = 0; byte < table_.size(); ++byte) {
        Entry &entry = page.table_[byte];
        for (const Escape &escape : escapes) {
            // Matches what a byte is written as, not the byte, so two bytes giving the same
            // character are both escaped.
            if (entry.size != 1 || entry.bytes[0] != escape.character) continue;
            if (escape.text.size() > entry.bytes.size()) {
                return "an escape's text is longer than " + std::to_string(kEscapeBytes) + " bytes";
            }
            std::copy(escape.text.begin(), escape.text.end(), entry.bytes.begin());
            entry.size = static_cast<std::uint8_t>(escape.text.size());
            // Without this, append() would copy the raw byte and skip the escape.
            page.same_[byte] = false;
            // The first matching escape wins, and its text is not escaped again.
            break;
        }
    }
    return page;
}

std::string CodePage::toUtf8(std::span<const std::uint8_t> bytes) const {
    std::string out;
    append(bytes, out);
    return out;
}

std::string CodePage::toUtf8(std::string_view bytes) const {
    return toUtf8(std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
}

}  // namespace qaw::render
