// The sound image: the kept header bytes, an index of the kept entries, their texts end to
// end, and a layout area, laid out as a writer of sound documents lays them out.
#include <algorithm>

#include "plan.h"
#include "qaw/file_layout.h"

namespace qaw::salvage {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A plain page in raw values, for a file whose layout area is lost: 85 columns with margins
// of 10.
constexpr std::int16_t kPlainPageWidth = 850;
constexpr std::int16_t kPlainMargin = 100;
constexpr std::int16_t kPlainScale = 100;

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
    const std::size_t textsStart = QAW_INDEX_START + QAW_INDEX_ENTRY_SIZE * count;
    std::size_t textBytes = 0;
    for (const KeptRecord &record : plan.records) textBytes += record.length;
    const std::size_t layout = textsStart + textBytes;

    Bytes out(layout + QAW_LAYOUT_AREA_SIZE, 0);
    copy(bytes, 0, QAW_HEADER_SIZE, out, 0);
    put32(out, QAW_LAYOUT_OFFSET_A, static_cast<std::uint32_t>(textsStart));
    put32(out, QAW_LAYOUT_OFFSET_B, static_cast<std::uint32_t>(textBytes));

    std::size_t textAt = textsStart;
    for (std::size_t n = 0; n < count; ++n) {
        const KeptRecord &record = plan.records[n];
        const std::size_t entry = QAW_INDEX_START + QAW_INDEX_ENTRY_SIZE * n;
        copy(bytes, record.entryAt, QAW_INDEX_ENTRY_SIZE, out, entry);
        put16(out, entry + QAW_INDEX_ENTRY_TEXT_LENGTH, static_cast<std::uint16_t>(record.length));
        put32(out, entry + QAW_INDEX_ENTRY_TEXT_OFFSET,
              static_cast<std::uint32_t>(textAt - QAW_TEXT_BASE));
        copy(bytes, record.textAt, record.length, out, textAt);
        textAt += record.length;
    }

    if (plan.layoutAt) {
        copy(bytes, *plan.layoutAt, QAW_LAYOUT_AREA_SIZE, out, layout);
        // A space skip after a code at the very end of the texts stops at these bytes.
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(layout), QAW_LAYOUT_PAGE_WIDTH, 0);
    } else {
        put16(out, layout + QAW_LAYOUT_PAGE_WIDTH, kPlainPageWidth);
        put16(out, layout + QAW_LAYOUT_LEFT_MARGIN, kPlainMargin);
        put16(out, layout + QAW_LAYOUT_RIGHT_MARGIN, kPlainMargin);
        put16(out, layout + QAW_LAYOUT_SCALE, kPlainScale);
    }
    put16(out, layout + QAW_LAYOUT_START_RECORD, static_cast<std::uint16_t>(plan.startRecord));
    put32(out, layout + QAW_LAYOUT_RECORD_COUNT, static_cast<std::uint32_t>(count));
    return out;
}

}  // namespace

Result salvage(std::span<const std::uint8_t> bytes) {
    const Plan plan = planSalvage(bytes);
    if (plan.refusal) return *plan.refusal;
    return Salvaged{buildImage(bytes, plan), plan.report};
}

}  // namespace qaw::salvage
