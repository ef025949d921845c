/*
 * Builds documents in many file shapes and checks that a reader gets the same content from each of
 * them. The path is a Document with a FileShape through build() to bytes, then through
 * readersView(), which decodes those bytes by the writer's offset table into a value that can be
 * compared. Further tests cover how shapes are drawn from seeds, how a new scale rewrites the raw
 * columns, how Damage acts on a shaped file, and how an @foreign markup line becomes a FileShape.
 */
#include <qaw/writer/document.h>
#include <qaw/writer/markup.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "printers.h"

namespace qaw::writer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads little-endian by starting from the highest byte: 34 12 becomes 0x12, then 0x1234. The
// width may be at most 4, and at() throws when an offset leads outside the file.
std::uint32_t get(const Bytes &file, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | file.at(at + i);
    return value;
}

// What a reader takes from a file, by the writer's own table: the columns, the start
// record, the count as a reader compares it, and each record's indents, flags and text.
// A window's texts must follow one another, since a reader seeks only to a window's
// first text (and to the start record's).
struct ReadersView {
    // These are columns after scaling, not raw values, so files written at different scales can
    // still compare equal.
    std::int16_t width = 0, left = 0, right = 0;
    std::int16_t startRecord = 0;
    std::int16_t count = 0;
    std::vector<Record> records;
    bool operator==(const ReadersView &) const = default;
};

void PrintTo(const ReadersView &v, std::ostream *os) {
    *os << "{columns " << v.width << "/" << v.left << "/" << v.right << ", start " << v.startRecord
        << ", count " << v.count << ", records";
    for (const Record &r : v.records) {
        *os << ' ';
        PrintTo(r, os);
    }
    *os << '}';
}

ReadersView readersView(const Bytes &file) {
    ReadersView v;
    // The layout area starts at the sum of the two header fields. Reading just one of them would
    // fail on shapes that split the offset.
    const std::uint32_t layout =
        get(file, file::kLayoutOffsetA, 4) + get(file, file::kLayoutOffsetB, 4);
    const auto scale = static_cast<std::int16_t>(get(file, layout + file::kScale, 2));
    auto columns = [&](std::size_t at) {
        // The product is formed in 32 bits and the division cuts toward zero: raw 700 at scale 100
        // gives 70000 / 1000 = 70.
        return static_cast<std::int16_t>(static_cast<std::int16_t>(get(file, layout + at, 2)) *
                                         std::int32_t{scale} / 1000);
    };
    v.width = columns(file::kPageWidth);
    v.left = columns(file::kLeftMargin);
    v.right = columns(file::kRightMargin);
    v.startRecord = static_cast<std::int16_t>(get(file, layout + file::kStartRecord, 2));
    // Only the low two of the count's four bytes are read, so high bits set by a shape do not
    // change the view.
    v.count = static_cast<std::int16_t>(get(file, layout + file::kRecordCount, 2));
    std::size_t windowNext = 0;
    for (std::int16_t n = 0; n < v.count; ++n) {
        const std::size_t entry = file::kIndexStart + file::kEntrySize * n;
        Record r;
        r.leftIndent = static_cast<std::int8_t>(file.at(entry + file::kEntryLeftIndent));
        r.rightIndent = static_cast<std::int8_t>(file.at(entry + file::kEntryRightIndent));
        // Bits that readers ignore are masked off, since a shape may fill them with anything. The
        // result is always set, even where the document left the flags unset; that is harmless
        // because views are compared with views, not with the document's records.
        r.flags = file.at(entry + file::kEntryFlags) & ~file::kIgnoredFlagBits;
        const std::size_t length = get(file, entry + file::kEntryTextLength, 2);
        const std::size_t at = file::kTextBase + get(file, entry + file::kEntryTextOffset, 4);
        // An index window is 50 records. With 130 records and start record 60, the records 0, 50,
        // 100 and 60 may lie anywhere, while 61 must begin where 60 ended.
        if (n % 50 != 0 && n != v.startRecord) {
            EXPECT_EQ(at, windowNext) << "record " << n << " does not follow the one before";
        }
        windowNext = at + length;
        r.text.raw(std::span(file).subspan(at, length));
        v.records.push_back(std::move(r));
    }
    return v;
}

// 130 records, so three windows; texts of varied lengths, some empty; a start record in
// the second window.
Document longDocument() {
    Document doc;
    doc.layout = {700, 80, 60, 100};
    doc.startRecord = 60;
    for (int n = 0; n < 130; ++n) {
        Record r;
        r.leftIndent = static_cast<std::int8_t>(n % 7);
        if (n % 11 != 0) r.text.chars(std::string(static_cast<std::size_t>(n % 23), 'a' + n % 26));
        if (n % 9 == 0) r.text.on(Attribute::Bold);
        r.text.paragraphEnd();
        doc.records.push_back(std::move(r));
    }
    return doc;
}

// Covers three kinds of record: one with a paragraph end, one with flags but no end, and one left
// empty with unset flags.
Document smallDocument() {
    Document doc;
    doc.records.resize(3);
    doc.records[0].text.chars("Hi").paragraphEnd();
    doc.records[1].flags = 0x21;
    doc.records[1].text.chars("x");
    return doc;
}

// Takes the document by value, so a caller can shape the same original again and again.
Document shaped(Document doc, const FileShape &shape) {
    doc.shape = shape;
    return doc;
}

// The first nine shapes each change a single choice, which ties a failure to that choice; the 300
// seeded ones mix them. All seeds are fixed, so a failure repeats on the next run.
std::vector<FileShape> shapes() {
    std::vector<FileShape> result;
    auto add = [&](auto change) {
        FileShape s;
        s.seed = 7;
        change(s);
        result.push_back(s);
    };
    add([](FileShape &s) { s.randomDiscarded = true; });
    add([](FileShape &s) { s.layoutPlace = LayoutPlace::BeforeTexts; });
    add([](FileShape &s) { s.layoutPlace = LayoutPlace::BetweenTexts; });
    add([](FileShape &s) { s.slack = 300; });
    add([](FileShape &s) { s.shuffleWindows = true; });
    add([](FileShape &s) { s.countHighBits = 0xFFFF; });
    add([](FileShape &s) { s.scale = 250; });
    add([](FileShape &s) { s.scale = -7; });
    add([](FileShape &s) { s.splitOffsets = true; });
    for (std::uint64_t seed = 0; seed < 300; ++seed) result.push_back(foreignShape(seed));
    return result;
}

TEST(Shape, EveryShapeReadsAsTheWritersOwn) {
    for (const Document &doc : {smallDocument(), longDocument(), Document{}}) {
        // The file built with the default shape is the reference; the empty Document{} brings in
        // the case of no records.
        const ReadersView own = readersView(build(doc));
        for (const FileShape &shape : shapes()) {
            const Bytes file = build(shaped(doc, shape));
            EXPECT_EQ(readersView(file), own) << "seed " << shape.seed;
            // The view drops the count's upper half, so without this check a build that never
            // wrote those bits would pass unnoticed.
            if (shape.countHighBits != 0) {
                const std::uint32_t layout =
                    get(file, file::kLayoutOffsetA, 4) + get(file, file::kLayoutOffsetB, 4);
                EXPECT_EQ(get(file, layout + file::kRecordCount + 2, 2), shape.countHighBits);
            }
        }
    }
}

// Each choice is made somewhere among a few dozen seeds, so that tests drawing shapes
// from seeds meet them all.
TEST(Shape, ForeignShapesMixEveryChoice) {
    std::set<LayoutPlace> places;
    std::set<std::size_t> slacks;
    std::set<bool> shuffled, split;
    // An unset scale counts as one of the distinct values here.
    std::set<std::optional<std::int16_t>> scales;
    bool countBits = false;
    std::set<Bytes> firstBytes;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        const FileShape s = foreignShape(seed);
        EXPECT_TRUE(s.randomDiscarded);
        places.insert(s.layoutPlace), slacks.insert(s.slack), shuffled.insert(s.shuffleWindows);
        split.insert(s.splitOffsets), scales.insert(s.scale);
        countBits = countBits || s.countHighBits != 0;
        const Bytes file = build(shaped(smallDocument(), s));
        firstBytes.insert({file.begin(), file.begin() + 2});
    }
    EXPECT_EQ(places.size(), 3u);
    EXPECT_GE(slacks.size(), 3u);
    EXPECT_EQ(shuffled.size(), 2u);
    EXPECT_EQ(split.size(), 2u);
    EXPECT_GE(scales.size(), 5u);
    EXPECT_TRUE(countBits);
    // The two bytes before the signature are drawn from the seed. A few of the 40 pairs may
    // coincide by chance, hence 35 and not 40.
    EXPECT_GE(firstBytes.size(), 35u);
}

TEST(Shape, TheSameSeedGivesTheSameFile) {
    const Document doc = shaped(longDocument(), foreignShape(12));
    EXPECT_EQ(build(doc), build(doc));
    EXPECT_NE(build(doc), build(shaped(longDocument(), foreignShape(13))));
}

// Raw values at the new scale give the same columns; a scale at which a column count
// cannot be written in 16 bits leaves the document's own layout.
TEST(Shape, ScaleChangesRawValuesNotColumns) {
    struct Case {
        std::int16_t scale;
        Layout expected;
    };
    // Raw values are rounded away from zero so that the reader's truncation gives the column back:
    // 85 at scale 3 needs 28334, since 28333 * 3 / 1000 is only 84. At scale 1 the width alone is
    // too large, yet all four fields stay as they were.
    const Case cases[] = {
        {250, {340, 40, 40, 250}},
        {-1000, {-85, -10, -10, -1000}},
        {3, {28334, 3334, 3334, 3}},
        {1, {850, 100, 100, 100}},  // 85,000 does not fit
    };
    for (const Case &c : cases) {
        FileShape shape;
        shape.scale = c.scale;
        const Bytes file = build(shaped(Document{}, shape));
        // Counting back from the end works because only the scale is changed here, which leaves
        // the layout area last in the file.
        const std::size_t layout = file.size() - file::kLayoutAreaSize;
        const Layout written{static_cast<std::int16_t>(get(file, layout + file::kPageWidth, 2)),
                             static_cast<std::int16_t>(get(file, layout + file::kLeftMargin, 2)),
                             static_cast<std::int16_t>(get(file, layout + file::kRightMargin, 2)),
                             static_cast<std::int16_t>(get(file, layout + file::kScale, 2))};
        EXPECT_EQ(written, c.expected) << "scale " << c.scale;
    }
}

TEST(Shape, DamageOverridesTheShapedFields) {
    Damage damage;
    damage.recordCount = 2;
    damage.textOffset[1] = 0;
    const Document doc = shaped(smallDocument(), foreignShape(3));
    const Bytes file = build(doc, damage);
    const std::size_t layout =
        get(file, file::kLayoutOffsetA, 4) + get(file, file::kLayoutOffsetB, 4);
    // All four bytes are read, so high bits from the shape must not survive beside the damaged
    // count.
    EXPECT_EQ(get(file, layout + file::kRecordCount, 4), 2u);
    EXPECT_EQ(get(file, file::kIndexStart + file::kEntrySize + file::kEntryTextOffset, 4), 0u);
    damage.truncateAt = 100;
    // Truncation comes after all other changes: the result is the first damaged file cut to 100
    // bytes, which also relies on the seed giving the same bytes again.
    EXPECT_EQ(build(doc, damage), truncate(file, 100));
}

TEST(Shape, MarkupForeignLine) {
    // The seed supplies a whole shape and the named settings then replace single fields of it, so
    // the expected value is built in that order.
    FileShape expected = foreignShape(41);
    expected.layoutPlace = LayoutPlace::BetweenTexts;
    expected.slack = 9;
    expected.shuffleWindows = true;
    expected.countHighBits = 0x8001;
    expected.scale = 500;
    expected.splitOffsets = false;
    expected.randomDiscarded = false;
    EXPECT_EQ(parseMarkup("@foreign seed=41 layout=between slack=9 order=shuffled "
                          "count-high=0x8001 scale=500 offsets=writer discarded=writer\nx\n")
                  .shape,
              expected);
    EXPECT_EQ(parseMarkup("@foreign seed=41\n").shape, foreignShape(41));
    EXPECT_EQ(parseMarkup("x\n").shape, FileShape{});

    const std::pair<const char *, const char *> errors[] = {
        {"@foreign colour=red\n", "line 1: @foreign has no setting 'colour'"},
        {"@foreign layout=middle\n",
         "line 1: @foreign layout=middle: the choices are after, before, between"},
        {"@foreign seed=1\n\n@foreign seed=2\n",
         "line 3: a second @foreign line (the first is line 1)"},
        {"@foreign seed=-1\n", "line 1: the seed -1 is not 0 to 9223372036854775807"},
    };
    for (const auto &[source, message] : errors) {
        try {
            parseMarkup(source);
            ADD_FAILURE() << source;
        } catch (const MarkupError &e) {
            // The whole text is compared, line prefix included, so a change of wording in these
            // messages has to be made here as well.
            EXPECT_STREQ(e.what(), message);
        }
    }
}

}  // namespace
}  // namespace qaw::writer
