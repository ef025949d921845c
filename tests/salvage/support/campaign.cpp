/*
 * Builds sound documents and derives damaged copies from them, one change per copy, to measure how
 * the judge copes. soundShapes gives the starting documents, some built by the writer and some
 * laid out again by reshape. forEachCase and forEachOtherValue find the header, index and layout
 * area from the document's own fields, then hand each copy to a callback. Once a caller has judged
 * a copy, outcomeOf sorts the result by comparing its text with the sound text. Both loops trust
 * the offsets and the count they read, so they must be given sound bytes.
 */
#include "support/campaign.h"

#include <fstream>
#include <sstream>

#include "qaw/writer/document.h"
#include "qaw/writer/file_layout.h"
#include "qaw/writer/markup.h"
#include "support/salvage_support.h"

namespace qaw::salvage::test {
namespace {

namespace file = writer::file;

// Little-endian read with no bounds check: at + 3 must lie inside bytes. The top byte is widened
// before its shift, because 0x80 << 24 does not fit in a signed int.
std::size_t field32(const Bytes &bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<std::size_t>(bytes[at + 3]) << 24);
}

// A file that cannot be opened leaves the stream empty, so parseMarkup is then handed an empty
// string and no error is raised here.
writer::Document fromMarkup(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return writer::parseMarkup(text.str());
}

// Takes the document by value, so the caller's letter, report or started stays in the writer's own
// shape and can be built again.
writer::Document foreign(writer::Document document, std::uint64_t seed) {
    document.shape = writer::foreignShape(seed);
    return document;
}

// Whether a flip at `at` leaves the text and the structure as they were.
bool harmlessAt(std::size_t at, std::size_t layout, std::size_t indexEnd) {
    // In the header only the two signature bytes and the span from the first layout offset to the
    // end of the second matter.
    if (at < file::kIndexStart) {
        return at != file::kSignature && at != file::kSignature + 1 &&
               (at < file::kLayoutOffsetA || at >= file::kLayoutOffsetB + 4);
    }
    // The remainder gives the byte's place within its entry, whichever record it belongs to. Bytes
    // from the text length onwards count as structural, the flags byte excepted.
    if (at < indexEnd) {
        const std::size_t field = (at - file::kIndexStart) % file::kEntrySize;
        return field < file::kEntryTextLength || field == file::kEntryFlags;
    }
    // Assumes at lies in the layout area, since the callers visit nothing else past the index; a
    // smaller at would wrap around. The start record and the low two bytes of the count are the
    // harmful ones.
    const std::size_t field = at - layout;
    return field < file::kStartRecord || field >= file::kRecordCount + 2;
}

}  // namespace

std::vector<SoundShape> soundShapes(const std::string &samplesDir) {
    const Bytes windows = writer::build(severalWindows());
    writer::Document started = severalWindows();
    started.startRecord = 60;
    const writer::Document letter = fromMarkup(samplesDir + "/letter.markup");
    const writer::Document report = fromMarkup(samplesDir + "/report.markup");
    return {
        {"letter", writer::build(letter), true},
        {"report", writer::build(report)},
        {"windows", windows},
        {"windows-start-60", writer::build(started)},
        {"foreign-layout-first",
         reshape(windows, {.layout = Shape::Layout::BeforeTexts, .foreignBytes = true, .seed = 3})},
        {"foreign-layout-between", reshape(windows, {.layout = Shape::Layout::BetweenWindows,
                                                     .slack = 16,
                                                     .randomSlack = false,
                                                     .foreignBytes = true,
                                                     .countHigh = 0x0102,
                                                     .seed = 4})},
        {"writer-foreign-1", writer::build(foreign(severalWindows(), 1))},
        {"writer-foreign-2", writer::build(foreign(severalWindows(), 2))},
        {"writer-foreign-3", writer::build(foreign(started, 3))},
        {"writer-foreign-letter", writer::build(foreign(letter, 4)), true},
        {"writer-foreign-report", writer::build(foreign(report, 17)), true},
        {"foreign-letter-layout-first",
         reshape(writer::build(letter),
                 {.layout = Shape::Layout::BeforeTexts, .foreignBytes = true, .seed = 5}),
         true},
    };
}

void forEachCase(const SoundShape &shape, const std::function<void(const DamageCase &)> &each) {
    const Bytes &sound = shape.bytes;
    // The two fields are added modulo 2^32, because reshape may split the offset at any point.
    // With 0xFFFFFFF0 and 0x1010 the sum is 0x100001000, which the mask brings back to 0x1000.
    const std::size_t layout =
        (field32(sound, file::kLayoutOffsetA) + field32(sound, file::kLayoutOffsetB)) & 0xFFFFFFFF;
    // The count is the low 16 bits only. For the shape with countHigh 0x0102 the field holds
    // 0x01020082, which gives 130.
    const std::size_t count = field32(sound, layout + file::kRecordCount) & 0xFFFF;
    const std::size_t indexEnd = file::kIndexStart + file::kEntrySize * count;
    // Each flip starts from a fresh copy, so damage never adds up from one case to the next.
    const auto flip = [&](std::size_t at) {
        Bytes bytes = sound;
        bytes[at] ^= 0xFF;
        each({"flip-" + std::to_string(at), std::move(bytes), harmlessAt(at, layout, indexEnd)});
    };
    for (std::size_t at = 0; at < indexEnd; ++at) flip(at);
    for (std::size_t at = layout; at < layout + file::kLayoutAreaSize; ++at) flip(at);
    // The limit keeps the fill inside a document shorter than two layout areas.
    const std::size_t tails = std::min(sound.size(), 2 * file::kLayoutAreaSize);
    for (std::size_t zeros = 1; zeros <= tails; ++zeros) {
        Bytes bytes = sound;
        std::fill(bytes.end() - static_cast<std::ptrdiff_t>(zeros), bytes.end(), 0);
        each({"zero-tail-" + std::to_string(zeros), std::move(bytes)});
    }
    if (!shape.cutEverywhere) return;
    // Runs from the empty file to one byte short of the whole, so the sound document itself is
    // never passed as a cut.
    for (std::size_t length = 0; length < sound.size(); ++length) {
        each({"cut-" + std::to_string(length), writer::truncate(sound, length)});
    }
}

void forEachOtherValue(const SoundShape &shape,
                       const std::function<void(const DamageCase &)> &each) {
    const Bytes &sound = shape.bytes;
    const std::size_t layout =
        (field32(sound, file::kLayoutOffsetA) + field32(sound, file::kLayoutOffsetB)) & 0xFFFFFFFF;
    const std::size_t count = field32(sound, layout + file::kRecordCount) & 0xFFFF;
    const std::size_t indexEnd = file::kIndexStart + file::kEntrySize * count;
    const auto set = [&](std::size_t at) {
        const std::uint8_t was = sound[at];
        // The casts wrap at the ends of the byte's range: 0xFF + 1 becomes 0, and 0 - 1 becomes
        // 0xFF.
        const std::uint8_t values[] = {0, 0xFF, static_cast<std::uint8_t>(was + 1),
                                       static_cast<std::uint8_t>(was - 1),
                                       static_cast<std::uint8_t>(was ^ 0x10)};
        for (const std::uint8_t value : values) {
            // Leaves out the sound value and the flip that forEachCase already covers. A byte of 0
            // is therefore set only to 1 and 0x10, while 0x41 is set to 0, 0xFF, 0x42, 0x40 and
            // 0x51.
            if (value == was || value == static_cast<std::uint8_t>(was ^ 0xFF)) continue;
            Bytes bytes = sound;
            bytes[at] = value;
            each({"set-" + std::to_string(at) + "-" + std::to_string(value), std::move(bytes),
                  harmlessAt(at, layout, indexEnd)});
        }
    };
    for (std::size_t at = 0; at < indexEnd; ++at) set(at);
    for (std::size_t at = layout; at < layout + file::kLayoutAreaSize; ++at) set(at);
}

CaseOutcome outcomeOf(const Judged &judged, const std::string &soundText) {
    // The order of the tests matters: a refusal counts as such even if the module gave text, and
    // equal text counts as Equal even with warnings. A missing text compares unequal to soundText,
    // so it ends as Warned or Silent.
    if (judged.verdict.kind != host::Verdict::Document) return CaseOutcome::Refused;
    if (judged.text == soundText) return CaseOutcome::Equal;
    return judged.verdict.warnings.empty() ? CaseOutcome::Silent : CaseOutcome::Warned;
}

const char *outcomeName(CaseOutcome outcome) {
    switch (outcome) {
        case CaseOutcome::Equal:
            return "equal";
        case CaseOutcome::Refused:
            return "refused";
        case CaseOutcome::Warned:
            return "warned";
        case CaseOutcome::Silent:
            break;
    }
    return "silent";
}

}  // namespace qaw::salvage::test
