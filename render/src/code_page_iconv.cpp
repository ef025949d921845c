// A code page's characters as iconv gives them.
#include <iconv.h>

#include <array>

#include "code_page_points.h"

namespace qaw::render {
namespace {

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

}  // namespace

PointsResult codePoints(const std::string &name) {
    // iconv takes an empty name for the locale's character set, which differs from machine
    // to machine: the same document would read differently on each.
    if (name.empty()) return std::string("the code page has an empty name");
    const Iconv handle(name);
    if (!handle.valid()) return "unknown code page '" + name + "'";
    CodePoints points;
    for (std::size_t byte = 0; byte < points.size(); ++byte) {
        points[byte] = handle.codePoint(static_cast<std::uint8_t>(byte));
    }
    // Documents hold a character in each byte. Every page of one byte a character gives the
    // printable ASCII bytes one each; an encoding in several bytes (UTF-16, UCS-4, UTF-7)
    // does not, and would turn a whole document into U+FFFD.
    for (std::size_t byte = 0x20; byte < 0x7F; ++byte) {
        if (!points[byte]) {
            return "'" + name + "' is not a code page of one byte a character";
        }
    }
    return points;
}

}  // namespace qaw::render
