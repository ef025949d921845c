// What of a damaged file can be trusted: the header, the layout area if it is there and
// plausible, and the index entries whose texts lie in the data.
#include <algorithm>
#include <map>

#include "plan.h"
#include "qaw/file_layout.h"
#include "structure.h"

namespace qaw::salvage {

std::uint16_t get16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return qawRead16(bytes.subspan(at, 2).data());
}

std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return qawRead32(bytes.subspan(at, 4).data());
}

std::size_t entryAt(std::size_t record) {
    return QAW_INDEX_START + QAW_INDEX_ENTRY_SIZE * record;
}

Entry entry(std::span<const std::uint8_t> bytes, std::size_t record) {
    const std::size_t at = entryAt(record);
    return {
        get16(bytes, at + QAW_INDEX_ENTRY_TEXT_LENGTH),
        static_cast<std::uint32_t>(get32(bytes, at + QAW_INDEX_ENTRY_TEXT_OFFSET) + QAW_TEXT_BASE)};
}

namespace {

// Whether the first `count` entries have their texts after the index they would end and
// inside the data, all but one in `tolerance`. A count too large takes texts for entries,
// whose "texts" then lie inside that index or nowhere in the file. A text past the end of
// the data that starts where the text before it in its window ends is no evidence against:
// a cut file whose layout area lies before the texts keeps its count but loses such texts,
// while entries made of text bytes seldom chain so.
bool indexBearsOut(std::span<const std::uint8_t> bytes, std::size_t count, std::size_t dataEnd,
                   std::size_t tolerance) {
    const std::size_t end = entryAt(count);
    std::size_t against = 0;
    std::optional<std::uint64_t> follows;  // where the text before ends, in this window
    for (std::size_t n = 0; n < count; ++n) {
        const Entry e = entry(bytes, n);
        if (n % QAW_INDEX_WINDOW == 0) follows.reset();
        const bool chained = follows && *follows == e.position && e.position >= end;
        if (e.length != 0 && !chained && (e.position < end || e.position >= dataEnd)) ++against;
        follows = std::uint64_t{e.position} + e.length;
    }
    return against * tolerance <= count;
}

// A count found in the index itself may have many texts past a cut; a stored count comes
// with a layout area, so with the end of the file, and few of its texts may be missing.
constexpr std::size_t kFoundCountTolerance = 2;
constexpr std::size_t kStoredCountTolerance = 8;

// The entries that lie whole in the first `end` bytes, before the texts. The texts lie end
// to end from where the index ends, so the first entry whose text is in the data tells where
// that is, if the index bears it out; otherwise the index ends where the earliest text that
// follows its own entry begins.
std::size_t indexEntries(std::span<const std::uint8_t> bytes, std::size_t end) {
    const std::size_t whole =
        std::min((end - QAW_INDEX_START) / QAW_INDEX_ENTRY_SIZE, std::size_t{QAW_MAX_RECORDS});
    std::size_t textsBefore = 0;
    for (std::size_t n = 0; n < whole && n < QAW_INDEX_WINDOW; ++n) {
        const Entry e = entry(bytes, n);
        if (e.position < end && e.position >= entryAt(n + 1) + textsBefore) {
            const std::size_t indexEnd = e.position - textsBefore;
            const std::size_t count =
                std::min(whole, (indexEnd - QAW_INDEX_START) / QAW_INDEX_ENTRY_SIZE);
            if (indexBearsOut(bytes, count, end, kFoundCountTolerance)) return count;
            break;
        }
        textsBefore += e.length;
    }
    std::size_t bound = end;
    std::size_t n = 0;
    while (n < QAW_MAX_RECORDS && entryAt(n + 1) <= bound) {
        const Entry e = entry(bytes, n);
        if (e.position >= entryAt(n + 1) && e.position < bound) bound = e.position;
        ++n;
    }
    return n;
}

std::optional<std::size_t> layoutArea(std::span<const std::uint8_t> bytes) {
    const std::uint32_t at = get32(bytes, QAW_LAYOUT_OFFSET_A) + get32(bytes, QAW_LAYOUT_OFFSET_B);
    if (at < QAW_HEADER_SIZE || std::size_t{at} + QAW_LAYOUT_AREA_SIZE > bytes.size()) {
        return std::nullopt;
    }
    return at;
}

std::int16_t scaled(std::span<const std::uint8_t> bytes, std::size_t at, std::int16_t scale) {
    const auto raw = static_cast<std::int16_t>(get16(bytes, at));
    return static_cast<std::int16_t>(static_cast<std::int32_t>(raw) * scale / 1000);
}

// A page with room between its margins. Zeros or noise in place of a layout area seldom
// give one.
bool plausiblePage(std::span<const std::uint8_t> bytes, std::size_t layout) {
    const auto scale = static_cast<std::int16_t>(get16(bytes, layout + QAW_LAYOUT_SCALE));
    const int width = scaled(bytes, layout + QAW_LAYOUT_PAGE_WIDTH, scale);
    const int left = scaled(bytes, layout + QAW_LAYOUT_LEFT_MARGIN, scale);
    const int right = scaled(bytes, layout + QAW_LAYOUT_RIGHT_MARGIN, scale);
    return width > 0 && left >= 0 && right >= 0 && left + right < width;
}

// A stored record count the index bears out: not negative, its entries inside the file and
// before the layout area.
bool countFits(std::span<const std::uint8_t> bytes, std::size_t layout) {
    const auto count = static_cast<std::int16_t>(get32(bytes, layout + QAW_LAYOUT_RECORD_COUNT));
    if (count < 0) return false;
    const std::size_t end = entryAt(static_cast<std::size_t>(count));
    return end <= layout && end <= bytes.size() &&
           indexBearsOut(bytes, static_cast<std::size_t>(count), bytes.size(),
                         kStoredCountTolerance);
}

// Texts are taken where a reader finds them: at a window's first record, where its entry
// says; further on, right after the text before, whatever the entry says (a reader reads on
// without looking). The entries are first mended from one another, so that one wrong length
// or offset in a window does not shift every text after it.
void keepRecords(std::span<const std::uint8_t> bytes, std::size_t known, std::size_t start,
                 Plan &plan) {
    Report &report = plan.report;
    const std::size_t indexEnd = entryAt(known);
    std::size_t keptBeforeStart = 0;
    std::optional<std::size_t> follow;  // where reading on would find the next text
    // The kept texts, start to end. The windows' texts may lie in any order in the file.
    std::map<std::size_t, std::size_t> kept;
    const std::vector<Entry> entries =
        mendedEntries(bytes, known, plan.dataEnd, report.recordsMended);
    auto overlapsKept = [&](std::size_t from, std::size_t to) {
        const auto after = kept.upper_bound(from);
        if (after != kept.end() && after->first < to) return true;
        return after != kept.begin() && std::prev(after)->second > from;
    };
    for (std::size_t n = 0; n < known; ++n) {
        if (n == start) keptBeforeStart = plan.records.size();
        if (n % QAW_INDEX_WINDOW == 0) follow.reset();
        const Entry e = entries[n];
        report.textBytesKnown += e.length;
        const std::size_t at = entryAt(n);
        const std::size_t position = follow.value_or(e.position);
        follow.reset();
        if (e.length > QAW_MAX_TEXT_LENGTH) {
            ++report.droppedTooLong;
        } else if (e.length == 0) {
            // An empty entry tells only where its text would be: that is what is checked.
            if (e.position < indexEnd) {
                ++report.droppedInIndex;
            } else if (e.position > plan.dataEnd) {
                ++report.droppedPastEnd;
            } else {
                plan.records.push_back({at, 0, 0});
                follow = position;
            }
        } else if (position < indexEnd) {
            ++report.droppedInIndex;
        } else if (position >= plan.dataEnd) {
            ++report.droppedPastEnd;
        } else if (overlapsKept(position, std::min(position + e.length, plan.dataEnd))) {
            // A text that goes back over a kept one is a copy, and copies of copies could
            // make an image far larger than the file.
            ++report.droppedOverlapping;
        } else {
            // A text runs up to the end of the data, or to the layout area that follows it.
            std::size_t end = plan.dataEnd;
            if (plan.layoutAt && position < *plan.layoutAt) end = std::min(end, *plan.layoutAt);
            const std::size_t room = end - position;
            const bool cut = e.length > room;
            plan.records.push_back({at, position, cut ? room : e.length, cut});
            follow = position + plan.records.back().length;
            if (*follow > position) kept[position] = *follow;
        }
    }
    if (start >= known) keptBeforeStart = plan.records.size();
    plan.startRecord = static_cast<std::int16_t>(keptBeforeStart);
}

}  // namespace

Plan planSalvage(std::span<const std::uint8_t> bytes) {
    Plan plan;
    Report &report = plan.report;
    if (qawBeginsAsDocument(bytes.data(), bytes.size()) == 0) {
        plan.refusal =
            host::Failure{host::Verdict::NotADocument, QAW_NOT_A_DOCUMENT " (no signature)",
                          std::nullopt, std::nullopt};
        return plan;
    }
    if (bytes.size() < QAW_HEADER_SIZE) {
        plan.refusal = host::Failure{host::Verdict::Damaged, "the header is cut short",
                                     std::nullopt, std::nullopt};
        return plan;
    }

    const std::optional<std::size_t> layout = layoutArea(bytes);
    const bool pageOk = layout && plausiblePage(bytes, *layout);
    bool countOk = pageOk && countFits(bytes, *layout);
    plan.dataEnd = bytes.size();
    if (!pageOk) {
        // The end was overwritten or lost: a run of zeros there is no text.
        while (plan.dataEnd > QAW_HEADER_SIZE && bytes[plan.dataEnd - 1] == 0) --plan.dataEnd;
        report.zeroTailBytes = bytes.size() - plan.dataEnd;
    }
    if (pageOk) plan.layoutAt = layout;
    report.layoutSupplied = !pageOk;
    report.recordCountSupplied = !countOk;
    if (pageOk && !countOk)
        report.droppedRecordCount = get32(bytes, *layout + QAW_LAYOUT_RECORD_COUNT);

    // A stored count that the judge proves leaves entries out is no count: theirs is.
    const std::size_t proven = countOk ? readStructure(bytes).provenCount : 0;
    if (proven != 0) {
        countOk = false;
        report.recordCountSupplied = true;
        report.droppedRecordCount = get32(bytes, *layout + QAW_LAYOUT_RECORD_COUNT);
    }
    const std::size_t known = proven != 0 ? proven
                              : countOk   ? get16(bytes, *layout + QAW_LAYOUT_RECORD_COUNT)
                                          : indexEntries(bytes, plan.dataEnd);
    report.recordsKnown = known;
    std::size_t start = 0;
    if (pageOk) {
        const auto stored =
            static_cast<std::int16_t>(get16(bytes, *layout + QAW_LAYOUT_START_RECORD));
        if (stored >= 0 && static_cast<std::size_t>(stored) <= known) {
            start = static_cast<std::size_t>(stored);
        } else {
            report.startRecordDropped = true;
        }
    }

    keepRecords(bytes, known, start, plan);
    cutIncompleteCode(bytes, plan);
    report.recordsRecovered = plan.records.size();
    for (const KeptRecord &record : plan.records) {
        report.textBytesRecovered += record.length;
        report.recordsCut += record.cut ? 1 : 0;
    }
    // Empty records alone are no document, unless the layout area says that is all there is.
    if (report.textBytesRecovered == 0 && !(countOk && report.recordsRecovered == known)) {
        plan.refusal = host::Failure{host::Verdict::Damaged, "no record's text is left in the file",
                                     std::nullopt, std::nullopt};
    }
    return plan;
}

}  // namespace qaw::salvage
