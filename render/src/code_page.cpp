#include "qaw/render/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <optional>

#include "qaw/screen_glyphs.h"

namespace qaw::render {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

class Iconv {
  public:
    explicit Iconv(const std::string &from) : handle_(iconv_open("UTF-32LE", from.c_str())) {}
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    ~Iconv() {
        if (valid()) iconv_close(handle_);
    }
    // iconv_open reports failure as (iconv_t)-1.
    bool valid() const {
        return handle_ != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
    }

    // The one code point iconv gives for byte, if it gives exactly one.
    std::optional<char32_t> codePoint(std::uint8_t byte) const {
        char in = static_cast<char>(byte);
        char *inCursor = &in;
        std::size_t inLeft = 1;
        std::array<unsigned char, 8> out{};
        auto *outCursor = reinterpret_cast<char *>(out.data());
        std::size_t outLeft = out.size();
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state per byte
        const std::size_t converted = iconv(handle_, &inCursor, &inLeft, &outCursor, &outLeft);
        // A page that composes letters with the accents after them (CP1258, TCVN) holds a
        // letter back until the next byte: flush it.
        const std::size_t flushed = iconv(handle_, nullptr, nullptr, &outCursor, &outLeft);
        if (converted == static_cast<std::size_t>(-1) || flushed == static_cast<std::size_t>(-1) ||
            inLeft != 0 || out.size() - outLeft != 4) {
            return std::nullopt;
        }
        return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                                     (static_cast<std::uint32_t>(out[3]) << 24));
    }

  private:
    iconv_t handle_;
};

using CodePoints = std::array<std::optional<char32_t>, 256>;

CodePoints codePoints(const std::string &name) {
    // iconv takes an empty name for the locale's character set, which differs from machine
    // to machine: the same document would read differently on each.
    if (name.empty()) throw CodePageError("the code page has an empty name");
    const Iconv handle(name);
    if (!handle.valid()) throw CodePageError("unknown code page '" + name + "'");
    CodePoints points;
    for (std::size_t byte = 0; byte < points.size(); ++byte) {
        points[byte] = handle.codePoint(static_cast<std::uint8_t>(byte));
    }
    // Documents hold a character in each byte. Every page of one byte a character gives the
    // printable ASCII bytes one each; an encoding in several bytes (UTF-16, UCS-4, UTF-7)
    // does not, and would turn a whole document into U+FFFD.
    for (std::size_t byte = 0x20; byte < 0x7F; ++byte) {
        if (!points[byte]) {
            throw CodePageError("'" + name + "' is not a code page of one byte a character");
        }
    }
    return points;
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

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

CodePage::CodePage(std::string_view name) : name_(name) {
    CodePoints points = codePoints(name_);
    // Any name iconv gives the DOS page (CP437, 437, ...) gets the screen's glyphs too.
    if (points == codePoints(std::string(kDefaultCodePage))) {
        for (std::size_t byte = 1; byte < QAW_SCREEN_GLYPH_COUNT; ++byte)
            points[byte] = QAW_SCREEN_GLYPHS[byte];
        points[0x7F] = QAW_SCREEN_GLYPH_DELETE;
    }
    for (std::size_t byte = 0; byte < table_.size(); ++byte) {
        char32_t c = points[byte].value_or(kReplacement);
        if (isControl(c) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        replaced_[byte] = c == kReplacement;
        Entry &entry = table_[byte];
        entry.size =
            static_cast<std::uint8_t>(encodeUtf8(c, std::span<char, 4>(entry.bytes.data(), 4)));
        same_[byte] = c < 0x80 && c == byte;
    }
}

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

CodePage CodePage::escaped(std::span<const Escape> escapes) const {
    CodePage page = *this;
    for (std::size_t byte = 0; byte < table_.size(); ++byte) {
        Entry &entry = page.table_[byte];
        for (const Escape &escape : escapes) {
            if (entry.size != 1 || entry.bytes[0] != escape.character) continue;
            if (escape.text.size() > entry.bytes.size()) {
                throw CodePageError("an escape's text is longer than seven bytes");
            }
            std::copy(escape.text.begin(), escape.text.end(), entry.bytes.begin());
            entry.size = static_cast<std::uint8_t>(escape.text.size());
            page.same_[byte] = false;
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
