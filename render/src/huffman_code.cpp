/*
 * Turns symbol frequencies into prefix codes in two steps. codeLengths builds a Huffman tree,
 * counts the leaves at each depth, forces those counts under the limit and only then hands lengths
 * back to symbols. canonicalCodes needs nothing but such lengths, since the order of symbols
 * settles the rest. Neither keeps state between calls.
 */
#include "huffman_code.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>

namespace qaw::render::deflate_detail {

std::vector<std::uint8_t> codeLengths(std::span<const std::uint32_t> frequencies, int maxBits) {
    const std::size_t count = frequencies.size();
    std::vector<std::uint8_t> lengths(count, 0);
    std::vector<std::uint32_t> weight(frequencies.begin(), frequencies.end());
    // Lends weight 1 to unused symbols from the lowest up until two are in use; frequencies 0, 0,
    // 7 become 1, 0, 7.
    for (std::size_t s = 0, used = static_cast<std::size_t>(std::count_if(
                                weight.begin(), weight.end(), [](auto w) { return w != 0; }));
         used < 2 && s < count; ++s) {
        if (weight[s] == 0) {
            weight[s] = 1;
            ++used;
        }
    }
    // The leaves by weight, then by symbol.
    std::vector<std::uint32_t> leaves;
    for (std::uint32_t s = 0; s < count; ++s) {
        if (weight[s] != 0) leaves.push_back(s);
    }
    std::sort(leaves.begin(), leaves.end(), [&](std::uint32_t a, std::uint32_t b) {
        return weight[a] != weight[b] ? weight[a] < weight[b] : a < b;
    });
    const std::size_t leafCount = leaves.size();
    if (leafCount == 0) return lengths;

    // Huffman's merging with two queues: the sorted leaves, and the inner nodes in the order
    // they are made, whose weights never decrease. Node k < leafCount is leaves[k].
    std::vector<std::uint64_t> nodeWeight(2 * leafCount - 1);
    std::vector<std::size_t> parent(2 * leafCount - 1, 0);
    for (std::size_t k = 0; k < leafCount; ++k) nodeWeight[k] = weight[leaves[k]];
    std::size_t nextLeaf = 0;
    std::size_t nextInner = leafCount;
    for (std::size_t made = leafCount; made < 2 * leafCount - 1; ++made) {
        std::array<std::size_t, 2> children{};
        for (std::size_t &child : children) {
            // nextInner == made means no inner node is waiting. On equal weights the leaf goes
            // first, which keeps the tree shallow.
            const bool takeLeaf =
                nextLeaf < leafCount &&
                (nextInner == made || nodeWeight[nextLeaf] <= nodeWeight[nextInner]);
            child = takeLeaf ? nextLeaf++ : nextInner++;
        }
        nodeWeight[made] = nodeWeight[children[0]] + nodeWeight[children[1]];
        parent[children[0]] = made;
        parent[children[1]] = made;
    }
    // Depths from the root down (parents come after their children).
    std::vector<int> depth(2 * leafCount - 1, 0);
    std::array<std::size_t, 64> perLength{};
    // A parent's index is above its children's, so counting down meets each parent's depth before
    // it is needed. The root, the last node, stays at 0.
    for (std::size_t k = 2 * leafCount - 1; k-- > 0;) {
        if (k != 2 * leafCount - 2) depth[k] = depth[parent[k]] + 1;
        if (k < leafCount) ++perLength[static_cast<std::size_t>(depth[k])];
    }
    // A lone leaf is itself the root at depth 0, yet still needs one bit.
    if (leafCount == 1) perLength[1] = 1;

    // Codes longer than the limit become codes of the limit; then codes move one level
    // deeper until the lengths again describe a complete code.
    const auto limit = static_cast<std::size_t>(maxBits);
    for (std::size_t len = limit + 1; len < perLength.size(); ++len) {
        perLength[limit] += perLength[len];
        perLength[len] = 0;
    }
    std::uint64_t kraft = 0;
    // Counts code space in units of the longest code, so a complete code sums to 1 << limit.
    for (std::size_t len = 1; len <= limit; ++len) kraft += perLength[len] << (limit - len);
    // Each round keeps the number of leaves and lowers the sum by one. With limit 3 and depths 1,
    // 2, 3, 4, 4, folding gives 1, 2, 3, 3, 3 and a sum of 9; one round makes it 1, 3, 3, 3, 3,
    // which is 8. The end is reachable only if leafCount is at most 1 << limit.
    while (kraft > (std::uint64_t{1} << limit)) {
        --perLength[limit];
        for (std::size_t len = limit - 1; len > 0; --len) {
            if (perLength[len] != 0) {
                --perLength[len];
                perLength[len + 1] += 2;
                break;
            }
        }
        --kraft;
    }
    // The shortest codes to the heaviest leaves.
    std::size_t k = leafCount;
    for (std::size_t len = 1; len <= limit; ++len) {
        for (std::size_t n = perLength[len]; n > 0; --n)
            lengths[leaves[--k]] = static_cast<std::uint8_t>(len);
    }
    return lengths;
}

std::vector<std::uint16_t> canonicalCodes(std::span<const std::uint8_t> lengths) {
    // Indexed by length, so no length may exceed 16.
    std::array<std::uint32_t, 17> perLength{};
    for (const std::uint8_t len : lengths) ++perLength[len];
    // Unused symbols take no code space; counted, they would shift the first codes.
    perLength[0] = 0;
    std::array<std::uint32_t, 17> next{};
    for (std::size_t len = 1; len < next.size(); ++len) {
        // Lengths 1, 3, 3, 3, 3 start length 1 at 0 and length 3 at binary 100.
        next[len] = (next[len - 1] + perLength[len - 1]) << 1;
    }
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const unsigned len = lengths[s];
        if (len == 0) continue;
        std::uint32_t code = next[len]++;
        std::uint32_t reversed = 0;
        // Binary 110 becomes 011.
        for (unsigned bit = 0; bit < len; ++bit, code >>= 1)
            reversed = (reversed << 1) | (code & 1U);
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
    return codes;
}

}  // namespace qaw::render::deflate_detail
