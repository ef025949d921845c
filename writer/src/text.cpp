/*
 * Builds a text as a run of bytes in which plain characters alternate freely with formatting
 * codes, each introduced by kEscape. The calls append to bytes_ in the order they are made and
 * return the same object, so they can be chained. Formatting calls go through the two code()
 * overloads, which write either two bytes or four. The attribute codes come from onCode(), while
 * flagBit() gives the same attributes as single bits for use outside this class.
 */
#include <qaw/writer/text.h>

#include <stdexcept>
#include <string>

namespace qaw::writer {

namespace {

constexpr std::uint8_t kParagraphEnd = 0x01;
constexpr std::uint8_t kTab = 0x04;
constexpr std::uint8_t kIndent = 0x21;
constexpr std::uint8_t kRightIndent = 0x22;
constexpr std::uint8_t kSpacing = 0x24;
constexpr std::uint8_t kPageBreak = 0x40;
constexpr std::uint8_t kCenter = 0x41;
constexpr std::uint8_t kRight = 0x42;
constexpr std::uint8_t kFirstFont = 0x88;
constexpr std::uint8_t kOffDelta = 0x10;

}  // namespace

// The bits match the on codes: bit n here belongs to code 0x80 + n in onCode(), so Underline is
// bit 5 and 0x85. Keep the two switches in step.
std::uint8_t flagBit(Attribute attribute) {
    switch (attribute) {
        case Attribute::Bold:
            return 0x01;
        case Attribute::Italic:
            return 0x02;
        case Attribute::Subscript:
            return 0x08;
        case Attribute::Superscript:
            return 0x10;
        case Attribute::Underline:
            return 0x20;
        case Attribute::Strike:
            return 0x40;
    }
    throw std::invalid_argument("not an attribute");
}

std::uint8_t onCode(Attribute attribute) {
    switch (attribute) {
        case Attribute::Bold:
            return 0x80;
        case Attribute::Italic:
            return 0x81;
        case Attribute::Subscript:
            return 0x83;
        case Attribute::Superscript:
            return 0x84;
        case Attribute::Underline:
            return 0x85;
        case Attribute::Strike:
            return 0x86;
    }
    throw std::invalid_argument("not an attribute");
}

Text &Text::chars(std::string_view bytes) {
    // Checked before anything is appended, so a throw leaves the text as it was.
    if (bytes.find(static_cast<char>(kEscape)) != std::string_view::npos) {
        throw std::invalid_argument("a text cannot hold the character 0xFF");
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Text &Text::paragraphEnd() {
    return code(kParagraphEnd);
}
Text &Text::tab() {
    return code(kTab);
}
Text &Text::pageBreak() {
    return code(kPageBreak);
}
Text &Text::on(Attribute attribute) {
    return code(onCode(attribute));
}

Text &Text::off(Attribute attribute) {
    // Bold goes from 0x80 to 0x90.
    return code(static_cast<std::uint8_t>(onCode(attribute) + kOffDelta));
}

Text &Text::font(int number) {
    // Fonts fill 0x88 to 0x8F, between the on and off codes; a font 9 would come out as 0x90,
    // which turns bold off.
    if (number < 1 || number > 8) {
        throw std::invalid_argument("font " + std::to_string(number) + " is not 1 to 8");
    }
    return code(static_cast<std::uint8_t>(kFirstFont + number - 1));
}

Text &Text::spacing(int step) {
    if (step < 1 || step > 9) {
        throw std::invalid_argument("spacing " + std::to_string(step) + " is not 1 to 9");
    }
    // The step is stored as an ASCII digit, so 3 becomes 0x33; the unused last byte is 0 to keep
    // the code at four bytes.
    return code(kSpacing, static_cast<std::uint8_t>('0' + step), 0);
}

Text &Text::center() {
    return code(kCenter);
}
Text &Text::alignRight() {
    return code(kRight);
}
Text &Text::indent(std::uint8_t left, std::uint8_t first) {
    return code(kIndent, left, first);
}
Text &Text::rightIndent(std::uint8_t right) {
    return code(kRightIndent, right, 0);
}

Text &Text::code(std::uint8_t code) {
    bytes_.push_back(kEscape);
    bytes_.push_back(code);
    return *this;
}

Text &Text::code(std::uint8_t code, std::uint8_t p1, std::uint8_t p2) {
    bytes_.insert(bytes_.end(), {kEscape, code, p1, p2});
    return *this;
}

// Unlike chars(), this lets kEscape through, so the caller decides whether the bytes form complete
// codes.
Text &Text::raw(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

}  // namespace qaw::writer
