#include "qaw/render/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace qaw::render {
namespace {

constexpr std::array<char, 3> kReplacement = {'\xEF', '\xBF', '\xBD'};  // U+FFFD

class Iconv {
  public:
    explicit Iconv(const std::string &from) : handle_(iconv_open("UTF-8", from.c_str())) {}
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    ~Iconv() {
        if (valid()) iconv_close(handle_);
    }
    // iconv_open reports failure as (iconv_t)-1.
    bool valid() const {
        return handle_ != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
    }
    iconv_t get() const { return handle_; }

  private:
    iconv_t handle_;
};

bool isControl(const char *utf8, std::size_t size) {
    if (size != 1) return false;
    const auto c = static_cast<unsigned char>(utf8[0]);
    return c < 0x20 || c == 0x7F;
}

}  // namespace

CodePage::CodePage(std::string_view name) : name_(name) {
    const Iconv handle(name_);
    if (!handle.valid()) throw CodePageError("unknown code page '" + name_ + "'");

    for (std::size_t byte = 0; byte < table_.size(); ++byte) {
        Entry &entry = table_[byte];
        char in = static_cast<char>(byte);
        char *inCursor = &in;
        std::size_t inLeft = 1;
        std::array<char, 8> out{};
        char *outCursor = out.data();
        std::size_t outLeft = out.size();
        iconv(handle.get(), nullptr, nullptr, nullptr, nullptr);  // a fresh shift state per byte
        const std::size_t converted = iconv(handle.get(), &inCursor, &inLeft, &outCursor, &outLeft);
        const std::size_t size = out.size() - outLeft;
        if (converted == static_cast<std::size_t>(-1) || inLeft != 0 || size == 0 ||
            size > entry.bytes.size() || isControl(out.data(), size)) {
            std::copy(kReplacement.begin(), kReplacement.end(), entry.bytes.begin());
            entry.size = kReplacement.size();
            continue;
        }
        std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size),
                  entry.bytes.begin());
        entry.size = static_cast<std::uint8_t>(size);
        same_[byte] = size == 1 && static_cast<unsigned char>(out[0]) == byte;
    }
}

void CodePage::append(std::span<const std::uint8_t> bytes, std::string &out) const {
    const std::uint8_t *at = bytes.data();
    const std::uint8_t *const end = at + bytes.size();
    while (at != end) {
        const std::uint8_t *run = at;
        while (run != end && same_[*run]) ++run;
        out.append(reinterpret_cast<const char *>(at), static_cast<std::size_t>(run - at));
        if (run == end) return;
        const Entry &entry = table_[*run];
        out.append(entry.bytes.data(), entry.size);
        at = run + 1;
    }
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
