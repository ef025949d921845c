// The placement of a file's parts for each shape, and the shapes of other programs.
#include "placement.h"

#include <qaw/writer/shape.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>

namespace qaw::writer {

namespace detail {

// The state only advances by a fixed odd step, wrapping at 64 bits; the shifts and multiplications
// scramble a copy that never feeds back. Each call uses up one number, so a draw added, dropped or
// moved changes what a seed gives from there on.
std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

namespace {

// Records move in groups of this many: place() shuffles whole windows and keeps the texts inside
// one in order, with no gap between them.
constexpr std::size_t kWindow = 50;

// What a reader makes of a raw value: the product in 32 bits, truncated toward zero, the
// low 16 bits kept.
std::int16_t columns(std::int16_t raw, std::int16_t scale) {
    // The product of two 16-bit values is at most 2^30, so it cannot overflow 32 bits.
    return static_cast<std::int16_t>(static_cast<std::int32_t>(raw) * scale / 1000);
}

// A raw value that gives `wanted` columns at `scale`, if one fits 16 bits.
std::optional<std::int16_t> rawFor(std::int16_t wanted, std::int16_t scale) {
    if (wanted == 0) return 0;
    if (scale == 0) return std::nullopt;
    // Rounds up because columns() truncates: 65 columns at scale 333 need 195.2, so 196, which
    // reads back as 65, while 195 would give 64.
    const std::int64_t magnitude =
        (std::abs(std::int64_t{wanted}) * 1000 + std::abs(std::int64_t{scale}) - 1) /
        std::abs(std::int64_t{scale});
    const std::int64_t raw = (wanted < 0) != (scale < 0) ? -magnitude : magnitude;
    if (raw < -32768 || raw > 32767) return std::nullopt;
    const auto candidate = static_cast<std::int16_t>(raw);
    // Beyond scale 1000 one raw step can skip columns: 1 column at scale 3000 gives raw 1, which
    // reads back as 3.
    if (columns(candidate, scale) != wanted) return std::nullopt;
    return candidate;
}

}  // namespace

Layout rescaled(const Layout &layout, const FileShape &shape) {
    if (!shape.scale) return layout;
    const std::int16_t scale = *shape.scale;
    const auto width = rawFor(columns(layout.pageWidth, layout.scale), scale);
    const auto left = rawFor(columns(layout.leftMargin, layout.scale), scale);
    const auto right = rawFor(columns(layout.rightMargin, layout.scale), scale);
    // All or nothing, since the three values share one scale.
    if (!width || !left || !right) return layout;
    return {*width, *left, *right, scale};
}

Placement place(const FileShape &shape, std::span<const std::size_t> lengths, Random &random) {
    const std::size_t count = lengths.size();
    // Rounds up: 120 records make 3 windows, the last holding 20, and no records make none.
    const std::size_t windows = (count + kWindow - 1) / kWindow;
    std::vector<std::size_t> order(windows);
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (shape.shuffleWindows) {
        for (std::size_t i = windows; i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
    }
    std::size_t layoutSlot = windows;  // the layout area goes before order[layoutSlot]
    if (shape.layoutPlace == LayoutPlace::BeforeTexts) layoutSlot = 0;
    // With 3 windows the slot is 1 or 2, so texts lie on both sides; with fewer than two it stays
    // at the end.
    if (shape.layoutPlace == LayoutPlace::BetweenTexts && windows >= 2) {
        layoutSlot = 1 + random.below(windows - 1);
    }

    Placement p;
    p.textAt.resize(count);
    const std::size_t indexEnd = file::kIndexStart + file::kEntrySize * count;
    std::size_t at = indexEnd;
    // Even with slack 0 this uses up a draw.
    auto gap = [&] { at += random.below(shape.slack + 1); };
    auto layoutArea = [&] {
        gap();
        p.layoutStart = at;
        at += file::kLayoutAreaSize;
    };
    for (std::size_t slot = 0; slot < windows; ++slot) {
        if (slot == layoutSlot) layoutArea();
        gap();
        const std::size_t first = order[slot] * kWindow;
        for (std::size_t n = first; n < std::min(first + kWindow, count); ++n) {
            p.textAt[n] = at;
            at += lengths[n];
        }
    }
    // The loop stops short of this slot, which is also the only one when there are no records, so
    // the area is placed exactly once.
    if (layoutSlot == windows) layoutArea();
    gap();
    p.fileSize = at;

    const auto start = static_cast<std::uint32_t>(p.layoutStart);
    p.layoutOffsetA = static_cast<std::uint32_t>(indexEnd);
    if (shape.splitOffsets) {
        switch (random.below(4)) {
            case 0:
                p.layoutOffsetA = static_cast<std::uint32_t>(random.next());
                break;
            case 1:
                p.layoutOffsetA = start;
                break;
            case 2:
                p.layoutOffsetA = 0;
                break;
            default:
                p.layoutOffsetA = static_cast<std::uint32_t>(random.below(start + 1ULL));
                break;
        }
    }
    // The offsets add up to the start modulo 2^32, even when A is larger: start 1000 and A 1500
    // give B 4294966796.
    p.layoutOffsetB = start - p.layoutOffsetA;
    return p;
}

}  // namespace detail

FileShape foreignShape(std::uint64_t seed) {
    // The XOR gives these draws a different stream from a Random made with the plain seed, which
    // the shape keeps.
    detail::Random random(seed ^ 0x5348415045ULL);
    FileShape shape;
    shape.seed = seed;
    shape.randomDiscarded = true;
    constexpr std::array places{LayoutPlace::AfterTexts, LayoutPlace::BeforeTexts,
                                LayoutPlace::BetweenTexts};
    shape.layoutPlace = places[random.below(places.size())];
    constexpr std::array<std::size_t, 5> slacks{0, 0, 7, 64, 600};
    shape.slack = slacks[random.below(slacks.size())];
    shape.shuffleWindows = random.below(2) == 1;
    if (random.below(2) == 1) shape.countHighBits = static_cast<std::uint16_t>(random.next());
    // Scale 1 fits only narrow pages; the document's scale stays where one does not fit.
    constexpr std::array<std::int16_t, 6> scales{1000, 100, 10, 333, -100, 1};
    // Of 8 equally likely results, 0 to 5 pick from the list, 6 draws a scale from 1 to 1000, and
    // 7 leaves it unset.
    const std::size_t scale = random.below(scales.size() + 2);
    if (scale < scales.size()) shape.scale = scales[scale];
    if (scale == scales.size()) shape.scale = static_cast<std::int16_t>(1 + random.below(1000));
    shape.splitOffsets = random.below(3) != 0;
    return shape;
}

}  // namespace qaw::writer
