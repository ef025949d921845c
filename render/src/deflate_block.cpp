/*
 * Writes one part of a deflate stream as a block in the fixed code, a block in a code built for
 * that part, or its bytes stored. writeBlock() counts the symbols, builds the whole dynamic header
 * and compares the sizes of the three forms before it writes a bit. Sizes and output draw on the
 * same code lengths and extra-bit tables, so dataBits() and writeSymbols() have to change
 * together, as do the bits summed in dynamicHeader() and the header fields written in
 * writeBlock(). Everything goes through the caller's BitWriter, which may be partway through a
 * byte between blocks.
 */
#include "deflate_block.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <vector>

#include "huffman_code.h"

namespace qaw::render::deflate_detail {
namespace {

constexpr std::size_t kLiteralCodes = 286;  // 256 bytes, the end of block, 29 lengths
constexpr std::size_t kDistanceCodes = 30;
constexpr std::uint32_t kEndOfBlock = 256;
// A stored block gives its size in 16 bits.
constexpr std::size_t kStoredMax = 65535;

// The shortest length of each code; the extra bits that follow a code say how far above it the
// match is.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block's header gives the code lengths of its code lengths.
constexpr std::array<std::uint8_t, 19> kLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

// The code (index into the tables above) of a match length, 3 to 258.
unsigned lengthCode(unsigned length) {
    // From 11 on, each doubling of the range is split among four codes, picked by the two bits
    // below the top one. Length 20 gives v = 17 and bits = 4, so code 4 * 3 + 0 = 12, whose base
    // is 19; the two extra bits then hold 1.
    const unsigned v = length - 3;
    if (v < 8) return v;
    // The formula would give 27 for length 258, but deflate has a separate code for it that needs
    // no extra bits.
    if (v == 255) return 28;
    const unsigned bits = std::bit_width(v) - 1;  // 3 to 7
    return 4 * (bits - 1) + ((v >> (bits - 2)) & 3U);
}

// The code of a distance, 1 to 32768.
unsigned distanceCode(unsigned distance) {
    // Here each doubling is split between two codes, picked by the one bit below the top. Distance
    // 100 gives v = 99 and bits = 6, so code 12 + 1 = 13, whose base is 97; the five extra bits
    // then hold 3.
    const unsigned v = distance - 1;
    if (v < 4) return v;
    const unsigned bits = std::bit_width(v) - 1;  // 2 to 14
    return 2 * bits + ((v >> (bits - 1)) & 1U);
}

// Both vectors are indexed by symbol. In a code built from frequencies, a length of 0 marks a
// symbol left out of it.
struct Code {
    std::vector<std::uint8_t> lengths;
    std::vector<std::uint16_t> codes;
};

Code makeCode(std::vector<std::uint8_t> lengths) {
    // The codes are worked out before lengths is moved from.
    auto codes = canonicalCodes(lengths);
    return {std::move(lengths), std::move(codes)};
}

const Code &fixedLiterals() {
    static const Code code = [] {
        // Symbols 286 and 287 are never written, but the standard counts them in the fixed code,
        // and canonical codes depend on how many symbols have each length.
        std::vector<std::uint8_t> lengths(288, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        return makeCode(std::move(lengths));
    }();
    return code;
}

const Code &fixedDistances() {
    static const Code code = makeCode(std::vector<std::uint8_t>(30, 5));
    return code;
}

struct Frequencies {
    std::array<std::uint32_t, kLiteralCodes> literals{};
    std::array<std::uint32_t, kDistanceCodes> distances{};
};

Frequencies count(std::span<const Symbol> symbols) {
    Frequencies f;
    for (const Symbol &s : symbols) {
        if (s.distance == 0) {
            ++f.literals[s.literalOrLength];
        } else {
            // The length codes follow the end of block in the same alphabet, so length 3 is symbol
            // 257.
            ++f.literals[257 + lengthCode(s.literalOrLength)];
            ++f.distances[distanceCode(s.distance)];
        }
    }
    // Each block ends with one such symbol. Counting it also keeps the literal code from being
    // empty when there are no symbols.
    f.literals[kEndOfBlock] = 1;
    return f;
}

// The bits of the symbols in the given codes, extra bits included.
std::uint64_t dataBits(const Frequencies &f, const Code &literals, const Code &distances) {
    // Covers the end of block, through its count of 1, but not the block's three header bits or a
    // dynamic header, which writeBlock() adds.
    std::uint64_t bits = 0;
    for (std::size_t s = 0; s < kLiteralCodes; ++s) {
        const unsigned extra = s > 256 ? kLengthExtra[s - 257] : 0;
        bits += std::uint64_t{f.literals[s]} * (literals.lengths[s] + extra);
    }
    for (std::size_t s = 0; s < kDistanceCodes; ++s) {
        bits += std::uint64_t{f.distances[s]} * (distances.lengths[s] + kDistanceExtra[s]);
    }
    return bits;
}

// A block's own code: the code lengths of both codes, run-length coded in the symbols
// 0-15 (a length), 16 (the previous one 3-6 times), 17 (3-10 zeros) and 18 (11-138 zeros).
struct DynamicHeader {
    Code literals;
    Code distances;
    std::size_t literalCount = 257;
    std::size_t distanceCount = 1;
    std::vector<std::array<std::uint8_t, 2>> runs;  // symbol, repeat value
    Code lengthCode;
    std::size_t lengthCodeCount = 4;
    // The size of the header from the three counts to the last run, without the three bits that
    // open a block.
    std::uint64_t bits = 0;
};

DynamicHeader dynamicHeader(const Frequencies &f) {
    DynamicHeader h;
    // Deflate allows these codes at most 15 bits; the code of the code lengths below gets 7, the
    // most its 3-bit lengths can say.
    h.literals = makeCode(codeLengths(f.literals, 15));
    h.distances = makeCode(codeLengths(f.distances, 15));
    // Unused symbols at the end need no length in the header. At least 257 literal lengths and one
    // distance length must be given, which is where the trimming stops.
    h.literalCount = kLiteralCodes;
    while (h.literalCount > 257 && h.literals.lengths[h.literalCount - 1] == 0) --h.literalCount;
    h.distanceCount = kDistanceCodes;
    while (h.distanceCount > 1 && h.distances.lengths[h.distanceCount - 1] == 0) --h.distanceCount;

    // The two lists are coded as one, so a run may cross from the literal lengths into the
    // distance lengths, as deflate permits.
    std::vector<std::uint8_t> all(
        h.literals.lengths.begin(),
        h.literals.lengths.begin() + static_cast<std::ptrdiff_t>(h.literalCount));
    all.insert(all.end(), h.distances.lengths.begin(),
               h.distances.lengths.begin() + static_cast<std::ptrdiff_t>(h.distanceCount));
    for (std::size_t i = 0; i < all.size();) {
        const std::uint8_t length = all[i];
        std::size_t run = 1;
        while (i + run < all.size() && all[i + run] == length) ++run;
        // Moved on now, since run is counted down to 0 below.
        i += run;
        if (length == 0) {
            // For 140 zeros, one 18 with repeat value 127 covers 138, and the 2 left over, too few
            // for a 17, are written singly at the end of the pass.
            for (; run >= 11; run -= std::min<std::size_t>(run, 138)) {
                h.runs.push_back(
                    {18, static_cast<std::uint8_t>(std::min<std::size_t>(run, 138) - 11)});
            }
            if (run >= 3) {
                h.runs.push_back({17, static_cast<std::uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            // Symbol 16 repeats the length before it, so the first is written out. Nine 8s become
            // an 8, a 16 with repeat value 3 for six more, and two single 8s.
            h.runs.push_back({length, 0});
            --run;
            for (; run >= 3; run -= std::min<std::size_t>(run, 6)) {
                h.runs.push_back(
                    {16, static_cast<std::uint8_t>(std::min<std::size_t>(run, 6) - 3)});
            }
        }
        for (; run > 0; --run) h.runs.push_back({length, 0});
    }
    std::array<std::uint32_t, 19> runFrequencies{};
    for (const auto &r : h.runs) ++runFrequencies[r[0]];
    h.lengthCode = makeCode(codeLengths(runFrequencies, 7));
    h.lengthCodeCount = 19;
    // Lengths left out at the end, in the order of kLengthOrder, are read as 0. The count is sent
    // less 4, so it cannot go lower.
    while (h.lengthCodeCount > 4 &&
           h.lengthCode.lengths[kLengthOrder[h.lengthCodeCount - 1]] == 0) {
        --h.lengthCodeCount;
    }
    h.bits = 5 + 5 + 4 + 3 * std::uint64_t{h.lengthCodeCount};
    for (std::size_t s = 0; s < 19; ++s) {
        const unsigned extra = s == 16 ? 2 : s == 17 ? 3 : s == 18 ? 7 : 0;
        h.bits += std::uint64_t{runFrequencies[s]} * (h.lengthCode.lengths[s] + extra);
    }
    return h;
}

void putCoded(BitWriter &w, const Code &code, std::size_t symbol) {
    // The code is sent as it stands, lowest bit first, so codes must already hold the bit order
    // that deflate wants.
    w.put(code.codes[symbol], code.lengths[symbol]);
}

void writeSymbols(BitWriter &w, std::span<const Symbol> symbols, const Code &literals,
                  const Code &distances) {
    for (const Symbol &s : symbols) {
        if (s.distance == 0) {
            putCoded(w, literals, s.literalOrLength);
            continue;
        }
        const unsigned lc = lengthCode(s.literalOrLength);
        putCoded(w, literals, 257 + lc);
        // Extra bits follow their own code directly; with a count of 0, put() adds nothing.
        w.put(s.literalOrLength - kLengthBase[lc], kLengthExtra[lc]);
        const unsigned dc = distanceCode(s.distance);
        putCoded(w, distances, dc);
        w.put(s.distance - kDistanceBase[dc], kDistanceExtra[dc]);
    }
    putCoded(w, literals, kEndOfBlock);
}

void writeStored(BitWriter &w, std::string_view raw, bool last) {
    // Runs once even when raw is empty, so that an empty last part still writes a final block.
    do {
        const std::size_t size = std::min(raw.size(), kStoredMax);
        // When raw takes several blocks, only the one that uses it up may be marked final, as a
        // decoder stops there.
        const bool final = last && size == raw.size();
        w.put(final ? 1 : 0, 3);
        // Deflate puts the size on a byte boundary, and append() needs one too, since it goes
        // around the bits still waiting in the writer.
        w.alignToByte();
        w.put(static_cast<std::uint32_t>(size), 16);
        // The size again with its bits inverted, which a decoder checks: 5 is followed by FFFA.
        w.put(static_cast<std::uint32_t>(~size & 0xFFFFU), 16);
        w.append(raw.substr(0, size));
        raw.remove_prefix(size);
    } while (!raw.empty());
}

}  // namespace

void writeBlock(BitWriter &w, std::span<const Symbol> symbols, std::string_view raw, bool last) {
    const Frequencies f = count(symbols);
    const DynamicHeader h = dynamicHeader(f);
    const std::uint64_t dynamicBits = 3 + h.bits + dataBits(f, h.literals, h.distances);
    const std::uint64_t fixedBits = 3 + dataBits(f, fixedLiterals(), fixedDistances());
    // Rounds up, so 65536 bytes need two blocks, and counts one for an empty part, as
    // writeStored() does.
    const std::uint64_t chunks =
        std::max<std::uint64_t>(1, (raw.size() + kStoredMax - 1) / kStoredMax);
    const std::uint64_t storedBits =
        (8 - w.pendingBits()) % 8 + chunks * 40 + 8 * std::uint64_t{raw.size()};

    // Stored must be strictly smaller than both others to be chosen, and a tie between the two
    // codes goes to the fixed one.
    if (storedBits < fixedBits && storedBits < dynamicBits) {
        writeStored(w, raw, last);
    } else if (fixedBits <= dynamicBits) {
        // The lowest bit marks the final block and the two above it give the kind: 1 for the fixed
        // code, so 2 or 3, and 2 for a dynamic one, so 4 or 5.
        w.put(last ? 3 : 2, 3);
        writeSymbols(w, symbols, fixedLiterals(), fixedDistances());
    } else {
        w.put(last ? 5 : 4, 3);
        w.put(static_cast<std::uint32_t>(h.literalCount - 257), 5);
        w.put(static_cast<std::uint32_t>(h.distanceCount - 1), 5);
        w.put(static_cast<std::uint32_t>(h.lengthCodeCount - 4), 4);
        for (std::size_t i = 0; i < h.lengthCodeCount; ++i) {
            w.put(h.lengthCode.lengths[kLengthOrder[i]], 3);
        }
        for (const auto &[symbol, repeat] : h.runs) {
            putCoded(w, h.lengthCode, symbol);
            if (symbol >= 16) w.put(repeat, symbol == 16 ? 2 : symbol == 17 ? 3 : 7);
        }
        writeSymbols(w, symbols, h.literals, h.distances);
    }
}

}  // namespace qaw::render::deflate_detail
