/*
 * Rearranges a sound document into another valid layout, and judges bytes together with a recorded
 * read of them. reshape takes the header, index, texts and layout area apart, then writes them out
 * in a new order, correcting the text offsets and the layout offset as it goes. judgeRead converts
 * the bytes while a recorder notes which of them were read, then passes that coverage and the way
 * the read ended to the judge. All random bytes in reshape come from one seeded generator, so the
 * order of the draws is part of the result.
 */
#include "support/judge_support.h"

#include <gtest/gtest.h>

#include <random>

#include "qaw/host/memory_file.h"
#include "qaw/host/module.h"
#include "qaw/render/convert.h"
#include "qaw/salvage/recorded_read.h"
#include "qaw/test/host_module.h"
#include "qaw/writer/file_layout.h"

namespace qaw::salvage::test {
namespace {

namespace file = writer::file;

// The sum of two results is a uint32_t and wraps at 2^32, so reshape needs no mask when it adds
// the two halves of the layout offset.
std::uint32_t get32(const Bytes &bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

void put32(Bytes &bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

const host::Module &module() {
    return qaw::test::hostModule();
}

}  // namespace

// Expects a sound document, since the offsets, the count and the text lengths are used without a
// bounds check. Adding or moving a random draw changes the bytes that follow for the same seed.
Bytes reshape(const Bytes &sound, const Shape &shape) {
    std::mt19937 random(shape.seed);
    const auto anyByte = [&] { return static_cast<std::uint8_t>(random()); };
    const std::size_t layoutAt =
        get32(sound, file::kLayoutOffsetA) + get32(sound, file::kLayoutOffsetB);
    const std::size_t count = get32(sound, layoutAt + file::kRecordCount) & 0xFFFF;
    Bytes layout(sound.begin() + static_cast<std::ptrdiff_t>(layoutAt),
                 sound.begin() + static_cast<std::ptrdiff_t>(layoutAt + file::kLayoutAreaSize));
    // Replaces the whole 32-bit field, so a countHigh of 0 clears the upper half. With 130 records
    // and 0xABCD it becomes 0xABCD0082.
    put32(layout, file::kRecordCount,
          static_cast<std::uint32_t>(count) | (std::uint32_t{shape.countHigh} << 16));
    if (shape.foreignBytes) {
        // Read by no reader: before the page width, between the margins and the scale, and
        // from after the scale to the start record (the unused layout word included).
        for (std::size_t i = 0; i < file::kPageWidth; ++i) layout[i] = anyByte();
        for (std::size_t i = file::kRightMargin + 2; i < file::kScale; ++i) layout[i] = anyByte();
        for (std::size_t i = file::kScale + 2; i < file::kStartRecord; ++i) layout[i] = anyByte();
    }

    const std::size_t indexEnd = file::kIndexStart + file::kEntrySize * count;
    Bytes out(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(indexEnd));
    // Bytes 2 and 3 are left alone, as are the layout offset fields, which are written last. In
    // each entry only the first two bytes are replaced.
    if (shape.foreignBytes) {
        for (std::size_t i : {0, 1}) out[i] = anyByte();
        for (std::size_t i = 4; i < file::kLayoutOffsetA; ++i) out[i] = anyByte();
        for (std::size_t i = file::kLayoutOffsetB + 4; i < file::kIndexStart; ++i)
            out[i] = anyByte();
        for (std::size_t r = 0; r < count; ++r) {
            out[file::kIndexStart + file::kEntrySize * r] = anyByte();
            out[file::kIndexStart + file::kEntrySize * r + 1] = anyByte();
        }
    }
    // Zero can stand for "not placed yet", because out already holds the header and index and no
    // real position is 0.
    std::size_t newLayout = 0;
    const auto putLayout = [&] {
        newLayout = out.size();
        out.insert(out.end(), layout.begin(), layout.end());
    };
    const auto putSlack = [&] {
        for (std::size_t i = 0; i < shape.slack; ++i)
            out.push_back(shape.randomSlack ? anyByte() : 0);
    };
    if (shape.layout == Shape::Layout::BeforeTexts) putLayout();
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t entry = file::kIndexStart + file::kEntrySize * r;
        // A window begins at every 50th record, so 130 records get slack before records 0, 50 and
        // 100, and once more after the last text. A layout area between windows goes in ahead of
        // the slack of record 50.
        if (r % 50 == 0) {
            if (r == 50 && shape.layout == Shape::Layout::BetweenWindows) putLayout();
            putSlack();
        }
        const std::size_t length = sound[entry + file::kEntryTextLength] |
                                   (sound[entry + file::kEntryTextLength + 1] << 8);
        // Stored text offsets count from kTextBase, so it is added to find the text in sound and
        // subtracted again when the new position is written. The new offset must be taken before
        // the text is appended.
        const std::size_t from = get32(sound, entry + file::kEntryTextOffset) + file::kTextBase;
        put32(out, entry + file::kEntryTextOffset,
              static_cast<std::uint32_t>(out.size() - file::kTextBase));
        out.insert(out.end(), sound.begin() + static_cast<std::ptrdiff_t>(from),
                   sound.begin() + static_cast<std::ptrdiff_t>(from + length));
    }
    putSlack();
    // Covers AfterTexts, and also BetweenWindows when there are 50 records or fewer and the loop
    // never reached record 50.
    if (newLayout == 0) putLayout();
    // Any split of the layout area's offset between the two fields.
    const std::uint32_t first = shape.foreignBytes ? static_cast<std::uint32_t>(random()) : 0;
    // The second field is the difference modulo 2^32, so the two add up to newLayout even when
    // first is the larger.
    put32(out, file::kLayoutOffsetA, first);
    put32(out, file::kLayoutOffsetB, static_cast<std::uint32_t>(newLayout) - first);
    return out;
}

Judged judgeRead(const Bytes &bytes) {
    host::MemoryFile memory(bytes);
    Coverage coverage;
    CoverageRecorder recorder(coverage);
    // The recorder must be attached before the conversion, or the coverage would miss the reads.
    memory.observe(recorder);
    render::StringOutput output;
    const render::ConvertResult result = render::convert(
        module(), memory.hostFile(), render::Format::Text, render::CodePage{}, output);
    // Holds a pointer to the local coverage, which stays alive until judge has returned.
    ModuleRead read{ReadEnd::Ended, &coverage};
    if (!result && result.error().verdict == host::Verdict::NotADocument) {
        read.end = ReadEnd::Refused;
    }
    if (!result && result.error().verdict == host::Verdict::Damaged) read.end = ReadEnd::Failed;
    Judged judged{judge(bytes, read), std::nullopt};
    // The text depends on the module's result and not on the verdict, so a document judged damaged
    // can still carry text.
    if (result.ok()) judged.text = output.text;
    return judged;
}

}  // namespace qaw::salvage::test
