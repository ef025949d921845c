// The structural judge: the header, the layout area and the index read as the module reads
// them, and every disagreement between them that proves damage.
#include "structure.h"

#include <algorithm>
#include <string>

#include "plan.h"
#include "qaw/file_layout.h"

namespace qaw::salvage {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::string at(std::uint64_t offset) {
    return "offset " + std::to_string(offset);
}

std::string recordName(std::size_t record) {
    return "record " + std::to_string(record);
}

std::uint64_t entryAt(std::size_t record) {
    return QAW_INDEX_START + QAW_INDEX_ENTRY_SIZE * std::uint64_t{record};
}

struct IndexEntry {
    std::uint16_t length;
    std::uint64_t position;  // absolute, wrapped in 32 bits as the module wraps it
};

IndexEntry entry(Bytes bytes, std::size_t record) {
    const std::size_t offset = static_cast<std::size_t>(entryAt(record));
    return {get16(bytes, offset + QAW_INDEX_ENTRY_TEXT_LENGTH),
            static_cast<std::uint32_t>(get32(bytes, offset + QAW_INDEX_ENTRY_TEXT_OFFSET) +
                                       QAW_TEXT_BASE)};
}

class Judge {
  public:
    explicit Judge(Bytes bytes) : bytes_(bytes), size_(bytes.size()) {}

    Structure run();

  private:
    // Records the damage; always false, so that a check can end with `return damaged(...)`.
    bool damaged(std::string reason, std::optional<std::size_t> record, std::uint64_t offset) {
        Verdict &verdict = structure_.verdict;
        verdict.kind = host::Verdict::Damaged;
        verdict.reason = std::move(reason);
        verdict.record = record;
        verdict.offset = offset;
        return false;
    }
    bool header();
    bool layoutArea();
    bool fields();
    bool zeroTail();
    bool texts();
    bool noOverlaps();
    bool countLeavesNothingOut();

    Bytes bytes_;
    std::uint64_t size_;
    std::uint64_t layout_ = 0;  // S
    std::int16_t start_ = 0;
    std::int16_t count_ = 0;
    std::uint64_t indexEnd_ = QAW_INDEX_START;
    Structure structure_;
    std::vector<ReadText> byStart_;  // the read texts in the order of their starts
};

bool Judge::header() {
    if (size_ < QAW_HEADER_SIZE) {
        return damaged("the file ends at " + at(size_) + ", inside the 38-byte header",
                       std::nullopt, size_);
    }
    return true;
}

bool Judge::layoutArea() {
    const std::uint32_t sum =
        get32(bytes_, QAW_LAYOUT_OFFSET_A) + get32(bytes_, QAW_LAYOUT_OFFSET_B);
    layout_ = sum;
    const std::string where = "the layout area at " + at(layout_) +
                              " (the sum of the layout offsets at offsets 27 and 31)";
    if (layout_ < QAW_HEADER_SIZE) {
        return damaged(where + " overlaps the header", std::nullopt, QAW_LAYOUT_OFFSET_A);
    }
    if (layout_ + QAW_LAYOUT_AREA_SIZE > size_) {
        return damaged(where + " runs past the end of the file at " + at(size_), std::nullopt,
                       QAW_LAYOUT_OFFSET_A);
    }
    return true;
}

bool Judge::fields() {
    const std::uint64_t startAt = layout_ + QAW_LAYOUT_START_RECORD;
    const std::uint64_t countAt = layout_ + QAW_LAYOUT_RECORD_COUNT;
    start_ = static_cast<std::int16_t>(get16(bytes_, static_cast<std::size_t>(startAt)));
    const std::uint32_t stored = get32(bytes_, static_cast<std::size_t>(countAt));
    count_ = static_cast<std::int16_t>(stored);
    if (count_ < 0) {
        return damaged("the record count at " + at(countAt) + " is " + std::to_string(stored) +
                           ", negative as the 16-bit number readers count (at most 32767 records)",
                       std::nullopt, countAt);
    }
    if (start_ < 0) {
        return damaged("the start record at " + at(startAt) + " is " + std::to_string(start_) +
                           ", a negative record number",
                       std::nullopt, startAt);
    }
    if (start_ > count_) {
        return damaged("the start record " + std::to_string(start_) + " at " + at(startAt) +
                           " lies past the record count " + std::to_string(count_),
                       std::nullopt, startAt);
    }
    indexEnd_ = entryAt(static_cast<std::size_t>(count_));
    if (indexEnd_ > size_) {
        const auto cut = static_cast<std::size_t>((size_ - QAW_INDEX_START) / QAW_INDEX_ENTRY_SIZE);
        return damaged(recordName(cut) + "'s index entry at " + at(entryAt(cut)) +
                           " runs past the end of the file at " + at(size_) +
                           " (the record count " + std::to_string(count_) + " at " + at(countAt) +
                           ")",
                       cut, entryAt(cut));
    }
    if (layout_ < indexEnd_) {
        const auto record =
            static_cast<std::size_t>((layout_ - QAW_INDEX_START) / QAW_INDEX_ENTRY_SIZE);
        return damaged("the layout area at " + at(layout_) + " overlaps the index, which runs to " +
                           at(indexEnd_) + " (" + recordName(record) + "'s entry)",
                       record, layout_);
    }
    return true;
}

// Zeros from the page width to the end of the file: the layout area was overwritten, and the
// record count of 0 it now gives is no count at all.
bool Judge::zeroTail() {
    const std::uint64_t from = layout_ + QAW_LAYOUT_PAGE_WIDTH;
    const auto rest = bytes_.subspan(static_cast<std::size_t>(from));
    if (std::any_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b != 0; })) return true;
    return damaged("the layout area at " + at(layout_) + " is zeros from " + at(from) +
                       " to the end of the file, as a zero-filled tail leaves it: its page and "
                       "its record count are lost",
                   std::nullopt, from);
}

// The texts in the order the module reads them: a window's first record and the start record
// where their entries say, every other record right after the text before it.
bool Judge::texts() {
    std::uint64_t follow = 0;
    for (std::size_t r = static_cast<std::size_t>(start_); r < static_cast<std::size_t>(count_);
         ++r) {
        const IndexEntry e = entry(bytes_, r);
        const std::uint64_t entryOffset = entryAt(r);
        const bool sought = r == static_cast<std::size_t>(start_) || r % QAW_INDEX_WINDOW == 0;
        if (e.length > QAW_MAX_TEXT_LENGTH) {
            return damaged(recordName(r) + "'s text length " + std::to_string(e.length) +
                               " (its index entry at " + at(entryOffset) +
                               ") is more than the 32767 bytes readers can count",
                           r, entryOffset);
        }
        const std::uint64_t from = sought ? e.position : follow;
        follow = from;
        // An empty text is not read: where its entry puts it matters only where it is sought.
        if (e.length == 0) continue;
        if (!sought && e.position != from) {
            return damaged(recordName(r) + "'s index entry at " + at(entryOffset) +
                               " puts its text at " + at(e.position) +
                               ", but the module reads it from " + at(from) +
                               ", where the text before it ends by its length",
                           r, entryOffset);
        }
        const std::uint64_t to = from + e.length;
        const std::string text =
            recordName(r) + "'s text at " + at(from) + " (" + std::to_string(e.length) + " bytes)";
        if (to > size_) {
            return damaged(text + " runs past the end of the file at " + at(size_), r, from);
        }
        if (from < indexEnd_) {
            return damaged(text + " lies in the header or the index, which end at " + at(indexEnd_),
                           r, from);
        }
        if (from < layout_ + QAW_LAYOUT_AREA_SIZE && to > layout_) {
            return damaged(text + " runs into the layout area at " + at(layout_), r, from);
        }
        structure_.texts.push_back({r, from, to});
        structure_.verdict.textBytes += e.length;
        follow = to;
    }
    return true;
}

bool Judge::noOverlaps() {
    byStart_ = structure_.texts;
    std::sort(byStart_.begin(), byStart_.end(),
              [](const ReadText &a, const ReadText &b) { return a.from < b.from; });
    const ReadText *reaching = nullptr;  // the text reaching furthest so far
    for (const ReadText &text : byStart_) {
        if (reaching != nullptr && text.from < reaching->to) {
            const ReadText &later = text.record > reaching->record ? text : *reaching;
            const ReadText &earlier = text.record > reaching->record ? *reaching : text;
            return damaged(recordName(later.record) + "'s text at " + at(later.from) +
                               " overlaps " + recordName(earlier.record) + "'s text at " +
                               at(earlier.from) + " to " + at(earlier.to),
                           later.record, later.from);
        }
        if (reaching == nullptr || text.to > reaching->to) reaching = &text;
    }
    return true;
}

// The entries after the counted ones that continue the index: each lies before every text
// the module reads or a counted entry gives, before the layout area, and before its own
// text, its text lies in bytes nothing else accounts for (neither the layout area nor a text
// the module reads), and the texts of entries of one window follow one another. At least one
// such link, an exact match of four bytes, is needed: bytes that merely happen to lie there
// are slack, not entries.
bool Judge::countLeavesNothingOut() {
    const std::uint64_t countAt = layout_ + QAW_LAYOUT_RECORD_COUNT;
    std::uint64_t room = size_;
    if (!byStart_.empty()) room = byStart_.front().from;
    // The read texts overlap none other by now, so in the order of their starts their ends
    // ascend too, and one search finds any a span meets.
    const auto accountedFor = [&](std::uint64_t from, std::uint64_t to) {
        if (from < layout_ + QAW_LAYOUT_AREA_SIZE && to > layout_) return true;
        const auto after =
            std::upper_bound(byStart_.begin(), byStart_.end(), from,
                             [](std::uint64_t at, const ReadText &text) { return at < text.to; });
        return after != byStart_.end() && after->from < to;
    };
    if (layout_ >= indexEnd_) room = std::min(room, layout_);
    const auto counted = static_cast<std::size_t>(count_);
    // Nor in the text a counted entry gives, read or not: bytes an entry of the index claims
    // as its text are that text, whatever they look like.
    for (std::size_t r = 0; r < counted; ++r) {
        const IndexEntry e = entry(bytes_, r);
        if (e.length != 0 && e.position + e.length > entryAt(counted)) {
            room = std::min(room, std::max(e.position, entryAt(counted)));
        }
    }
    std::size_t found = counted;
    std::size_t links = 0;
    std::uint64_t textBytes = 0;
    std::uint64_t firstText = room;  // the lowest text of the entries found
    std::uint64_t textsEnd = 0;
    for (std::size_t r = counted; r < QAW_MAX_RECORDS && entryAt(r + 1) <= room; ++r) {
        const IndexEntry e = entry(bytes_, r);
        if (e.length > QAW_MAX_TEXT_LENGTH || e.position + e.length > size_ ||
            e.position < entryAt(r + 1) ||
            (e.length != 0 && accountedFor(e.position, e.position + e.length))) {
            break;
        }
        // Record 0 has no text before it: its link is a text right after its own entry, or
        // right after a layout area that follows that entry.
        const bool linked =
            r > 0 ? (r % QAW_INDEX_WINDOW != 0 || r == counted) &&
                        e.position == entry(bytes_, r - 1).position + entry(bytes_, r - 1).length
                  : e.position == entryAt(1) ||
                        (layout_ == entryAt(1) && e.position == layout_ + QAW_LAYOUT_AREA_SIZE);
        // Inside a window every text follows the one before; only a window's first may not.
        if (!linked && r % QAW_INDEX_WINDOW != 0) break;
        if (e.length != 0) firstText = std::min(firstText, e.position);
        if (entryAt(r + 1) > firstText) break;
        textBytes += e.length;
        textsEnd = std::max(textsEnd, e.position + e.length);
        // An entry is borne out by its own link or by a link of a later entry of its window.
        if (linked) {
            ++links;
            found = r + 1;
        }
    }
    if (found == counted || links == 0 || textBytes == 0) return true;
    structure_.provenCount = found;
    return damaged("the record count " + std::to_string(count_) + " at " + at(countAt) +
                       " leaves out records " + std::to_string(counted) + " to " +
                       std::to_string(found - 1) + ": their index entries from " +
                       at(entryAt(counted)) + " continue the index, with texts up to " +
                       at(textsEnd) + " that are never read",
                   counted, entryAt(counted));
}

Structure Judge::run() {
    Verdict &verdict = structure_.verdict;
    if (!beginsAsDocument(bytes_)) {
        verdict.kind = host::Verdict::NotADocument;
        verdict.reason =
            std::string(QAW_NOT_A_DOCUMENT ": ") +
            (size_ < QAW_SIGNATURE + 2 ? "the file has " + std::to_string(size_) +
                                             " bytes, too few for the signature at offsets 2 and 3"
                                       : "offsets 2 and 3 do not hold its signature 'W' 'P'");
        return structure_;
    }
    verdict.kind = host::Verdict::Document;
    if (header() && layoutArea() && fields() && zeroTail() && texts() && noOverlaps() &&
        countLeavesNothingOut()) {
        warnUnread(bytes_,
                   {layout_, indexEnd_, static_cast<std::size_t>(start_),
                    static_cast<std::size_t>(count_)},
                   structure_);
    } else {
        structure_.texts.clear();
        verdict.textBytes = 0;
    }
    return structure_;
}

}  // namespace

Structure readStructure(std::span<const std::uint8_t> bytes) {
    return Judge(bytes).run();
}

}  // namespace qaw::salvage
