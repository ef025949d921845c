// Where build() puts each part of a file of a given shape, and the random bytes it draws.
#pragma once

#include <qaw/writer/document.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qaw::writer::detail {

// splitmix64: small, and the same numbers on every platform and standard library, so that
// a seed names the same file everywhere.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // A number from 0 to bound - 1 (0 when bound is 0).
    std::uint64_t below(std::uint64_t bound) { return bound == 0 ? 0 : next() % bound; }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next() >> 56); }

  private:
    std::uint64_t state_;
};

struct Placement {
    std::size_t fileSize = 0;
    std::vector<std::size_t> textAt;  // absolute position of each record's text
    std::size_t layoutStart = 0;
    std::uint32_t layoutOffsetA = 0;
    std::uint32_t layoutOffsetB = 0;
};

// `lengths` holds each record's text length.
Placement place(const FileShape &shape, std::span<const std::size_t> lengths, Random &random);

// The layout at the shape's scale with the same columns, or the layout itself.
Layout rescaled(const Layout &layout, const FileShape &shape);

}  // namespace qaw::writer::detail
