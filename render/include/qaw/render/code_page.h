// Conversion of the document's 8-bit code page to UTF-8: one table of 256 entries, built
// once with iconv, so converting a run of characters is a table lookup per byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qaw::render {

// The code page the documents are written in unless told otherwise (DOS).
inline constexpr std::string_view kDefaultCodePage = "IBM437";

class CodePageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Immutable once built: one table may serve any number of threads.
class CodePage {
  public:
    // Builds the table for an iconv code page name. Bytes the page leaves undefined, and
    // control codes (which never stand for text in a document), become U+FFFD. Throws
    // CodePageError when iconv does not know the name.
    explicit CodePage(std::string_view name = kDefaultCodePage);

    const std::string &name() const { return name_; }

    // Appends the UTF-8 of bytes to out.
    void append(std::span<const std::uint8_t> bytes, std::string &out) const;
    std::string toUtf8(std::span<const std::uint8_t> bytes) const;
    std::string toUtf8(std::string_view bytes) const;

  private:
    struct Entry {
        std::array<char, 4> bytes{};
        std::uint8_t size = 0;
    };
    std::string name_;
    std::array<Entry, 256> table_{};
    std::array<bool, 256> same_{};  // the byte is its own UTF-8: runs of them are copied whole
};

}  // namespace qaw::render
