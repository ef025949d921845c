// Salvage of documents damaged in other ways than a cut: tails overwritten, entries and
// counts that point where they cannot, a layout area that outlived its index. Every case has
// one defined result, and every image is a document the module reads.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "qaw/salvage/salvage.h"
#include "support/salvage_support.h"

namespace qaw::salvage::test {
namespace {

const writer::Document &fixture() {
    static const writer::Document document = severalWindows();
    return document;
}

std::size_t records() {
    return fixture().records.size();
}

// Cut inside record 90's text, the rest of the file then filled by `fill`.
Bytes overwrittenTail(const std::function<std::uint8_t()> &fill) {
    Bytes bytes = writer::build(fixture());
    for (std::size_t at = textStart(fixture(), 90) + 3; at < bytes.size(); ++at) bytes[at] = fill();
    return bytes;
}

Bytes damaged(const std::function<void(writer::Damage &)> &set) {
    writer::Damage damage;
    set(damage);
    return writer::build(fixture(), damage);
}

// Index entries from record 60 on overwritten with zeros; the layout area still in place.
Bytes zeroedIndex() {
    Bytes bytes = writer::build(fixture());
    const std::size_t from = writer::file::kIndexStart + writer::file::kEntrySize * 60;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from),
              bytes.begin() + static_cast<std::ptrdiff_t>(textStart(fixture(), 0)), 0);
    return bytes;
}

// The file cut inside entry 60, the layout area copied after the cut and the header's layout
// offsets pointed at it.
Bytes layoutAfterCutIndex() {
    const Bytes whole = writer::build(fixture());
    Bytes bytes =
        writer::truncate(whole, writer::file::kIndexStart + writer::file::kEntrySize * 60 + 5);
    const std::size_t layout = whole.size() - writer::file::kLayoutAreaSize;
    const auto at = static_cast<std::uint32_t>(bytes.size());
    bytes.insert(bytes.end(), whole.begin() + static_cast<std::ptrdiff_t>(layout), whole.end());
    for (int i = 0; i < 4; ++i) bytes[27 + i] = static_cast<std::uint8_t>(at >> (8 * i));
    for (int i = 0; i < 4; ++i) bytes[31 + i] = 0;
    return bytes;
}

// The text of the whole document without the records listed.
std::string textWithout(std::initializer_list<std::size_t> missing) {
    writer::Document document = fixture();
    for (auto n = missing.end(); n != missing.begin();) {
        --n;
        document.records.erase(document.records.begin() + static_cast<std::ptrdiff_t>(*n));
    }
    return moduleText(writer::build(document)).value();
}

struct Case {
    const char *name;
    std::function<Bytes()> make;
    std::size_t recovered;
    std::size_t inIndex;
    std::size_t pastEnd;
    bool salvaged;
    bool layoutSupplied;
    bool countSupplied;
    std::function<std::string()> text;  // what the module reads from the image
};

TEST(SalvageDamage, EveryCaseHasOneDefinedResult) {
    const std::size_t n = records();
    std::mt19937 random(13);
    const Bytes cutAt90 = writer::truncate(writer::build(fixture()), textStart(fixture(), 90) + 3);
    const auto cutText = [&] { return moduleText(salvage(cutAt90)->image).value(); };
    const auto wholeText = [] { return textWithout({}); };
    const Case cases[] = {
        {"zero-filled tail, read as the same cut", [] { return overwrittenTail([] { return 0; }); },
         91, 0, 39, true, true, true, cutText},
        {"cut, and an entry inside a window pointing into the index",
         [&] {
             Bytes bytes = cutAt90;
             const std::size_t entry = writer::file::kIndexStart + writer::file::kEntrySize * 60;
             const std::size_t intoTheIndex = writer::file::kEntrySize * 80;  // from 38
             bytes[entry + writer::file::kEntryTextOffset] = intoTheIndex & 0xFF;
             bytes[entry + writer::file::kEntryTextOffset + 1] = intoTheIndex >> 8;
             return bytes;
         },
         91, 0, 39, true, true, true, cutText},
        {"cut, and the first entry pointing past the end",
         [&] {
             Bytes bytes = cutAt90;
             bytes[writer::file::kIndexStart + writer::file::kEntryTextOffset + 3] = 0x7F;
             return bytes;
         },
         // Mended from the entries after it, as the next case.
         91, 0, 39, true, true, true, cutText},
        {"random tail", [&] { return overwrittenTail([&] { return std::uint8_t(random()); }); }, 0,
         0, 0, true, true, true, nullptr},
        // A window's first offset that cannot be right is mended from the texts after it.
        {"window's first entry past the end",
         [] { return damaged([](auto &d) { d.textOffset[50] = 0x7FFFFFF0; }); }, n, 0, 0, true,
         false, false, wholeText},
        {"first entry into the index",
         [] { return damaged([](auto &d) { d.textOffset[0] = 20; }); }, n, 0, 0, true, false, false,
         wholeText},
        {"offset inside a window, which readers do not use",
         [] { return damaged([](auto &d) { d.textOffset[60] = 0x7FFFFFF0; }); }, n, 0, 0, true,
         false, false, wholeText},
        {"record count larger than the index",
         [] { return damaged([](auto &d) { d.recordCount = 500; }); }, n, 0, 0, true, false, true,
         wholeText},
        {"record count a little larger than the index",
         [] { return damaged([](auto &d) { d.recordCount = 170; }); }, n, 0, 0, true, false, true,
         wholeText},
        {"negative record count", [] { return damaged([](auto &d) { d.recordCount = 0x8001; }); },
         n, 0, 0, true, false, true, wholeText},
        {"start record past the count",
         [] { return damaged([](auto &d) { d.startRecord = 200; }); }, n, 0, 0, true, false, false,
         wholeText},
        {"text too long to count",
         [] { return damaged([](auto &d) { d.textLength[50] = 40000; }); }, n - 1, 0, 0, true,
         false, false, [] { return textWithout({50}); }},
        {"last text longer than the file, layout area in place",
         [] { return damaged([](auto &d) { d.textLength[129] = 30000; }); }, n, 0, 0, true, false,
         false, wholeText},
        {"index zeroed from record 60, layout area in place", zeroedIndex, 60, n - 60, 0, true,
         false, false,
         [] { return moduleText(writer::build(firstRecords(fixture(), 60))).value(); }},
        {"layout area present, index cut", layoutAfterCutIndex, 0, 0, 0, false, false, false,
         nullptr},
        {"signature damaged", [] { return damaged([](auto &d) {
                                       d.signature = {'P', 'W'};
                                   }); }, 0,
         0, 0, false, false, false, nullptr},
        {"header cut", [] { return damaged([](auto &d) { d.truncateAt = 30; }); }, 0, 0, 0, false,
         false, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.make();
        const Result first = salvage(bytes);
        const Result again = salvage(bytes);
        ASSERT_EQ(first.ok(), again.ok());
        ASSERT_EQ(first.ok(), c.salvaged)
            << (first ? describe(first->report) : first.error().reason);
        if (!first.ok()) continue;
        EXPECT_EQ(first->image, again->image);
        const Report &report = first->report;
        const std::optional<std::string> text = moduleText(first->image);
        ASSERT_TRUE(text) << "the module refuses the image";
        EXPECT_EQ(report.layoutSupplied, c.layoutSupplied) << describe(report);
        EXPECT_EQ(report.recordCountSupplied, c.countSupplied) << describe(report);
        if (!c.text) continue;  // noise in place of texts: only the module's reading is defined
        EXPECT_EQ(report.recordsRecovered, c.recovered) << describe(report);
        EXPECT_EQ(report.droppedInIndex, c.inIndex) << describe(report);
        EXPECT_EQ(report.droppedPastEnd, c.pastEnd) << describe(report);
        EXPECT_EQ(*text, c.text());
    }
}

}  // namespace
}  // namespace qaw::salvage::test
