// How a file is laid out around the document it holds: the writer's own shape, or one that
// another program might have written. A reader reads the same text from every shape; only
// the bytes it discards or never reads, the order of the parts and the raw layout numbers
// differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qaw::writer {

// Where the 347-byte layout area goes.
enum class LayoutPlace : std::uint8_t {
    AfterTexts,    // after the last text (the writer's own place)
    BeforeTexts,   // right after the index, before the first text
    BetweenTexts,  // between the texts of two 50-record windows; after them when there is
                   // only one window
};

// The default is the writer's own shape: the header, the index, the texts in record order
// with nothing between them, the layout area last; offset A = the texts' start, B = their
// length; discarded bytes hold "TBWP\0" at offsets 0..4 and zeros elsewhere.
//
// A reader takes the texts of the records of one 50-record window as one stream, seeking
// only to the first text of a window (and to the start record's), so the texts of a window
// always lie together and in order. Everything else may vary:
struct FileShape {
    // Drives every random choice below: the same seed gives the same bytes.
    std::uint64_t seed = 0;
    // Random bytes in every byte the format discards or never reads: header bytes 0-1,
    // 4-26 and 35-37, the first two bytes of each index entry, flag bits 2 and 7, and the
    // layout area's bytes 0-3, 10-25, 28-338 and its unused word at 339.
    bool randomDiscarded = false;
    LayoutPlace layoutPlace = LayoutPlace::AfterTexts;
    // Up to this many bytes of slack (random bytes) at each place a reader never looks:
    // between the index and the first text, before each window's texts, around the layout
    // area and after the end of the file.
    std::size_t slack = 0;
    // The windows' texts in an order drawn from the seed instead of record order.
    bool shuffleWindows = false;
    // The record-count field's high 16 bits, which readers ignore.
    std::uint16_t countHighBits = 0;
    // The layout written at this scale instead of the document's, with raw values that give
    // the same columns (kept at the document's scale when none at this scale does).
    std::optional<std::int16_t> scale;
    // Layout offsets A and B split the layout area's position at a point drawn from the
    // seed (their 32-bit sum wraps), instead of A = the texts' start.
    bool splitOffsets = false;

    bool operator==(const FileShape &) const = default;
};

// A shape of another program, every choice drawn from the seed: random discarded bytes
// always, and a mix of layout places, slack, window orders, count bits, scales and splits.
FileShape foreignShape(std::uint64_t seed);

}  // namespace qaw::writer
