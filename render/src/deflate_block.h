// Deflate's blocks: the symbols of one part of the input written with the shortest of a
// code of their own, the fixed code, or the bytes stored.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qaw::render::deflate_detail {

// A literal byte (distance 0) or a match of length 3 to 258 at distance 1 to 32768.
struct Symbol {
    std::uint16_t literalOrLength;
    std::uint16_t distance;
};

// Bits into bytes, the first bit in the lowest place.
class BitWriter {
  public:
    explicit BitWriter(std::string &out) : out_(out) {}
    void put(std::uint32_t bits, unsigned count) {
        buffer_ |= std::uint64_t{bits} << used_;
        used_ += count;
        while (used_ >= 8) {
            out_.push_back(static_cast<char>(buffer_ & 0xFFU));
            buffer_ >>= 8;
            used_ -= 8;
        }
    }
    void alignToByte() {
        if (used_ != 0) put(0, 8 - used_);
    }
    // Whole bytes, once aligned.
    void append(std::string_view bytes) { out_ += bytes; }
    unsigned pendingBits() const { return used_; }

  private:
    std::string &out_;
    std::uint64_t buffer_ = 0;
    unsigned used_ = 0;
};

// One or more blocks (stored ones hold at most 65535 bytes each) of the symbols, which
// stand for raw; last marks the final one.
void writeBlock(BitWriter &writer, std::span<const Symbol> symbols, std::string_view raw,
                bool last);

}  // namespace qaw::render::deflate_detail
