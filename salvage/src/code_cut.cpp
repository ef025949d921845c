// Cutting a text where the data ends without splitting an escape code: a reader takes a
// code's bytes wherever they lie, so a code cut short would take bytes that are no text.
#include <algorithm>
#include <vector>

#include "plan.h"
#include "qaw/file_layout.h"

namespace qaw::salvage {
namespace {

// The text language's escape byte, and the codes that carry two parameter bytes.
constexpr std::uint8_t kEscape = 0xFF;
constexpr std::uint8_t kFirstCodeWithParameters = 0x20;
constexpr std::uint8_t kLastCodeWithParameters = 0x3F;

}  // namespace

std::size_t wholeCodesLength(std::span<const std::uint8_t> stream) {
    std::size_t i = 0;
    while (i < stream.size()) {
        if (stream[i] != kEscape) {
            ++i;
            continue;
        }
        if (i + 1 >= stream.size()) return i;
        const std::uint8_t code = stream[i + 1];
        const bool parameters = code >= kFirstCodeWithParameters && code <= kLastCodeWithParameters;
        const std::size_t size = parameters ? 4 : 2;
        if (stream.size() - i < size) return i;
        i += size;
    }
    return stream.size();
}

void cutIncompleteCode(std::span<const std::uint8_t> bytes, Plan &plan) {
    if (plan.records.empty()) return;
    // Codes run on from one text into the next, up to the window where a reader seeks
    // afresh: read the last window as one stream.
    const std::size_t first = (plan.records.size() - 1) / QAW_INDEX_WINDOW * QAW_INDEX_WINDOW;
    std::vector<std::uint8_t> stream;
    for (std::size_t n = first; n < plan.records.size(); ++n) {
        const KeptRecord &record = plan.records[n];
        const auto text = bytes.subspan(record.textAt, record.length);
        stream.insert(stream.end(), text.begin(), text.end());
    }
    std::size_t excess = stream.size() - wholeCodesLength(stream);
    for (std::size_t n = plan.records.size(); excess > 0 && n-- > first;) {
        KeptRecord &record = plan.records[n];
        const std::size_t taken = std::min(excess, record.length);
        if (taken == 0) continue;
        record.length -= taken;
        record.cut = true;
        excess -= taken;
    }
}

}  // namespace qaw::salvage
