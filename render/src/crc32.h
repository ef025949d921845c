// CRC-32 as zip archives carry it (reflected, polynomial 0xEDB88320), a byte at a time
// through a table made at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qaw::render {

inline constexpr std::array<std::uint32_t, 256> kCrc32Table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// The CRC of crc's bytes followed by bytes; crc32(b, crc32(a)) == crc32(a + b).
constexpr std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0) {
    crc = ~crc;
    for (const char ch : bytes) {
        crc = kCrc32Table[(crc ^ static_cast<unsigned char>(ch)) & 0xFFU] ^ (crc >> 8);
    }
    return ~crc;
}

static_assert(crc32("123456789") == 0xCBF43926U);

}  // namespace qaw::render
