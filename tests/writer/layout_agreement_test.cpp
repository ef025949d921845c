// The public file layout against the writer's own table, which is kept apart as the oracle:
// the two name every field at the same place, and the public readers find in a built
// document what the writer put there, in C as in C++.
#include <qaw/writer/document.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "layout_in_c.h"
#include "qaw/file_layout.h"
#include "qaw/host_records.h"

namespace qaw::writer {
namespace {

TEST(LayoutAgreement, EveryFieldLiesWhereTheWriterPutsIt) {
    struct Field {
        const char *name;
        std::size_t shared;
        std::size_t writer;
    };
    const Field fields[] = {
        {"signature", QAW_SIGNATURE, file::kSignature},
        {"layout offset A", QAW_LAYOUT_OFFSET_A, file::kLayoutOffsetA},
        {"layout offset B", QAW_LAYOUT_OFFSET_B, file::kLayoutOffsetB},
        {"index start", QAW_INDEX_START, file::kIndexStart},
        {"text base", QAW_TEXT_BASE, file::kTextBase},
        {"entry size", QAW_INDEX_ENTRY_SIZE, file::kEntrySize},
        {"entry left indent", QAW_INDEX_ENTRY_LEFT_INDENT, file::kEntryLeftIndent},
        {"entry right indent", QAW_INDEX_ENTRY_RIGHT_INDENT, file::kEntryRightIndent},
        {"entry text length", QAW_INDEX_ENTRY_TEXT_LENGTH, file::kEntryTextLength},
        {"entry text offset", QAW_INDEX_ENTRY_TEXT_OFFSET, file::kEntryTextOffset},
        {"entry flags", QAW_INDEX_ENTRY_FLAGS, file::kEntryFlags},
        {"page width", QAW_LAYOUT_PAGE_WIDTH, file::kPageWidth},
        {"left margin", QAW_LAYOUT_LEFT_MARGIN, file::kLeftMargin},
        {"right margin", QAW_LAYOUT_RIGHT_MARGIN, file::kRightMargin},
        {"scale", QAW_LAYOUT_SCALE, file::kScale},
        {"layout word", QAW_LAYOUT_WORD, file::kLayoutWord},
        {"start record", QAW_LAYOUT_START_RECORD, file::kStartRecord},
        {"record count", QAW_LAYOUT_RECORD_COUNT, file::kRecordCount},
        {"layout area size", QAW_LAYOUT_AREA_SIZE, file::kLayoutAreaSize},
        {"most records", QAW_MAX_RECORDS, file::kMaxRecords},
        {"longest text", QAW_MAX_TEXT_LENGTH, file::kMaxTextLength},
    };
    for (const Field &field : fields) EXPECT_EQ(field.shared, field.writer) << field.name;
}

// Two windows of records with indents, flags and texts of several lengths, on a layout and a
// start record other than the defaults.
Document twoWindows() {
    Document doc;
    doc.layout = {900, 120, -15, 250};
    doc.startRecord = 7;
    doc.records.resize(QAW_INDEX_WINDOW + 3);
    for (std::size_t n = 0; n < doc.records.size(); ++n) {
        Record &record = doc.records[n];
        record.leftIndent = static_cast<std::int8_t>(n % 5) - 2;
        record.rightIndent = static_cast<std::int8_t>(n % 3);
        record.flags = static_cast<std::uint8_t>(n * 37 % 128);
        record.text.chars(std::string(n % 9, static_cast<char>('a' + n % 26))).paragraphEnd();
    }
    return doc;
}

TEST(LayoutAgreement, ThePublicReadersFindWhatTheWriterWrote) {
    const Document doc = twoWindows();
    const std::vector<std::uint8_t> bytes = build(doc);
    const unsigned char *file = bytes.data();

    EXPECT_TRUE(qawBeginsAsDocument(file, bytes.size()));
    const std::uint32_t layout = qawLayoutStart(file);
    ASSERT_EQ(std::size_t{layout} + QAW_LAYOUT_AREA_SIZE, bytes.size());
    const auto field16 = [&](std::size_t at) {
        return static_cast<std::int16_t>(qawRead16(file + layout + at));
    };
    EXPECT_EQ(field16(QAW_LAYOUT_PAGE_WIDTH), doc.layout.pageWidth);
    EXPECT_EQ(field16(QAW_LAYOUT_LEFT_MARGIN), doc.layout.leftMargin);
    EXPECT_EQ(field16(QAW_LAYOUT_RIGHT_MARGIN), doc.layout.rightMargin);
    EXPECT_EQ(field16(QAW_LAYOUT_SCALE), doc.layout.scale);
    EXPECT_EQ(field16(QAW_LAYOUT_START_RECORD), doc.startRecord);
    EXPECT_EQ(qawRead32(file + layout + QAW_LAYOUT_RECORD_COUNT), doc.records.size());

    for (std::uint32_t n = 0; n < doc.records.size(); ++n) {
        const Record &record = doc.records[n];
        const unsigned char *entry = file + qawIndexEntryAt(n);
        EXPECT_EQ(static_cast<std::int8_t>(entry[QAW_INDEX_ENTRY_LEFT_INDENT]), record.leftIndent);
        EXPECT_EQ(static_cast<std::int8_t>(entry[QAW_INDEX_ENTRY_RIGHT_INDENT]),
                  record.rightIndent);
        EXPECT_EQ(entry[QAW_INDEX_ENTRY_FLAGS], *record.flags);
        const std::size_t length = qawRead16(entry + QAW_INDEX_ENTRY_TEXT_LENGTH);
        const std::size_t at = qawRead32(entry + QAW_INDEX_ENTRY_TEXT_OFFSET) + QAW_TEXT_BASE;
        ASSERT_LE(at + length, bytes.size()) << "record " << n;
        EXPECT_EQ(
            std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(at + length)),
            record.text.bytes())
            << "record " << n;
    }

    // C hosts get the same answers from the same bytes.
    EXPECT_EQ(layoutInCStart(file), layout);
    EXPECT_EQ(layoutInCBeginsAsDocument(file, bytes.size()), 1);
    EXPECT_EQ(layoutInCEntryAt(QAW_INDEX_WINDOW), qawIndexEntryAt(QAW_INDEX_WINDOW));
    EXPECT_EQ(layoutInCRead16(file + layout + QAW_LAYOUT_SCALE), 250);
    EXPECT_EQ(layoutInCRead32(file + layout + QAW_LAYOUT_RECORD_COUNT), doc.records.size());
}

// The signature at bytes 2 and 3 is the whole test: what surrounds it may hold anything.
TEST(LayoutAgreement, BeginsAsADocumentByItsSignatureAlone) {
    struct Case {
        std::string head;
        bool document;
    };
    const Case cases[] = {
        {std::string("TBWP\0", 5), true},
        {"\x01\x02WP", true},
        {"\xff\xffWP and any bytes after", true},
        {"WP", false},  // the signature in the wrong place
        {"\x01\x02PW", false},
        {"\x01\x02W", false},  // cut inside the signature
        {"", false},
    };
    for (const Case &c : cases) {
        const auto *head = reinterpret_cast<const unsigned char *>(c.head.data());
        EXPECT_EQ(qawBeginsAsDocument(head, c.head.size()) != 0, c.document) << c.head;
        EXPECT_EQ(layoutInCBeginsAsDocument(head, c.head.size()) != 0, c.document) << c.head;
    }
    // The length is looked at, not only the bytes: a head cut before the signature's end.
    const auto *whole = reinterpret_cast<const unsigned char *>("abWP");
    EXPECT_FALSE(qawBeginsAsDocument(whole, 3));
}

TEST(LayoutAgreement, ScaledColumnsTruncateAndKeepTheirLow16Bits) {
    struct Case {
        std::int16_t raw;
        std::int16_t scale;
        std::int16_t columns;
    };
    const Case cases[] = {
        {850, 100, 85}, {-15, 100, -1}, {999, 1, 0}, {30000, 3000, 24464}, {120, 0, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(qawScaledColumns(c.raw, c.scale), c.columns) << c.raw << " x " << c.scale;
        EXPECT_EQ(layoutInCScaled(c.raw, c.scale), c.columns) << c.raw << " x " << c.scale;
    }
}

// The resume field is the save record's first four bytes, little-endian, and nothing else;
// the open-info name is counted within its record.
TEST(HostRecords, ResumeFieldAndOpenInfoNameInCAndCpp) {
    std::array<unsigned char, QAW_SAVE_DATA_SIZE> cpp{};
    cpp.fill(0xEE);
    std::array<unsigned char, QAW_SAVE_DATA_SIZE> c = cpp;
    qawSetResumePosition(cpp.data(), 0x12345678);
    layoutInCSetResumePosition(c.data(), 0x12345678);
    EXPECT_EQ(cpp, c);
    EXPECT_EQ(cpp[0], 0x78);
    EXPECT_EQ(cpp[3], 0x12);
    EXPECT_EQ(cpp[4], 0xEE);
    EXPECT_EQ(qawResumePosition(cpp.data()), 0x12345678u);

    std::array<unsigned char, QAW_OPEN_INFO_SIZE> info{};
    qawStore32(info.data() + QAW_OPEN_INFO_FILE_TYPE, QAW_FILE_TYPE_CODE);
    qawStore32(info.data() + QAW_OPEN_INFO_VERSION, QAW_FILE_TYPE_VERSION);
    const std::string name = "Q&A Write";
    std::copy(name.begin(), name.end(), info.begin() + QAW_OPEN_INFO_NAME);
    EXPECT_EQ(qawOpenInfoFileType(info.data()), std::uint32_t{QAW_FILE_TYPE_CODE});
    EXPECT_EQ(qawOpenInfoVersion(info.data()), std::uint32_t{QAW_FILE_TYPE_VERSION});
    EXPECT_EQ(qawOpenInfoNameLength(info.data()), name.size());
    EXPECT_EQ(layoutInCOpenInfoNameLength(info.data()), name.size());
    info.back() = 'x';  // no terminating zero: the record's end ends the name
    EXPECT_EQ(qawOpenInfoNameLength(info.data()), std::size_t{QAW_OPEN_INFO_NAME_SIZE});
}

}  // namespace
}  // namespace qaw::writer
