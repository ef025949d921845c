// Conversion of the document's 8-bit code page to UTF-8: one table of 256 entries, built
// once with iconv, so converting a run of characters is a table lookup per byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qaw/host/result.h"

namespace qaw::render {

// The code page the documents are written in unless told otherwise (DOS).
inline constexpr std::string_view kDefaultCodePage = "IBM437";

class CodePage;
// A code page, or why the name gives none: a code page concerns no file, so the error is the
// reason alone, for a person.
using CodePageResult = host::Result<CodePage, std::string>;

// Immutable once built: one table may serve any number of threads.
class CodePage {
  public:
    // The table for an iconv code page name. Under IBM437 (by any of iconv's names for it)
    // bytes 0x01 to 0x1F and 0x7F are the glyphs the screen showed for them (☺ ☻ ♥ ... ¶ §
    // ... ⌂). A byte that stands for no character becomes U+FFFD: 0x00, bytes the page leaves
    // undefined, and under other pages the bytes iconv maps to control codes (C0, DEL, C1),
    // which are no text and which XML cannot carry. Fails when the name is empty, unknown to
    // iconv, or not of a page of one byte a character.
    static CodePageResult named(std::string_view name);
    // The default page, which every build has (iconv's, or the table the build made).
    CodePage();

    const std::string &name() const { return name_; }

    // Appends the UTF-8 of bytes to out; returns how many of them became U+FFFD.
    std::size_t append(std::span<const std::uint8_t> bytes, std::string &out) const;
    std::string toUtf8(std::span<const std::uint8_t> bytes) const;
    std::string toUtf8(std::string_view bytes) const;
    static constexpr std::size_t kEscapeBytes = 7;
    // An ASCII character and the text (kEscapeBytes at most) written in its place.
    struct Escape {
        char character;
        std::string_view text;
    };
    // The same page writing each of the escapes' characters as its text, so that a markup
    // writer converts and escapes a run in one pass. Fails for a longer text.
    CodePageResult escaped(std::span<const Escape> escapes) const;

  private:
    struct Unbuilt {};
    explicit CodePage(Unbuilt /*unused*/) {}
    struct Entry {
        std::array<char, kEscapeBytes> bytes{};  // UTF-8, or an escape's text
        std::uint8_t size = 0;
    };
    std::string name_;
    std::array<Entry, 256> table_{};
    std::array<bool, 256> same_{};  // the byte is its own UTF-8: runs of them are copied whole
    std::array<bool, 256> replaced_{};
};

}  // namespace qaw::render
