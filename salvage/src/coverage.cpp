// What the host file delivered: ranges merged as reads come in sequence, sorted once asked.
#include <algorithm>

#include "qaw/salvage/verdict.h"

namespace qaw::salvage {

void Coverage::add(std::uint64_t offset, std::uint64_t count) {
    if (count == 0) return;
    const std::uint64_t to = offset + count;
    if (!ranges_.empty()) {
        Range &last = ranges_.back();
        if (offset <= last.to && to >= last.from) {
            if (offset < last.from) sorted_ = false;  // it may reach back over earlier ranges
            last.from = std::min(last.from, offset);
            last.to = std::max(last.to, to);
            return;
        }
        if (offset < last.from) sorted_ = false;
    }
    ranges_.push_back({offset, to});
}

void Coverage::normalize() const {
    if (sorted_) return;
    std::sort(ranges_.begin(), ranges_.end(),
              [](const Range &a, const Range &b) { return a.from < b.from; });
    std::vector<Range> merged;
    for (const Range &range : ranges_) {
        if (!merged.empty() && range.from <= merged.back().to) {
            merged.back().to = std::max(merged.back().to, range.to);
        } else {
            merged.push_back(range);
        }
    }
    ranges_ = std::move(merged);
    sorted_ = true;
}

std::optional<std::uint64_t> Coverage::firstGap(std::uint64_t from, std::uint64_t to) const {
    normalize();
    std::uint64_t at = from;
    // The ranges are disjoint and in order: the first that ends past `at` decides.
    auto range = std::upper_bound(ranges_.begin(), ranges_.end(), at,
                                  [](std::uint64_t value, const Range &r) { return value < r.to; });
    while (at < to) {
        if (range == ranges_.end() || range->from > at) return at;
        at = range->to;
        ++range;
    }
    return std::nullopt;
}

std::uint64_t Coverage::furthest() const {
    normalize();
    return ranges_.empty() ? 0 : ranges_.back().to;
}

}  // namespace qaw::salvage
