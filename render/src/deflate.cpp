#include "deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "deflate_block.h"

namespace qaw::render {
namespace {

using deflate_detail::BitWriter;
using deflate_detail::Symbol;

constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
// Chains start from a table of up to 2^15 heads, no more than a short input has bytes.
constexpr unsigned kMaxHashBits = 15;
constexpr unsigned kMinHashBits = 9;
// The search's bounds, those of zlib's default level: at most this many earlier places
// are tried for each match, a quarter of them after a good match, none after a long one.
constexpr int kMaxChain = 128;
constexpr std::size_t kGoodLength = 8;
constexpr std::size_t kNiceLength = 128;
constexpr std::size_t kLazyLength = 16;
// A match of three that far back costs more than its three literals.
constexpr std::size_t kTooFar = 4096;
// Symbols in a block: each block gets the code of its own part of the document.
constexpr std::size_t kBlockSymbols = 16384;

struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
};

class Deflater {
  public:
    // A short input needs no more heads or links than it has bytes: the tables are made
    // for each stream, and most streams are short.
    explicit Deflater(std::string_view bytes)
        : bytes_(reinterpret_cast<const unsigned char *>(bytes.data())),
          size_(bytes.size()),
          hashBits_(std::clamp(static_cast<unsigned>(std::bit_width(bytes.size())), kMinHashBits,
                               kMaxHashBits)),
          head_(std::size_t{1} << hashBits_, 0),
          previous_(std::min(kWindow, bytes.size()), 0),
          writer_(out_) {
        symbols_.reserve(kBlockSymbols);
    }

    std::string run() {
        // Lazy matching: a match is taken only when the next byte does not begin a longer one.
        std::size_t pos = 0;
        Match held;
        bool holding = false;  // the byte before pos waits for the comparison
        while (pos < size_) {
            Match current;
            if (held.length < kLazyLength) current = longest(pos, held.length);
            insert(pos);
            if (held.length >= kMinMatch && current.length <= held.length) {
                emit(Symbol{static_cast<std::uint16_t>(held.length),
                            static_cast<std::uint16_t>(held.distance)},
                     held.length);
                const std::size_t end = pos - 1 + held.length;
                for (std::size_t p = pos + 1; p < end; ++p) insert(p);
                pos = end;
                held = {};
                holding = false;
            } else {
                if (holding) emit(Symbol{bytes_[pos - 1], 0}, 1);
                holding = true;
                held = current;
                ++pos;
            }
        }
        if (holding) emit(Symbol{bytes_[size_ - 1], 0}, 1);
        flush(true);
        writer_.alignToByte();
        return std::move(out_);
    }

  private:
    std::uint32_t hashAt(std::size_t pos) const {
        const std::uint32_t v = bytes_[pos] | (std::uint32_t{bytes_[pos + 1]} << 8) |
                                (std::uint32_t{bytes_[pos + 2]} << 16);
        return (v * 2654435761U) >> (32 - hashBits_);
    }

    // Places are kept plus one, so that 0 ends a chain, in 32 bits (half the cache lines);
    // past 4 GiB they wrap, which can only make a link useless: every match is checked
    // against the bytes themselves.
    void insert(std::size_t pos) {
        if (pos + kMinMatch > size_) return;
        const std::uint32_t hash = hashAt(pos);
        previous_[pos % kWindow] = head_[hash];
        head_[hash] = static_cast<std::uint32_t>(pos + 1);
    }

    // How many bytes from 1 on agree at there and here, up to maxLength.
    static std::size_t agreeing(const unsigned char *there, const unsigned char *here,
                                std::size_t maxLength) {
        std::size_t length = 1;
        if constexpr (std::endian::native == std::endian::little) {
            for (; length + 8 <= maxLength; length += 8) {
                std::uint64_t a = 0;
                std::uint64_t b = 0;
                std::memcpy(&a, there + length, 8);
                std::memcpy(&b, here + length, 8);
                if (a != b) return length + static_cast<std::size_t>(std::countr_zero(a ^ b)) / 8;
            }
        }
        while (length < maxLength && there[length] == here[length]) ++length;
        return length;
    }

    // The longest match at pos longer than `atLeast`, or none. pos itself is not yet in
    // the chains, so every link followed within the window is intact.
    Match longest(std::size_t pos, std::size_t atLeast) const {
        Match best;
        if (pos + kMinMatch > size_) return best;
        const std::size_t maxLength = std::min(kMaxMatch, size_ - pos);
        std::size_t bestLength = std::max(atLeast, kMinMatch - 1);
        if (bestLength >= maxLength) return best;
        const std::size_t enough = std::min(kNiceLength, maxLength);
        int chain = atLeast >= kGoodLength ? kMaxChain / 4 : kMaxChain;
        const unsigned char *here = bytes_ + pos;
        const auto mark = static_cast<std::uint32_t>(pos + 1);
        for (std::uint32_t link = head_[hashAt(pos)]; link != 0 && chain-- > 0;) {
            const std::uint32_t distance = mark - link;
            if (distance == 0 || distance > kWindow) break;
            const std::size_t candidate = pos - distance;
            const unsigned char *there = bytes_ + candidate;
            // The bytes that would make it longer than the best first: most candidates end there.
            if (there[bestLength] == here[bestLength] &&
                there[bestLength - 1] == here[bestLength - 1] && there[0] == here[0]) {
                const std::size_t length = agreeing(there, here, maxLength);
                if (length > bestLength) {
                    bestLength = length;
                    best = {length, distance};
                    if (length >= enough) break;
                }
            }
            link = previous_[candidate % kWindow];
        }
        if (best.length == kMinMatch && best.distance > kTooFar) best = {};
        return best;
    }

    void emit(Symbol symbol, std::size_t covered) {
        symbols_.push_back(symbol);
        emitted_ += covered;
        if (symbols_.size() == kBlockSymbols) flush(false);
    }

    void flush(bool last) {
        const std::string_view raw(reinterpret_cast<const char *>(bytes_) + blockStart_,
                                   emitted_ - blockStart_);
        deflate_detail::writeBlock(writer_, symbols_, raw, last);
        symbols_.clear();
        blockStart_ = emitted_;
    }

    const unsigned char *bytes_;
    std::size_t size_;
    unsigned hashBits_;
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> previous_;
    std::vector<Symbol> symbols_;
    std::size_t emitted_ = 0;
    std::size_t blockStart_ = 0;
    std::string out_;
    BitWriter writer_;
};

}  // namespace

std::string deflate(std::string_view bytes) {
    return Deflater(bytes).run();
}

}  // namespace qaw::render
