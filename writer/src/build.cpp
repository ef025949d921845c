/*
 * Turns a Document into the bytes of a file. The limits and the overrides are checked first, then
 * the parts are placed, the buffer gets its full size, and each field is written over what already
 * stands there. One random source, started from the shape's seed, serves the placement, the fill
 * and the ignored flag bits in turn, so the order of the draws is part of what makes a seed
 * repeatable. Damage replaces values only as they are stored: neither the placement nor the texts
 * copied in follow it, and the cut to a shorter file comes last.
 */
#include <qaw/writer/document.h>

#include "placement.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace qaw::writer {

namespace {

using Bytes = std::vector<std::uint8_t>;

void put8(Bytes &out, std::size_t at, std::uint8_t value) {
    out[at] = value;
}

// Low byte first: 0x1234 is stored as 34 12. Nothing here grows the buffer or checks its bounds,
// so it must have its full size before the first write.
void put16(Bytes &out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(Bytes &out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The flag bit an attribute code turns on (on codes) or off (off codes), or 0.
struct FlagChange {
    std::uint8_t bit = 0;
    bool on = false;
};

// A code that is no attribute's gives bit 0, which changes nothing whether the caller sets it or
// clears it.
FlagChange flagChange(std::uint8_t code) {
    for (Attribute a : {Attribute::Bold, Attribute::Italic, Attribute::Subscript,
                        Attribute::Superscript, Attribute::Underline, Attribute::Strike}) {
        if (code == onCode(a)) return {flagBit(a), true};
        if (code == onCode(a) + 0x10) return {flagBit(a), false};
    }
    return {};
}

// The flags after running a text's attribute codes over `flags`, parsed as a reader does:
// codes 0x20..0x3F carry two parameter bytes, which are never codes themselves.
std::uint8_t runAttributeCodes(std::uint8_t flags, const Bytes &text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i++] != Text::kEscape) continue;
        // An escape as the text's last byte has no code after it, so it changes nothing.
        if (i >= text.size()) break;
        const std::uint8_t code = text[i++];
        // Skipping both parameters matters when they look like a code: in FF 21 FF 80 the last two
        // bytes are indents, not an attribute turned on. A code cut off here can carry i past the
        // end, which the loop's condition catches.
        if (code >= 0x20 && code <= 0x3F) {
            i += 2;
            continue;
        }
        const FlagChange change = flagChange(code);
        // With flags 0x03, an off code for bit 0x01 leaves 0x02.
        flags = static_cast<std::uint8_t>(change.on ? (flags | change.bit) : (flags & ~change.bit));
    }
    return flags;
}

// One value for each record, in record order. If record 0 starts at 0 and leaves bold on, an unset
// record 1 gets 0x01; a record 2 set to 0 starts again from 0, and later records count from there.
std::vector<std::uint8_t> startFlags(const Document &doc) {
    std::vector<std::uint8_t> result;
    result.reserve(doc.records.size());
    std::uint8_t running = 0;
    for (const Record &record : doc.records) {
        if (record.flags) running = *record.flags;
        result.push_back(running);
        running = runAttributeCodes(running, record.text.bytes());
    }
    return result;
}

void checkOverrides(const Document &doc, const Damage &damage) {
    auto check = [&](const auto &overrides, const char *what) {
        // The map is sorted by record number, so checking its last key covers them all. An empty
        // map has no last key and must be passed over first.
        if (!overrides.empty() && overrides.rbegin()->first >= doc.records.size()) {
            throw std::invalid_argument(std::string(what) + " override for record " +
                                        std::to_string(overrides.rbegin()->first) +
                                        " of a document with " +
                                        std::to_string(doc.records.size()) + " records");
        }
    };
    check(damage.textOffset, "text offset");
    check(damage.textLength, "text length");
}

std::vector<std::size_t> textLengths(const Document &doc, const Damage &damage) {
    // Even the wider limit is what the entry's 16-bit length field can hold, so build() can narrow
    // these lengths without loss.
    const std::size_t limit = damage.allowLongTexts ? 0xFFFF : file::kMaxTextLength;
    std::vector<std::size_t> lengths;
    lengths.reserve(doc.records.size());
    for (std::size_t n = 0; n < doc.records.size(); ++n) {
        const std::size_t length = doc.records[n].text.size();
        if (length > limit) {
            throw std::length_error("record " + std::to_string(n) + " has " +
                                    std::to_string(length) + " bytes of text, more than " +
                                    std::to_string(limit));
        }
        lengths.push_back(length);
    }
    return lengths;
}

}  // namespace

std::vector<std::uint8_t> build(const Document &doc) {
    return build(doc, Damage{});
}

std::vector<std::uint8_t> build(const Document &doc, const Damage &damage) {
    const std::size_t count = doc.records.size();
    if (count > file::kMaxRecords) {
        throw std::length_error("a document holds at most 32767 records, not " +
                                std::to_string(count));
    }
    checkOverrides(doc, damage);
    const std::vector<std::size_t> lengths = textLengths(doc, damage);
    const FileShape &shape = doc.shape;
    detail::Random random(shape.seed);
    const detail::Placement placement = detail::place(shape, lengths, random);

    // Every byte starts random, so that slack and, in a foreign shape, every byte the
    // fields below leave alone holds something; the writer's own discarded bytes are then
    // written over.
    Bytes out(placement.fileSize);
    // Drawn in either shape, and after the placement's own draws; moving this loop would change
    // the bytes a seed gives.
    for (std::uint8_t &byte : out) byte = random.byte();
    const std::size_t layoutStart = placement.layoutStart;
    if (!shape.randomDiscarded) {
        // Clears the header and index, then the layout area. Slack lies outside both and stays
        // random.
        std::fill_n(out.begin(), file::kIndexStart + file::kEntrySize * count, 0);
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(layoutStart), file::kLayoutAreaSize,
                    0);
        put8(out, 0, 'T');
        put8(out, 1, 'B');
    }
    const std::array<std::uint8_t, 2> signature =
        damage.signature.value_or(std::array<std::uint8_t, 2>{'W', 'P'});
    put8(out, file::kSignature, signature[0]);
    put8(out, file::kSignature + 1, signature[1]);
    put32(out, file::kLayoutOffsetA, damage.layoutOffsetA.value_or(placement.layoutOffsetA));
    put32(out, file::kLayoutOffsetB, damage.layoutOffsetB.value_or(placement.layoutOffsetB));

    const std::vector<std::uint8_t> flags = startFlags(doc);
    for (std::size_t n = 0; n < count; ++n) {
        const Record &record = doc.records[n];
        // Record 2's entry starts at 38 + 11 * 2 = 60.
        const std::size_t entry = file::kIndexStart + file::kEntrySize * n;
        const std::size_t textAt = placement.textAt[n];
        const auto length = damage.textLength.find(n);
        const auto offset = damage.textOffset.find(n);
        put8(out, entry + file::kEntryLeftIndent, static_cast<std::uint8_t>(record.leftIndent));
        put8(out, entry + file::kEntryRightIndent, static_cast<std::uint8_t>(record.rightIndent));
        put16(out, entry + file::kEntryTextLength,
              length != damage.textLength.end() ? length->second
                                                : static_cast<std::uint16_t>(lengths[n]));
        // With a single record in the writer's own shape the text lies at 49, so 11 is stored.
        put32(out, entry + file::kEntryTextOffset,
              offset != damage.textOffset.end()
                  ? offset->second
                  : static_cast<std::uint32_t>(textAt - file::kTextBase));
        const std::uint8_t ignoredBits =
            shape.randomDiscarded ? (random.byte() & file::kIgnoredFlagBits) : 0;
        put8(out, entry + file::kEntryFlags, flags[n] | ignoredBits);
        std::copy(record.text.bytes().begin(), record.text.bytes().end(),
                  out.begin() + static_cast<std::ptrdiff_t>(textAt));
    }

    const Layout layout = detail::rescaled(doc.layout, shape);
    put16(out, layoutStart + file::kPageWidth, static_cast<std::uint16_t>(layout.pageWidth));
    put16(out, layoutStart + file::kLeftMargin, static_cast<std::uint16_t>(layout.leftMargin));
    put16(out, layoutStart + file::kRightMargin, static_cast<std::uint16_t>(layout.rightMargin));
    put16(out, layoutStart + file::kScale, static_cast<std::uint16_t>(layout.scale));
    put16(out, layoutStart + file::kStartRecord,
          static_cast<std::uint16_t>(damage.startRecord.value_or(doc.startRecord)));
    // The count is at most 32767, so it never reaches the high half: 3 records with high bits 2
    // give 0x00020003. An override replaces both halves.
    put32(out, layoutStart + file::kRecordCount,
          damage.recordCount.value_or(static_cast<std::uint32_t>(count) |
                                      (std::uint32_t{shape.countHighBits} << 16)));

    // Cut only now, since the writes above need the whole buffer; a size at or past the end
    // changes nothing.
    if (damage.truncateAt && *damage.truncateAt < out.size()) out.resize(*damage.truncateAt);
    return out;
}

std::vector<std::uint8_t> truncate(std::span<const std::uint8_t> bytes, std::size_t size) {
    const std::size_t kept = std::min(size, bytes.size());
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept)};
}

}  // namespace qaw::writer
