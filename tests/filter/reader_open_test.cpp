// Opening a document and moving the record window.
#include <gtest/gtest.h>

#include <qaw/writer/document.h>

#include <array>
#include <cstring>

#include "input/stream_block.h"
#include "reader/reader.h"
#include "support/session.h"

namespace qaw::test {
namespace {

using writer::Document;

// Position of record n's text in a built document, read back from its index entry.
std::uint32_t textPosition(const std::vector<std::uint8_t> &bytes, int n) {
    // The index starts after a 38-byte header, with 11 bytes per record, and the text offset sits
    // at byte 6 of an entry. For record 75 that gives 38 + 825 + 6 = 869, so bytes 869 to 872 hold
    // it, low byte first.
    const std::size_t at = 38 + 11 * static_cast<std::size_t>(n) + 6;
    // The stored offset counts from the end of the header, hence the 38 added back. The top byte
    // is widened to unsigned before its shift, because a value of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return 38u + (bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                  static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

TEST(Open, SignatureIsTheTwoBytesAtOffsetTwo) {
    struct Row {
        std::array<std::uint8_t, 4> head;
        std::int16_t result;
    };
    // The first two bytes may hold anything, zero and 0xFF included. The other rows show that both
    // letters and their order count, and that WP at offset 0 does not stand in for WP at offset 2.
    for (Row row : {Row{{'T', 'B', 'W', 'P'}, 0},
                    {{0x00, 0xFF, 'W', 'P'}, 0},
                    {{'T', 'B', 'P', 'W'}, -1},
                    {{'T', 'B', 'W', 'Q'}, -1},
                    {{'W', 'P', 'x', 'x'}, -1}}) {
        auto bytes = writer::build(numberedDocument(1));
        // Four bytes are replaced and the rest stays a sound document, so the result of each row
        // depends on the signature alone.
        std::copy(row.head.begin(), row.head.end(), bytes.begin());
        Session s(bytes);
        EXPECT_EQ(s.open(), row.result) << row.head[2] << row.head[3];
    }
}

TEST(Open, ShortFilesAreRefused) {
    for (std::size_t size : {0, 1, 2, 3}) {
        Session s(writer::truncate(writer::build(numberedDocument(1)), size));
        EXPECT_EQ(s.open(), -1) << size;
        EXPECT_TRUE(s.recorder.calls.empty());
    }
}

// A caller may read the info block after a refused open too, so it has to be written before the
// signature decides the result. The selector number and the spacing are likewise set on both
// outcomes.
TEST(Open, OpenInfoIsFilledEvenWhenTheSignatureIsWrong) {
    const std::uint8_t expected[18] = {120, 0,   0,   0,   0x00, 0x01, 0x01, 0x00, 'Q',
                                       '&', 'A', ' ', 'W', 'r',  'i',  't',  'e',  0};
    for (bool good : {true, false}) {
        auto bytes = writer::build(numberedDocument(1));
        if (!good) bytes[3] = 'X';
        Session s(bytes);
        // The block is 18 bytes: eight of numbers, nine characters and a closing zero. It is
        // written from index 1, so the 0xEE at indexes 0 and 19 would show a write on either side
        // of it.
        std::array<std::uint8_t, 21> info;
        info.fill(0xEE);
        EXPECT_EQ(s.open(info.data() + 1), good ? 0 : -1);  // an odd address: no alignment
        EXPECT_EQ(info[0], 0xEE);
        EXPECT_EQ(std::memcmp(info.data() + 1, expected, 18), 0);
        EXPECT_EQ(info[19], 0xEE);
        EXPECT_EQ(s.proc->selectorNumber, 1);
        EXPECT_EQ(s.proc->spacing, 240);
        if (!good) {
            // The refusal does not rewind: the stream stays just past the signature bytes it
            // consumed.
            EXPECT_EQ(qaw::streamTell(s.stream), 4u) << "four bytes taken";
        }
    }
}

TEST(Open, SignatureIsTakenFromWhereTheStreamStands) {
    auto doc = writer::build(numberedDocument(1));
    std::vector<std::uint8_t> shifted = {0, 0, 0};
    shifted.insert(shifted.end(), doc.begin(), doc.end());

    Session plain(shifted);
    // With three zeros in front, offsets 2 and 3 hold a zero and the document's first byte. The
    // open neither searches for the signature nor seeks to find it, so it fails.
    EXPECT_EQ(plain.open(), -1);
    EXPECT_EQ(qaw::streamTell(plain.stream), 4u);
    EXPECT_EQ(plain.file.seeks(), 0);

    // A sound document whose bytes 5 and 6 (unused) are not a signature: read from the start
    // it opens, but after three bytes have been taken the open looks at 5 and 6 and refuses.
    auto marked = doc;
    marked[5] = 'x';
    marked[6] = 'y';
    Session fromStart(marked);
    EXPECT_EQ(fromStart.open(), 0);
    Session s(marked);
    for (int i = 0; i < 3; ++i) readByte(s.stream);
    EXPECT_EQ(s.open(), -1);
    // Three bytes taken by the loop and four by the open. A seek back to the start would have
    // found the good signature and opened the document.
    EXPECT_EQ(qaw::streamTell(s.stream), 7u);
}

TEST(Open, LayoutIsScaledInSixteenBits) {
    struct Row {
        std::int16_t width, left, right, scale;
        std::int16_t pageWidth, leftMargin, rightMargin, rightLimit;
    };
    // Each size is multiplied by the scale and divided by 1000. The product needs more than
    // sixteen bits (850 * 100 = 85000, giving 85), and the quotient drops its fraction toward
    // zero, so -15 at scale 100 gives -1. The result is then cut to sixteen bits: 30000 * 30000 /
    // 1000 = 900000 is stored as -17504. The right limit is the page width less the right margin,
    // cut the same way.
    for (Row row : {Row{850, 120, 90, 100, 85, 12, 9, 76},
                    {850, -15, 90, 100, 85, -1, 9, 76},
                    {850, 120, 90, 0, 0, 0, 0, 0},
                    {30000, 1, 1, 30000, static_cast<std::int16_t>(900000 & 0xFFFF), 30, 30,
                     static_cast<std::int16_t>((900000 & 0xFFFF) - 30)},
                    {100, 10, 10, 1000, 100, 10, 10, 90}}) {
        Document doc = numberedDocument(1);
        doc.layout = {row.width, row.left, row.right, row.scale};
        Session s(writer::build(doc));
        ASSERT_EQ(s.open(), 0);
        EXPECT_EQ(s.proc->pageWidth, row.pageWidth) << row.width << "x" << row.scale;
        EXPECT_EQ(s.proc->leftMargin, row.leftMargin);
        EXPECT_EQ(s.proc->rightMargin, row.rightMargin);
        EXPECT_EQ(s.proc->rightLimit, row.rightLimit);
    }
}

// With no records, start record 0 equals the count and so names the sentinel, an entry with no
// text and position 0. The read then has nothing to replay and goes from the start sequence
// straight to the end of the document.
TEST(Open, EmptyDocumentOpensOnTheEndSentinel) {
    Session s(writer::build(Document{}));
    ASSERT_EQ(s.open(), 0);
    EXPECT_EQ(s.proc->recordIndex, 0);
    EXPECT_EQ(s.proc->bytesLeft, 0);
    EXPECT_EQ(s.proc->leftColumn, s.proc->leftMargin);
    EXPECT_EQ(s.proc->rightColumn, s.proc->rightLimit);
    EXPECT_TRUE(s.recorder.calls.empty());
    EXPECT_EQ(qaw::streamTell(s.stream), 0u);
    EXPECT_EQ(s.read(), 0);
    auto expected = startSequence(0, 0, 0, 0, 240, 1);
    expected.push_back(documentEnd());
    EXPECT_EQ(s.recorder.calls, expected);
}

TEST(Open, StartRecordBounds) {
    struct Row {
        int count;
        std::int16_t start;
        std::int16_t result;
    };
    // A start equal to the count is valid and means the end of the document; one more is refused.
    // Negative starts are refused here, although gotoRecord takes a negative number as record 0.
    for (Row row :
         {Row{0, 1, -1}, {10, 10, 0}, {10, 11, -1}, {10, -1, -1}, {10, -32768, -1}, {10, 9, 0}}) {
        writer::Damage damage;
        damage.startRecord = row.start;
        Session s(writer::build(numberedDocument(row.count), damage));
        EXPECT_EQ(s.open(), row.result) << row.count << " start " << row.start;
        if (row.result == 0 && row.start == row.count) {
            EXPECT_EQ(qaw::streamTell(s.stream), 0u) << "the sentinel's text position";
        }
    }
}

TEST(Open, StartRecordInTheSecondWindow) {
    Document doc = numberedDocument(200);
    doc.startRecord = 75;
    const auto bytes = writer::build(doc);
    Session s(bytes);
    ASSERT_EQ(s.open(), 0);
    // Windows begin at multiples of 50, so record 75 lies in the one from 50 to 99, at slot 25.
    // The stream must stand at the text of record 75, not of record 50, or the read would replay
    // the wrong lines.
    EXPECT_EQ(s.proc->cacheFirst, 50);
    EXPECT_EQ(s.proc->cacheCount, 50);
    EXPECT_EQ(s.proc->recordIndex, 75);
    EXPECT_EQ(qaw::streamTell(s.stream), textPosition(bytes, 75));
    ASSERT_EQ(s.read(), 0);
    EXPECT_EQ(s.recorder.text().substr(0, 8), "R75\nR76\n");
}

TEST(Open, RecordCountUsesItsLowSixteenBits) {
    struct Row {
        std::uint32_t count;
        std::int16_t result;
    };
    // 0x00010003 counts as 3, and all three records replay. The other two have bit 15 set, which
    // makes them negative as signed sixteen-bit numbers, and the open refuses them.
    for (Row row : {Row{0x00010003u, 0}, {0x8000u, -1}, {0xFFFFu, -1}}) {
        writer::Damage damage;
        damage.recordCount = row.count;
        Session s(writer::build(numberedDocument(3), damage));
        EXPECT_EQ(s.open(), row.result) << std::hex << row.count;
        if (row.result == 0) {
            ASSERT_EQ(s.read(), 0);
            EXPECT_EQ(s.recorder.text(), "R0\nR1\nR2\n");
        }
    }
}

TEST(Open, StartingAttributesAreAnnouncedInTableOrder) {
    struct Row {
        std::uint8_t flags;
        std::uint8_t bits;
        std::vector<Call> calls;
    };
    // Flag bits 0x84 carry no attribute; the other six do. The order of the calls is not the bit
    // order of attributeBits: flag 0x20 becomes bit 0x04, the third lowest, yet its call comes
    // fifth. The open itself makes these calls, before any read.
    const std::vector<Row> rows = {
        {0x84, 0x00, {}},
        {0x7B,
         0x3F,
         {attr(2, true), attr(4, true), attr(11, true), attr(10, true), attr(3, true),
          attr(12, true)}},
        {0x20, 0x04, {attr(3, true)}},
        {0x40, 0x20, {attr(12, true)}},
    };
    for (const Row &row : rows) {
        Document doc = numberedDocument(1);
        doc.records[0].flags = row.flags;
        Session s(writer::build(doc));
        ASSERT_EQ(s.open(), 0);
        EXPECT_EQ(s.recorder.calls, row.calls) << int(row.flags);
        EXPECT_EQ(s.proc->attributeBits, row.bits);
    }
}

TEST(Open, RecordIndentsAreSignedColumns) {
    Document doc = numberedDocument(1);
    doc.records[0].leftIndent = -2;
    doc.records[0].rightIndent = 5;
    Session s(writer::build(doc));
    ASSERT_EQ(s.open(), 0);
    // The left indent is added to the left margin and the right indent is taken from the right
    // limit, so a negative left indent reaches into the margin: column 8.
    EXPECT_EQ(s.proc->leftColumn, 10 - 2);
    EXPECT_EQ(s.proc->rightColumn, 75 - 5);
}

TEST(Window, FiftyRecordsThenTheEnd) {
    const auto bytes = writer::build(numberedDocument(50));
    Session s(bytes);
    ASSERT_EQ(s.open(), 0);
    EXPECT_EQ(s.proc->cacheCount, 50);
    ASSERT_EQ(gotoRecord(49, s.proc), 0);
    // Fifty records fill the first window, which leaves no slot for the sentinel. It gets a window
    // of its own, starting at 50 with a count of 0, and the stream goes to its text position, 0.
    ASSERT_EQ(gotoRecord(50, s.proc), 0);
    EXPECT_EQ(s.proc->cacheFirst, 50);
    EXPECT_EQ(s.proc->cacheCount, 0);
    EXPECT_EQ(s.proc->bytesLeft, 0);
    EXPECT_EQ(qaw::streamTell(s.stream), 0u);
    EXPECT_EQ(gotoRecord(51, s.proc), -1);
}

TEST(Window, EndOfTheDocumentReloadsTheLastWindow) {
    const auto bytes = writer::build(numberedDocument(120));
    Session s(bytes);
    ASSERT_EQ(s.open(), 0);
    ASSERT_EQ(gotoRecord(110, s.proc), 0);
    EXPECT_EQ(s.proc->cacheFirst, 100);
    s.file.clearLog();
    ASSERT_EQ(gotoRecord(120, s.proc), 0);
    EXPECT_EQ(s.proc->cacheFirst, 100);
    EXPECT_EQ(s.proc->cacheCount, 20);
    // Here the sentinel shares the window with records 100 to 119, in slot 20. The reload leaves
    // the stream at the window's first text rather than at the sentinel's position 0, which does
    // no harm to a replay because no bytes are left to read.
    EXPECT_EQ(qaw::streamTell(s.stream), textPosition(bytes, 100));
    EXPECT_EQ(s.proc->recordCache[20].textLength, 0);
    EXPECT_EQ(s.proc->recordCache[20].textPosition, 0u);
    EXPECT_EQ(s.proc->leftColumn, s.proc->leftMargin);
    EXPECT_EQ(s.proc->bytesLeft, 0);
    EXPECT_EQ(windowSlot(s.proc, 120), 20);
    EXPECT_EQ(windowSlot(s.proc, 121), -1);
}

TEST(Window, NegativeRecordMeansRecordZeroAndAHitDoesNotMoveTheStream) {
    Document doc = numberedDocument(3);
    doc.records[0].leftIndent = 4;
    Session s(writer::build(doc));
    ASSERT_EQ(s.open(), 0);
    // Moves the stream off the start of the record's text, so that a seek back to it would show
    // below. After a hit, placing the stream is left to the caller.
    readByte(s.stream);
    const std::uint32_t before = qaw::streamTell(s.stream);
    s.file.clearLog();
    ASSERT_EQ(gotoRecord(-3, s.proc), 0);
    EXPECT_EQ(s.proc->leftColumn, 14);
    EXPECT_EQ(qaw::streamTell(s.stream), before);
    EXPECT_TRUE(s.file.log().empty());
}

}  // namespace
}  // namespace qaw::test

namespace qaw::test {
namespace {

// Every truncation of a document is refused by the open or fails the read.
TEST(Open, EveryTruncationFailsTheOpenOrTheRead) {
    writer::Document doc;
    for (int i = 0; i < 3; ++i) {
        writer::Record record;
        record.text.chars("line " + std::to_string(i)).paragraphEnd();
        doc.records.push_back(record);
    }
    const auto bytes = writer::build(doc);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        Session s(writer::truncate(bytes, size));
        // A cut in the header or the index may already fail the open. Once a shortened document
        // does open, its read has to fail, even when just the last byte is gone.
        if (s.open() != 0) continue;
        EXPECT_EQ(s.read(), -1) << "cut at " << size;
    }
    // The uncut bytes must pass both steps, which shows that the failures above come from the cut
    // and not from the document.
    Session whole(bytes);
    ASSERT_EQ(whole.open(), 0);
    EXPECT_EQ(whole.read(), 0);
}

}  // namespace
}  // namespace qaw::test
