/*
 * Compares what build() writes with bytes worked out by hand, then tries its flags, its deliberate
 * damage and its limits. smallDocument() and smallDocumentBytes() describe the same file from both
 * sides and must be changed together, since the damage and truncation tests patch or cut the
 * expected bytes. Numbers are stored low byte first; the header takes 38 bytes, each index entry
 * 11 and the layout area 347, and the offsets in the tests are sums of these.
 */
#include <qaw/writer/document.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "printers.h"

namespace qaw::writer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Three records: indents, an explicit flags byte, an empty text, a layout that differs from
// the default and a start record other than 0.
Document smallDocument() {
    Document doc;
    // The four values are page width, left margin, right margin and scale, as the expected bytes
    // show.
    doc.layout = {850, 120, 90, 100};
    doc.startRecord = 1;
    doc.records.resize(3);
    doc.records[0].leftIndent = 2;
    doc.records[0].rightIndent = -1;
    // The text takes four bytes: two letters and the pair FF 01 that ends the paragraph.
    doc.records[0].text.chars("Hi").paragraphEnd();
    doc.records[1].rightIndent = 3;
    doc.records[1].flags = 0x21;
    doc.records[1].text.chars("x");
    return doc;
}

// smallDocument() as a reader must find it, worked out by hand: texts at 38 + 3 * 11 = 71,
// five bytes of them, the layout area at 76, 347 bytes long.
Bytes smallDocumentBytes() {
    // Offset A is where the texts start, and B is their length: 71 + 5 = 76, where the layout area
    // begins. Text offsets in the entries count from the index at 38, so 33 means 71 and 37 means
    // 75. The empty record 2 has 38, the end of the texts. Its flags repeat the 0x21 of record 1,
    // whose text switches nothing.
    Bytes file = {
        'T', 'B', 'W',  'P',  0,   0, 0,  0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0,  // 0..18
        0,   0,   0,    0,    0,   0, 0,  0,                                      // 19..26
        71,  0,   0,    0,                                                        // layout offset A
        5,   0,   0,    0,                                                        // layout offset B
        0,   0,   0,                                                              // 35..37
        0,   0,   2,    0xFF, 4,   0, 33, 0, 0, 0, 0x00,                          // record 0
        0,   0,   0,    3,    1,   0, 37, 0, 0, 0, 0x21,                          // record 1
        0,   0,   0,    0,    0,   0, 38, 0, 0, 0, 0x21,                          // record 2
        'H', 'i', 0xFF, 0x01, 'x',                                                // texts
    };
    // Bytes not set below stay zero. The start record takes two bytes at 341 and the count four at
    // 343, which ends the area at 347.
    Bytes layout(347, 0);
    layout[4] = 0x52, layout[5] = 0x03;  // page width 850
    layout[6] = 120;                     // left margin
    layout[8] = 90;                      // right margin
    layout[26] = 100;                    // scale
    layout[341] = 1;                     // start record
    layout[343] = 3;                     // record count
    file.insert(file.end(), layout.begin(), layout.end());
    return file;
}

TEST(Build, SmallDocumentByteForByte) {
    const Bytes expected = smallDocumentBytes();
    // This checks the hand-made bytes themselves, so that a slip in them is not taken for an error
    // in build().
    ASSERT_EQ(expected.size(), 76u + 347u);
    EXPECT_EQ(build(smallDocument()), expected);
}

TEST(Build, EmptyDocumentIsHeaderAndLayoutArea) {
    const Bytes file = build(Document{});
    ASSERT_EQ(file.size(), 38u + 347u);
    // With no records, the texts would start right after the header and take no bytes, so A is 38
    // and B is 0.
    EXPECT_EQ(Bytes(file.begin() + 27, file.begin() + 35), (Bytes{38, 0, 0, 0, 0, 0, 0, 0}));
    // Default layout: 850, 100, 100 at scale 100; no records.
    EXPECT_EQ(Bytes(file.begin() + 38 + 4, file.begin() + 38 + 10),
              (Bytes{0x52, 0x03, 100, 0, 100, 0}));
    EXPECT_EQ(file[38 + 26], 100);
    EXPECT_EQ(Bytes(file.begin() + 38 + 341, file.end()), (Bytes{0, 0, 0, 0, 0, 0}));
}

std::vector<int> flagsOf(const Bytes &file, std::size_t records) {
    std::vector<int> flags;
    // The flags are the last byte of an entry: for record 1, 38 + 11 + 10 = 59. The caller must
    // not ask for more records than the file has.
    for (std::size_t n = 0; n < records; ++n) flags.push_back(file[38 + 11 * n + 10]);
    return flags;
}

// Leaving flags unset makes build() work the byte out from the records before; a given value is
// written as it stands.
Record withText(const Text &text, std::optional<std::uint8_t> flags = std::nullopt) {
    Record record;
    record.text = text;
    record.flags = flags;
    return record;
}

TEST(Build, UnsetFlagsCarryTheAttributesLeftOnBefore) {
    struct Row {
        const char *name;
        std::vector<Record> records;
        std::vector<int> flags;
    };
    // The first two bytes form one code, so the next pair, FF 80, is read as bold switched on.
    // Pairing from the second byte instead would miss it.
    const Bytes pairThenBold = {0xFF, 0xFF, 0xFF, 0x80};
    // Codes 0x20..0x3F take two parameter bytes, escapes among them; the codes after them,
    // italic and (after 0x40, which takes none) superscript, count.
    const Bytes parameters = {0xFF, 0x21, 0xFF, 0xFF, 0x80, 0xFF, 0x22, 0x05, 0xFF, 0x85,
                              0xFF, 0x20, 0xFF, 0x80, 0xFF, 0x3F, 0xFF, 0x83, 0xFF, 0x24,
                              '2',  0x00, 0xFF, 0x81, 0xFF, 0x40, 0xFF, 0x84};
    // A record's flags are the state before its own text. In the first row bold is left on for
    // record 1, which swaps it for italic, so record 2 gets 0x02. With set flags, 0x10 discards
    // the earlier bold, and superscript off with subscript on leaves 0x08. In the last row code
    // 0x20 takes FF 80 as its parameters, so bold stays off; italic 0x02 and superscript 0x10 make
    // 0x12.
    const std::vector<Row> rows = {
        {"on and off across records",
         {withText(Text().on(Attribute::Bold).chars("a")),
          withText(Text().chars("b").off(Attribute::Bold).on(Attribute::Italic)),
          withText(Text().chars("c"))},
         {0x00, 0x01, 0x02}},
        {"all six, then all off",
         {withText(Text()
                       .on(Attribute::Bold)
                       .on(Attribute::Italic)
                       .on(Attribute::Subscript)
                       .on(Attribute::Superscript)
                       .on(Attribute::Underline)
                       .on(Attribute::Strike)),
          withText(Text()
                       .off(Attribute::Bold)
                       .off(Attribute::Italic)
                       .off(Attribute::Subscript)
                       .off(Attribute::Superscript)
                       .off(Attribute::Underline)
                       .off(Attribute::Strike)),
          withText(Text())},
         {0x00, 0x7B, 0x00}},
        {"the first record's flags are the starting state",
         {withText(Text().on(Attribute::Strike), 0x20), withText(Text())},
         {0x20, 0x60}},
        {"set flags restart the count",
         {withText(Text().on(Attribute::Bold)),
          withText(Text().off(Attribute::Superscript).on(Attribute::Subscript), 0x10),
          withText(Text())},
         {0x00, 0x10, 0x08}},
        {"an 0xFF pair is one code",
         {withText(Text().raw(pairThenBold)), withText(Text())},
         {0x00, 0x01}},
        {"parameter bytes are not codes",
         {withText(Text().raw(parameters)), withText(Text())},
         {0x00, 0x12}},
    };
    for (const Row &row : rows) {
        Document doc;
        doc.records = row.records;
        EXPECT_EQ(flagsOf(build(doc), row.records.size()), row.flags) << row.name;
    }
}

TEST(Build, EachDamageChangesOnlyItsField) {
    struct Patch {
        std::size_t at;
        Bytes bytes;
    };
    struct Row {
        const char *name;
        Damage damage;
        std::vector<Patch> patches;
    };
    // Patch positions are absolute in the small document: entries start at 38, 49 and 60, and the
    // layout area at 76.
    std::vector<Row> rows(7);
    rows[0] = {"signature", {}, {{2, {'P', 'W'}}}};
    rows[0].damage.signature = std::array<std::uint8_t, 2>{'P', 'W'};
    rows[1] = {"layout offset A", {}, {{27, {0xF0, 0xFF, 0xFF, 0xFF}}}};
    rows[1].damage.layoutOffsetA = 0xFFFFFFF0u;
    rows[2] = {"layout offset B", {}, {{31, {0xE8, 0x03, 0, 0}}}};
    rows[2].damage.layoutOffsetB = 1000;
    rows[3] = {"start record", {}, {{76 + 341, {0xFF, 0xFF}}}};
    rows[3].damage.startRecord = -1;
    rows[4] = {"record count", {}, {{76 + 343, {0x00, 0x80, 0, 0}}}};
    // 0x8000 is one more than the largest count build() accepts from real records, and is written
    // into the field without adding any.
    rows[4].damage.recordCount = 0x8000;
    rows[5] = {"text offset", {}, {{49 + 6, {0x88, 0x13, 0, 0}}}};
    rows[5].damage.textOffset = {{1, 5000}};
    rows[6] = {"text lengths", {}, {{38 + 4, {0, 0}}, {60 + 4, {0x40, 0x9C}}}};
    // The lengths change while the texts stay in place: record 0 claims nothing for its four
    // bytes, and the empty record 2 claims 40000, which is 0x9C40.
    rows[6].damage.textLength = {{0, 0}, {2, 40000}};
    for (const Row &row : rows) {
        Bytes expected = smallDocumentBytes();
        for (const Patch &patch : row.patches) {
            // The patch overwrites bytes in place, so the file keeps its size and a change
            // anywhere else shows up in the comparison.
            std::copy(patch.bytes.begin(), patch.bytes.end(), expected.begin() + patch.at);
        }
        EXPECT_EQ(build(smallDocument(), row.damage), expected) << row.name;
    }
}

TEST(Build, TruncationKeepsAPrefix) {
    const Bytes whole = smallDocumentBytes();
    // The sizes cover an empty file, a cut in the signature, one that loses the last text byte at
    // offset 75, one byte short of whole, and sizes at and past the end, which change nothing.
    for (std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{75}, whole.size() - 1,
                             whole.size(), whole.size() + 10}) {
        const Bytes prefix(whole.begin(), whole.begin() + std::min(size, whole.size()));
        Damage damage;
        damage.truncateAt = size;
        EXPECT_EQ(build(smallDocument(), damage), prefix) << size;
        EXPECT_EQ(truncate(whole, size), prefix) << size;
    }
}

TEST(Build, LimitsOnTextsAndRecords) {
    Document doc;
    doc.records.resize(2);
    // chars() appends, so the steps below build on this text: 32767 bytes, then 32768, then 65536.
    doc.records[1].text.chars(std::string(32767, 'a'));
    EXPECT_NO_THROW(build(doc));

    doc.records[1].text.chars("a");  // 32768 bytes
    EXPECT_THROW(build(doc), std::length_error);
    Damage longTexts;
    longTexts.allowLongTexts = true;
    const Bytes file = build(doc, longTexts);
    EXPECT_EQ(file.size(), 38u + 22u + 32768u + 347u);
    // The length 32768 is 0x8000, stored as 00 80 in record 1's entry at 49.
    EXPECT_EQ(file[49 + 4], 0x00);
    EXPECT_EQ(file[49 + 5], 0x80);
    // Record 0 is empty, so record 1's text starts at 38 + 22 = 60 and this is its last byte.
    EXPECT_EQ(file[38 + 22 + 32767], 'a');

    doc.records[1].text.chars(std::string(32768, 'a'));  // 65536 bytes: no length can say it
    EXPECT_THROW(build(doc, longTexts), std::length_error);

    Damage missing;
    // The document has records 0 and 1, so damage to record 2 has nothing to apply to. The long
    // text is cleared first, so that the length limit cannot be what throws.
    missing.textLength = {{2, 0}};
    doc.records[1].text = Text();
    EXPECT_THROW(build(doc, missing), std::invalid_argument);
    // The damage is reset so that the bad text offset alone must cause the second exception.
    missing = {};
    missing.textOffset = {{5, 0}};
    EXPECT_THROW(build(doc, missing), std::invalid_argument);

    Document many;
    many.records.resize(32767);
    const Bytes most = build(many);
    EXPECT_EQ(most.size(), 38u + 11u * 32767u + 347u);
    // The last four bytes are the record count: 32767 is 0x7FFF, stored as FF 7F 00 00. One record
    // more goes past the limit.
    EXPECT_EQ(most[most.size() - 4], 0xFF);
    EXPECT_EQ(most[most.size() - 3], 0x7F);
    many.records.emplace_back();
    EXPECT_THROW(build(many), std::length_error);
}

}  // namespace
}  // namespace qaw::writer
