// A record's text: characters and the escape codes of the text language, built up in order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "qaw/filter.h"

namespace qaw::writer {

// The six character attributes, numbered as the host knows them.
using qaw::Attribute;

// The attribute's bit in a record's index flags.
std::uint8_t flagBit(Attribute attribute);
// The code that turns the attribute on; the off code is 0x10 higher.
std::uint8_t onCode(Attribute attribute);

// Each call appends its bytes and returns *this, so texts read as one chain:
//   text.chars("Total ").on(Attribute::Bold).chars("42").off(Attribute::Bold).paragraphEnd();
// Calls that would write something the language cannot say throw std::invalid_argument and
// leave the text unchanged.
class Text {
  public:
    static constexpr std::uint8_t kEscape = 0xFF;

    // Characters as they stand, one byte each, in the document's code page. The escape byte
    // cannot be a character: a 0xFF throws.
    Text &chars(std::string_view bytes);

    Text &paragraphEnd();  // 0xFF 0x01
    Text &tab();           // 0xFF 0x04
    Text &pageBreak();     // 0xFF 0x40

    Text &on(Attribute attribute);   // 0xFF 0x80..0x86
    Text &off(Attribute attribute);  // 0xFF 0x90..0x96
    Text &font(int number);          // 1..8: 0xFF 0x88..0x8F
    Text &spacing(int step);         // 1..9: 0xFF 0x24 '1'..'9' 0
    Text &center();                  // 0xFF 0x41
    Text &alignRight();              // 0xFF 0x42

    // Left and first-line indent, in columns from the left margin: 0xFF 0x21 left first.
    Text &indent(std::uint8_t left, std::uint8_t first);
    // Columns taken off the right limit: 0xFF 0x22 right 0.
    Text &rightIndent(std::uint8_t right);

    // Any code, unchecked: 0xFF code, or 0xFF code p1 p2. For codes without a method, and
    // for the codes a reader must ignore.
    Text &code(std::uint8_t code);
    Text &code(std::uint8_t code, std::uint8_t p1, std::uint8_t p2);

    // Bytes exactly as given, escapes included: broken sequences, cut-off codes, 0xFF pairs.
    Text &raw(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t> &bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

    bool operator==(const Text &) const = default;

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qaw::writer
