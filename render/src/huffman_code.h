// Length-limited canonical prefix codes, as deflate's blocks describe them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qaw::render::deflate_detail {

// The code length of each symbol, none over maxBits, 0 for a symbol of frequency 0. At
// least two symbols get a code (the first unused ones when fewer occur), so every code is
// complete and any inflater accepts it. Ties go by symbol, so equal input gives equal codes.
std::vector<std::uint8_t> codeLengths(std::span<const std::uint32_t> frequencies, int maxBits);

// The canonical code of each length, bit-reversed for a writer that sends the low bit first.
std::vector<std::uint16_t> canonicalCodes(std::span<const std::uint8_t> lengths);

}  // namespace qaw::render::deflate_detail
