// The sound image: the kept header bytes, an index of the kept entries, their texts end to
// end, and a layout area, laid out as a writer of sound documents lays them out.
#include <algorithm>

#include "file_layout.h"
#include "plan.h"

namespace qaw::salvage {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes &out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(Bytes &out, std::size_t at, std::uint32_t value) {
    put16(out, at, static_cast<std::uint16_t>(value));
    put16(out, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void copy(std::span<const std::uint8_t> from, std::size_t at, std::size_t size, Bytes &out,
          std::size_t to) {
    const auto part = from.subspan(at, size);
    std::copy(part.begin(), part.end(), out.begin() + static_cast<std::ptrdiff_t>(to));
}

Bytes buildImage(std::span<const std::uint8_t> bytes, const Plan &plan) {
    const std::size_t count = plan.records.size();
    const std::size_t textsStart = file::kIndexStart + file::kEntrySize * count;
    std::size_t textBytes = 0;
    for (const KeptRecord &record : plan.records) textBytes += record.length;
    const std::size_t layout = textsStart + textBytes;

    Bytes out(layout + file::kLayoutAreaSize, 0);
    copy(bytes, 0, file::kHeaderSize, out, 0);
    put32(out, file::kLayoutOffsetA, static_cast<std::uint32_t>(textsStart));
    put32(out, file::kLayoutOffsetB, static_cast<std::uint32_t>(textBytes));

    std::size_t textAt = textsStart;
    for (std::size_t n = 0; n < count; ++n) {
        const KeptRecord &record = plan.records[n];
        const std::size_t entry = file::kIndexStart + file::kEntrySize * n;
        copy(bytes, record.entryAt, file::kEntrySize, out, entry);
        put16(out, entry + file::kEntryTextLength, static_cast<std::uint16_t>(record.length));
        put32(out, entry + file::kEntryTextOffset,
              static_cast<std::uint32_t>(textAt - file::kTextBase));
        copy(bytes, record.textAt, record.length, out, textAt);
        textAt += record.length;
    }

    if (plan.layoutAt) {
        copy(bytes, *plan.layoutAt, file::kLayoutAreaSize, out, layout);
        // A space skip after a code at the very end of the texts stops at these bytes.
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(layout), file::kLayoutUnread, 0);
    } else {
        put16(out, layout + file::kPageWidth, file::kPlainPageWidth);
        put16(out, layout + file::kLeftMargin, file::kPlainMargin);
        put16(out, layout + file::kRightMargin, file::kPlainMargin);
        put16(out, layout + file::kScale, file::kPlainScale);
    }
    put16(out, layout + file::kStartRecord, static_cast<std::uint16_t>(plan.startRecord));
    put32(out, layout + file::kRecordCount, static_cast<std::uint32_t>(count));
    return out;
}

}  // namespace

Result salvage(std::span<const std::uint8_t> bytes) {
    const Plan plan = planSalvage(bytes);
    Result result;
    result.report = plan.report;
    if (plan.refusal != nullptr) {
        result.refusal = plan.refusal;
        return result;
    }
    result.image = buildImage(bytes, plan);
    return result;
}

}  // namespace qaw::salvage
