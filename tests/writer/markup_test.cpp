/*
 * Gives markup sources to parseMarkup and compares the resulting Document, its records, layout and
 * start record, with values written out by hand. Expected texts are raw code bytes that record()
 * puts into a Text, so the parser is held to exact bytes rather than to the named methods that
 * append codes. Bad sources must instead throw a MarkupError with the right line and reason. The
 * tests share no state, and printers.h turns a mismatch into readable bytes.
 */
#include <qaw/writer/markup.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "printers.h"

namespace qaw::writer {
namespace {

// A string literal passed here ends at its first zero byte, because the string_view is made from a
// plain char pointer. Expected texts that hold a zero byte therefore pass a string_view with an
// explicit length, which must be recounted when the bytes change.
Record record(std::string_view bytes, std::int8_t left = 0, std::int8_t right = 0,
              std::optional<std::uint8_t> flags = std::nullopt) {
    Record r;
    r.leftIndent = left;
    r.rightIndent = right;
    r.flags = flags;
    r.text.raw(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return r;
}

// Neighbouring lines join with one space and a blank line ends the paragraph, which closes with FF
// 01 unless {noend} stands last. Each paragraph gets its own record except under @together.
// Indents set by @record carry on to later records: after left=2 right=-3, a bare left=0 still
// leaves right at -3. Flags do not carry on.
TEST(Markup, ParagraphsTagsAndDirectivesMakeRecords) {
    // In the expected bytes a closing tag's code is its opening code plus 0x10, as FF 80 and FF 90
    // for bold, and fonts count up from FF 88, so font 3 is FF 8A.
    struct Row {
        const char *markup;
        std::vector<Record> records;
    };
    // Hex escapes stop at the end of a literal: "\xFF\x80" "B" keeps the B a letter.
    const std::vector<Row> rows = {
        {"", {}},
        {"\n  \n\t\n", {}},
        {"Hello world\n", {record("Hello world\xFF\x01")}},
        {"First line\nsecond line\n\n\nNext",
         {record("First line second line\xFF\x01"), record("Next\xFF\x01")}},
        {"A  \r\nB\t\r\n", {record("A B\xFF\x01")}},
        {"{b}B{/b}{i}I{/i}{u}U{/u}{sup}2{/sup}{sub}3{/sub}{s}S{/s}",
         {record("\xFF\x80"
                 "B\xFF\x90\xFF\x81I\xFF\x91\xFF\x85U\xFF\x95\xFF\x84"
                 "2\xFF\x94"
                 "\xFF\x83"
                 "3\xFF\x93\xFF\x86S\xFF\x96\xFF\x01")}},
        {"{font 3}{spacing 2}{center}C{right}R{tab}{page}",
         {record(std::string_view("\xFF\x8A\xFF\x24"
                                  "2\0\xFF\x41"
                                  "C\xFF\x42R\xFF\x04\xFF\x40"
                                  "\xFF\x01",
                                  18))}},
        {"{indent 4 8}{rindent 0x06}x",
         {record(std::string_view("\xFF\x21\x04\x08\xFF\x22\x06\0x\xFF\x01", 11))}},
        {"{ font  1 }{{a} b}", {record("\xFF\x88{a} b}\xFF\x01")}},
        {"{byte 0x9B}{byte 200}{code 0x50}{code 0x23 1 2}",
         {record("\x9B\xC8\xFF\x50\xFF\x23\x01\x02\xFF\x01")}},
        {"\xC3\x87"
         "a co\xC3\xBBte 5 \xC2\xA3, na\xC3\xAFve \xC3\x9F \xE2\x94\x82",
         {record("\x80"
                 "a co\x96te 5 \x9C, na\x8Bve \xE1 \xB3\xFF\x01")}},
        // The screen's glyphs for the low bytes and 0x7F.
        {"\xC2\xA7 1, \xC2\xB6 2 \xE2\x98\xBA\xE2\x8C\x82\xE2\x96\xBC\xE2\x97\x99",
         {record("\x15 1, \x14 2 \x01\x7F\x1F\x0A\xFF\x01")}},
        {"\xEF\xBB\xBFNo mark", {record("No mark\xFF\x01")}},
        {"A{p}B",
         {record("A\xFF\x01"
                 "B\xFF\x01")}},
        {"Start{noend}\n\nend", {record("Start"), record("end\xFF\x01")}},
        {"{noend}", {record("")}},
        {"@record left=2 right=-3\nA\n@record left=0\nB\n\nC",
         {record("A\xFF\x01", 2, -3), record("B\xFF\x01", 0, -3), record("C\xFF\x01", 0, -3)}},
        // Flags for the one record that begins next, whatever the text before leaves on.
        {"{b}A\n@record flags=0x22 left=1\nB\n\nC",
         {record("\xFF\x80"
                 "A\xFF\x01"),
          record("B\xFF\x01", 1, 0, 0x22), record("C\xFF\x01", 1, 0)}},
        {"@together\nA\n\nB\n@record\nC\n@apart\nD\nE\n\nF",
         {record("A\xFF\x01"
                 "B\xFF\x01"),
          record("C\xFF\x01"), record("D E\xFF\x01"), record("F\xFF\x01")}},
        {"@# a note\nText\n@# inside\nmore\n@@at", {record("Text more @at\xFF\x01")}},
    };
    for (const Row &row : rows) {
        const Document doc = parseMarkup(row.markup);
        EXPECT_EQ(doc.records, row.records) << row.markup;
        // No row above uses @layout or @start, so the defaults must come through untouched.
        EXPECT_EQ(doc.layout, Layout{}) << row.markup;
        EXPECT_EQ(doc.startRecord, 0) << row.markup;
    }
}

TEST(Markup, LayoutAndStart) {
    struct Row {
        const char *markup;
        Layout layout;
        std::int16_t start;
    };
    // A width or margin given in columns moves the layout to scale 1000, where raw values equal
    // columns, and the other fields are converted with it. From the default 850, 100, 100 at scale
    // 100, raw-left=-15 with right=3 gives 850 * 100 / 1000 = 85 and -1.5 cut to -1. With raw
    // settings alone no conversion takes place. A start record may come before the records it
    // counts, and may equal their number, as 2 does in the last row.
    const std::vector<Row> rows = {
        {"@layout width=80 left=5", {80, 5, 10, 1000}, 0},
        {"@layout raw-width=1700 scale=50", {1700, 100, 100, 50}, 0},
        {"@layout raw-left=-15\n@layout right=3", {85, -1, 3, 1000}, 0},
        {"@start 1\nA\n\nB", {}, 1},
        {"A\n\nB\n@start 2", {}, 2},
    };
    for (const Row &row : rows) {
        const Document doc = parseMarkup(row.markup);
        EXPECT_EQ(doc.layout, row.layout) << row.markup;
        EXPECT_EQ(doc.startRecord, row.start) << row.markup;
    }
}

TEST(Markup, LongParagraphsGoOnInNewRecordsBetweenWholeCodes) {
    const std::string a40000(40000, 'a');
    Document doc = parseMarkup("@record left=3\n" + a40000);
    // A record's text holds at most 32767 bytes, so the first takes 32767 letters and the second
    // the other 7233 with the paragraph end. The left indent is repeated on the continuation.
    ASSERT_EQ(doc.records.size(), 2u);
    EXPECT_EQ(doc.records[0], record(std::string(32767, 'a'), 3));
    EXPECT_EQ(doc.records[1], record(std::string(40000 - 32767, 'a') + "\xFF\x01", 3));

    // The bold code would end one byte past the limit: it moves whole to the next record.
    doc = parseMarkup(std::string(32766, 'x') + "{b}y");
    ASSERT_EQ(doc.records.size(), 2u);
    EXPECT_EQ(doc.records[0], record(std::string(32766, 'x')));
    EXPECT_EQ(doc.records[1], record("\xFF\x80y\xFF\x01"));

    // Readers skip the spaces after an alignment or indent code only in the code's record:
    // the spaces move with the code.
    for (const char *tag : {"{center}", "{right}", "{indent 2 9}", "{rindent 3}"}) {
        // The codes alone would still fit: 32763 plus 2 bytes for an alignment or 4 for an indent
        // is at most 32767. Only the three spaces pass the limit, so this fails if the parser
        // measures the code without them.
        doc = parseMarkup(std::string(32763, 'x') + tag + "   y");
        ASSERT_EQ(doc.records.size(), 2u) << tag;
        EXPECT_EQ(doc.records[0], record(std::string(32763, 'x'))) << tag;
        const std::vector<std::uint8_t> &next = doc.records[1].text.bytes();
        EXPECT_EQ(std::string(next.end() - 6, next.end()), "   y\xFF\x01") << tag;
    }

    // Together, a paragraph that does not fit the current record starts the next one.
    doc = parseMarkup("@together\nshort\n\n" + std::string(32765, 'z') + "\n\nend");
    // The long paragraph is 32765 letters and a two-byte end, exactly 32767, so it fills a record
    // by itself and "end" has to open a third.
    ASSERT_EQ(doc.records.size(), 3u);
    EXPECT_EQ(doc.records[0], record("short\xFF\x01"));
    EXPECT_EQ(doc.records[1], record(std::string(32765, 'z') + "\xFF\x01"));
    EXPECT_EQ(doc.records[2], record("end\xFF\x01"));
}

TEST(Markup, ErrorsNameTheLineAndTheReason) {
    struct Row {
        std::string markup;
        int line;
        const char *message;
    };
    std::string tooMany;
    for (int i = 0; i < 32768; ++i) tooMany += "a\n\n";
    const std::vector<Row> rows = {
        {"A\n{bold}", 2, "unknown tag {bold}"},
        {"{font 9}", 1, "the font 9 is not 1 to 8"},
        {"{font}", 1, "{font} takes 1 number, as in {font 3}"},
        {"{indent 1}", 1, "{indent} takes 2 numbers"},
        {"{b 1}", 1, "{b} takes 0 numbers"},
        {"{spacing x}", 1, "the spacing 'x' is not a number"},
        {"{byte 0xFF}", 1, "a character byte 0xFF is not 0 to 254"},
        {"{code 1 2}", 1, "{code} takes a code and no parameters or two"},
        {"{}", 1, "an empty tag {}"},
        {"ok\n\n{b", 3, "is not closed on its line"},
        {"x{noend}y", 1, "{noend} must be the last thing in its paragraph"},
        {"x{noend}\ny", 2, "{noend} must be the last thing in its paragraph"},
        {"a\tb", 1, "a tab character in the text: write {tab}"},
        {"bell\x07", 1, "the control character U+0007"},
        {"\n\n\xE6\x97\xA5", 3, "the character U+65E5 has no byte in code page 437"},
        {"\xC2\xA0", 1, "the character U+00A0 has no byte"},
        {"bad \xC3(", 1, "not valid UTF-8"},
        {"cut \xE2\x94", 1, "not valid UTF-8"},
        {"@layout width=80 raw-left=5", 1, "not both"},
        {"@layout depth=3", 1, "@layout has no setting 'depth'"},
        {"@layout width=40000", 1, "width 40000 is not -32768 to 32767"},
        {"@record left=200", 1, "the left indent 200 is not -128 to 127"},
        {"@record left", 1, "@record takes key=value settings, not 'left'"},
        {"@record flags=256", 1, "the flag byte 256 is not 0 to 255"},
        {"@start 3\nA", 1, "start record 3 lies past the document's 1 records"},
        {"@start", 1, "@start takes one record number"},
        {"@together now", 1, "@together takes no settings"},
        {"A\n\n@frobnicate", 3, "unknown directive @frobnicate"},
        {tooMany, 65535, "the document would pass 32767 records"},
    };
    for (const Row &row : rows) {
        try {
            parseMarkup(row.markup);
            ADD_FAILURE() << "no error for " << row.message;
        } catch (const MarkupError &e) {
            EXPECT_EQ(e.line(), row.line) << row.message;
            // The rows may give just a fragment of the message, so it is searched for; the line
            // number and the "line N: " prefix of what() are compared exactly.
            EXPECT_NE(e.message().find(row.message), std::string::npos) << e.message();
            EXPECT_EQ(std::string(e.what()),
                      "line " + std::to_string(row.line) + ": " + e.message());
        }
    }
}

}  // namespace
}  // namespace qaw::writer
