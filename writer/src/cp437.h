// Unicode to IBM code page 437, the documents' code page.
#pragma once

#include <cstdint>
#include <optional>

namespace qaw::writer::detail {

// The byte for a code point, if the code page has one. Printable ASCII maps to itself, the
// glyphs the screen showed for the low bytes (☺ ... ¶ § ... ▼, and ⌂) to 0x01..0x1F and
// 0x7F. Control characters have no byte here, and neither does U+00A0, whose byte (0xFF) is
// the text language's escape.
std::optional<std::uint8_t> toCp437(char32_t codePoint);

}  // namespace qaw::writer::detail
