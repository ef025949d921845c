// Replaying record texts: the text code language, stops, the end of the document and damaged
// data.
#include <gtest/gtest.h>

#include <qaw/writer/document.h>

#include <functional>
#include <memory>
#include <string>

#include "qaw/test/mixed_shape.h"
#include "reader/reader.h"
#include "support/session.h"

namespace qaw::test {
namespace {

using writer::Attribute;
using writer::Document;
using writer::Record;

std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

Record rawRecord(std::string_view bytes) {
    Record record;
    const auto raw = bytesOf(bytes);
    record.text.raw(raw);
    return record;
}

Document oneRecord(std::string_view bytes) {
    Document doc;
    doc.records.push_back(rawRecord(bytes));
    return test::inMixedShape(std::move(doc), test::shapeKey(bytes));
}

// Calls after the start sequence of a first read (nothing on, indents 0, single spacing).
std::vector<Call> afterStart(const Session &s) {
    const auto start = startSequence(0, 0, 0, 0, 240, 1);
    EXPECT_GE(s.recorder.calls.size(), start.size());
    EXPECT_TRUE(std::equal(start.begin(), start.end(), s.recorder.calls.begin()));
    return {s.recorder.calls.begin() + static_cast<long>(start.size()), s.recorder.calls.end()};
}

std::vector<Call> chars(std::string_view text) {
    std::vector<Call> calls;
    for (char c : text) calls.push_back(chr(c));
    return calls;
}

std::vector<Call> operator+(std::vector<Call> a, const std::vector<Call> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The host file's behaviours every decode test runs under: what the replay gives must not
// depend on how the host delivers the bytes.
struct FileBehaviour {
    const char *name;
    std::function<void(UnpleasantFile &)> apply;
    bool seeksAsPlanned = true;  // the host file stands where the module left it
};

void PrintTo(const FileBehaviour &behaviour, std::ostream *out) {
    *out << behaviour.name;
}

const std::vector<FileBehaviour> &behaviours() {
    static const std::vector<FileBehaviour> all = {
        {"FullReads", [](UnpleasantFile &) {}},
        {"OneByteReads", [](UnpleasantFile &f) { f.maxRead = 1; }},
        {"SevenByteReads", [](UnpleasantFile &f) { f.maxRead = 7; }},
        {"ThirtyOneByteReads", [](UnpleasantFile &f) { f.maxRead = 31; }},
        {"FailingTell", [](UnpleasantFile &f) { f.failTell = [](int) { return true; }; }, false},
        {"MovedFile", [](UnpleasantFile &f) { f.moveAfterRead = [](std::uint32_t) { return 0U; }; },
         false},
        // A tell that fails yet reports where the file would stand had nobody moved it.
        {"FailingTellOverAMovedFile",
         [](UnpleasantFile &f) {
             f.failTell = [](int) { return true; };
             f.positionOnFailure = [](std::uint32_t lastReadEnd) { return lastReadEnd; };
             f.moveAfterRead = [](std::uint32_t) { return 0U; };
             f.maxRead = 7;
         },
         false},
    };
    return all;
}

class Decode : public ::testing::TestWithParam<FileBehaviour> {
  protected:
    std::unique_ptr<Session> session(std::vector<std::uint8_t> bytes) const {
        auto s = std::make_unique<Session>(std::move(bytes));
        GetParam().apply(s->file);
        return s;
    }
};

INSTANTIATE_TEST_SUITE_P(HostFiles, Decode, ::testing::ValuesIn(behaviours()),
                         [](const ::testing::TestParamInfo<FileBehaviour> &info) {
                             return std::string(info.param.name);
                         });

TEST_P(Decode, WholeDocumentReplaysWithItsExactTrace) {
    Document doc;
    Record first;
    first.text.chars("Hi").on(Attribute::Bold).chars("x").off(Attribute::Bold).paragraphEnd();
    Record second;
    second.leftIndent = 2;
    second.text.chars("A").tab().chars("B").paragraphEnd();
    doc.records = {first, second};
    auto s = session(writer::build(doc));
    ASSERT_EQ(s->open(), 0);
    EXPECT_TRUE(s->recorder.calls.empty());
    ASSERT_EQ(s->read(), 0);
    const std::vector<Call> expected =
        startSequence(0, 0, 0, 0, 240, 1) + chars("Hi") +
        std::vector<Call>{attr(2, true),
                          chr('x'),
                          attr(2, false),
                          indents(10, 0, 10),
                          paragraphEnd(),
                          chr('A'),
                          {2, {3}},
                          chr('B'),
                          // The first paragraph of a record takes that record's columns.
                          indents(12, 0, 12),
                          paragraphEnd(),
                          documentEnd()};
    EXPECT_EQ(s->recorder.calls, expected);
}

struct CodeCase {
    const char *name;
    std::string text;
    std::vector<Call> calls;  // after the start sequence, to the end of the document
};

TEST_P(Decode, TextCodeLanguage) {
    const std::string spaces300(300, ' ');
    const std::vector<CodeCase> cases = {
        {"paragraph end", "A\xFF\x01", {chr('A'), indents(10, 0, 10), paragraphEnd()}},
        {"escape pair", "\xFF\xFF", {}},
        {"codes without parameters",
         std::string("\xFF\x00", 2) + "B\xFF\x43"
                                      "C",
         {chr('B'), chr('C')}},
        {"parameters consumed",
         "\xFF\x23"
         "ABC",
         {chr('C')}},
        {"parameters of the unused range", "\xFF\x20xy\xFF\x3Fxyz", {chr('z')}},
        {"spacing digit", std::string("\xFF\x24\x33\x00", 4), {spacing(720)}},
        {"spacing not a digit",
         std::string("\xFF\x24\x30\x00\xFF\x24\x41\x00", 8),
         {spacing(240), spacing(240)}},
        {"left and first indent skip spaces below the limit",
         std::string("\xFF\x21\x01\x03", 4) + std::string(14, ' ') + "Z\xFF\x01",
         // limit 13: twelve spaces are skipped, the thirteenth is text
         chars("  Z") + std::vector<Call>{indents(11, 0, 13), paragraphEnd()}},
        {"right indent",
         "\xFF\x22\x04\x09"
         "   R\xFF\x01",
         {chr('R'), indents(10, 4, 10), paragraphEnd()}},
        {"alignment then reset at the paragraph end", "\xFF\x41" + spaces300 + "\xFF\x01Q\xFF\x01",
         std::vector<Call>{align(3)} + chars(std::string(51, ' ')) +
             std::vector<Call>{indents(10, 0, 10), paragraphEnd(), align(1), chr('Q'),
                               paragraphEnd()}},
        {"right alignment",
         "\xFF\x42  X\xFF\x01",
         {align(2), chr('X'), indents(10, 0, 10), paragraphEnd(), align(1)}},
        {"attribute codes are sent whatever the state",
         "\xFF\x90\xFF\x85\xFF\x85\xFF\x96\xFF\x86",
         // the end of the document switches off what is still on
         {attr(2, false), attr(3, true), attr(3, true), attr(12, false), attr(12, true),
          attr(3, false), attr(12, false)}},
        {"every attribute",
         "\xFF\x80\xFF\x81\xFF\x83\xFF\x84\xFF\x85\xFF\x86\xFF\x91\xFF\x93\xFF\x94",
         {attr(2, true), attr(4, true), attr(11, true), attr(10, true), attr(3, true),
          attr(12, true), attr(4, false), attr(11, false), attr(10, false), attr(2, false),
          attr(3, false), attr(12, false)}},
        {"fonts", "\xFF\x88\xFF\x8C\xFF\x8F", {font(1), font(5), font(8)}},
        {"tab and page break", "\xFF\x04\xFF\x40", {{2, {3}}, {2, {4}}}},
        {"control and high bytes are text",
         std::string("\x00\x1F\x80\xFE", 4),
         {{1, {0x00}}, {1, {0x1F}}, {1, {0x80}}, {1, {0xFE}}}},
    };
    for (const CodeCase &c : cases) {
        auto s = session(writer::build(oneRecord(c.text)));
        ASSERT_EQ(s->open(), 0) << c.name;
        ASSERT_EQ(s->read(), 0) << c.name;
        EXPECT_EQ(afterStart(*s), c.calls + std::vector<Call>{documentEnd()}) << c.name;
    }
}

// The spaces that codes skip are those of the code's own record: a skip that ran on into the
// next record would take them out of that record's count and read past its end.
TEST_P(Decode, CodesSkipSpacesOnlyInsideTheirRecord) {
    for (const std::string &code :
         {std::string("\xFF\x21\x03\x07", 4), std::string("\xFF\x22\x04\x00", 4),
          std::string("\xFF\x41"), std::string("\xFF\x42")}) {
        for (const std::string &ending : {std::string(), std::string("  ")}) {
            Document doc;
            Record first;
            first.text.chars("a").raw(std::vector<std::uint8_t>(code.begin(), code.end()));
            first.text.chars(ending);
            Record second;
            second.text.chars("  b").paragraphEnd();
            Record third;
            third.text.chars("c").paragraphEnd();
            doc.records = {first, second, third};
            auto s = session(writer::build(doc));
            ASSERT_EQ(s->open(), 0);
            ASSERT_EQ(s->read(), 0);
            EXPECT_EQ(s->recorder.text(), "a  b\nc\n") << int{code[1]} << " " << ending.size();
            EXPECT_EQ(s->recorder.calls.back(), documentEnd());
        }
    }
}

TEST_P(Decode, CodesWithoutEffectTakeNoParameters) {
    std::string text;
    std::string expected;
    for (int code = 0; code < 0xFF; ++code) {
        const bool effect =
            code == 0x01 || code == 0x04 || (code >= 0x20 && code <= 0x42) ||
            (code >= 0x80 && code <= 0x96 && code != 0x82 && code != 0x87 && code != 0x92);
        if (effect) continue;
        text += '\xFF';
        text += static_cast<char>(code);
        text += 'x';
        expected += 'x';
    }
    auto s = session(writer::build(oneRecord(text)));
    ASSERT_EQ(s->open(), 0);
    ASSERT_EQ(s->read(), 0);
    EXPECT_EQ(afterStart(*s), chars(expected) + std::vector<Call>{documentEnd()});
}

TEST_P(Decode, ParametersBeyondTheRecordAreConsumedFromWhatFollows) {
    Document doc;
    doc.records = {rawRecord("\xFF\x24"), rawRecord("5")};
    writer::Damage damage;
    damage.textLength = {{1, 0}};  // the byte after record 0 belongs to no record's count
    auto s = session(writer::build(doc, damage));
    ASSERT_EQ(s->open(), 0);
    ASSERT_EQ(s->read(), 0);
    EXPECT_EQ(s->proc->spacing, 1200);
    EXPECT_EQ(afterStart(*s), (std::vector<Call>{spacing(1200), documentEnd()}));
}

TEST_P(Decode, SkipSpacesWithLimitZeroOrOneConsumesNothing) {
    // leftMargin 0: a first-line column of 0 or 1 leaves the spaces as text.
    for (char p2 : {'\x00', '\x01'}) {
        Document doc = oneRecord(std::string("\xFF\x21\x00", 3) + p2 + "  A");
        doc.layout.leftMargin = 0;
        auto s = session(writer::build(doc));
        ASSERT_EQ(s->open(), 0);
        ASSERT_EQ(s->read(), 0);
        EXPECT_EQ(afterStart(*s), chars("  A") + std::vector<Call>{documentEnd()});
    }
}

TEST_P(Decode, StopInsideARecordReturnsAtOnce) {
    auto s =
        session(writer::build(oneRecord("A\xFF\x01"
                                        "BC\xFF\x01")));
    s->recorder.answer = [](int) { return 1; };
    ASSERT_EQ(s->open(), 0);
    ASSERT_EQ(s->read(), 0);
    EXPECT_EQ(afterStart(*s), (std::vector<Call>{chr('A'), indents(10, 0, 10), paragraphEnd()}));
    EXPECT_EQ(s->proc->bytesLeft, 4);
    EXPECT_EQ(s->proc->recordIndex, 0);
}

TEST_P(Decode, StopAtARecordEndPositionsTheNextRecord) {
    Document doc;
    doc.records = {rawRecord("A\xFF\x01"), rawRecord("B\xFF\x01")};
    doc.records[1].flags = 0x01;
    auto s = session(writer::build(doc));
    s->recorder.answer = [](int) { return 1; };
    ASSERT_EQ(s->open(), 0);
    ASSERT_EQ(s->read(), 0);
    EXPECT_EQ(afterStart(*s),
              (std::vector<Call>{chr('A'), indents(10, 0, 10), paragraphEnd(), attr(2, true)}));
    EXPECT_EQ(s->proc->recordIndex, 1);
    // Straight on, without a seek: the next read starts with the announced state.
    s->recorder.clear();
    s->recorder.answer = nullptr;
    ASSERT_EQ(s->read(), 0);
    EXPECT_EQ(s->recorder.calls,
              startSequence(0x01, 10, 0, 10, 240, 1) +
                  (std::vector<Call>{chr('B'), paragraphEnd(), attr(2, false), documentEnd()}));
}

// A record's flags replace the running attributes: what they leave out is switched off
// before its first character, what they hold is switched on, whatever was on before.
TEST_P(Decode, RecordFlagsReplaceTheRunningAttributesStraightOn) {
    Document doc;
    Record first;
    first.text.chars("a")
        .on(Attribute::Bold)
        .on(Attribute::Italic)
        .on(Attribute::Strike)
        .chars("b");
    Record second;
    second.flags = 0x22 | 0x84;  // italic and underline; the ignored bits change nothing
    second.text.chars("c").paragraphEnd();
    Record third;  // flags left to the writer: the running state, so nothing goes off
    third.text.chars("d").paragraphEnd();
    doc.records = {first, second, third};
    auto s = session(writer::build(doc));
    ASSERT_EQ(s->open(), 0);
    ASSERT_EQ(s->read(), 0);
    EXPECT_EQ(
        afterStart(*s),
        (chars("a") + std::vector<Call>{attr(2, true), attr(4, true), attr(12, true), chr('b'),
                                        // record 1
                                        attr(2, false), attr(12, false), attr(4, true),
                                        attr(3, true), chr('c'), indents(10, 0, 10), paragraphEnd(),
                                        // record 2
                                        attr(4, true), attr(3, true), chr('d'), paragraphEnd(),
                                        // the end of the document
                                        attr(4, false), attr(3, false), documentEnd()}));
    EXPECT_EQ(s->proc->attributeBits, 0);
}

// A character, code or parameter byte that the record's count covers but the file does not
// hold fails the read, and the end of the document is never announced: not even when the
// missing bytes are the last the count covers, so that taking them as read would pass on to
// the end.
TEST_P(Decode, ACodeCutShortInsideTheRecordFailsWithoutAnEnd) {
    const std::string before(3000, 'x');  // past the buffer the open leaves filled
    const std::string codes = std::string("\xFF\x24\x32\x00\xFF\x22\x04\x00", 8);
    for (std::size_t kept = 0; kept < codes.size(); ++kept) {
        const auto bytes = writer::build(oneRecord(before + codes));
        auto s = session(bytes);
        ASSERT_EQ(s->open(), 0);
        const std::uint32_t textStart = s->proc->recordCache[0].textPosition;
        s->file.setData(std::span(bytes).first(textStart + before.size() + kept));
        EXPECT_EQ(s->read(), -1) << kept;
        EXPECT_EQ(s->recorder.text(), before) << kept;
        for (const Call &call : s->recorder.calls) EXPECT_NE(call, documentEnd()) << kept;
    }
}

TEST_P(Decode, StopAtTheLastParagraphLeavesTheEndForTheNextCall) {
    auto s = session(writer::build(oneRecord("A\xFF\x01")));
    s->recorder.answer = [](int) { return 1; };
    ASSERT_EQ(s->open(), 0);
    ASSERT_EQ(s->read(), 0);
    EXPECT_EQ(s->recorder.calls.back(), paragraphEnd());
    EXPECT_EQ(s->proc->recordIndex, 1);
    s->recorder.clear();
    ASSERT_EQ(s->read(), 0);
    EXPECT_EQ(s->recorder.calls,
              startSequence(0, 10, 0, 10, 240, 1) + std::vector<Call>{documentEnd()});
    s->recorder.clear();
    ASSERT_EQ(s->read(), 0) << "the end can be asked for again";
    EXPECT_EQ(s->recorder.calls.back(), documentEnd());
}

TEST_P(Decode, OnlyAnAnswerWhoseLowSixteenBitsAreOneStops) {
    struct Row {
        std::int32_t answer;
        bool stops;
    };
    for (Row row : {Row{1, true},
                    {0x00010001, true},
                    {0, false},
                    {2, false},
                    {-1, false},
                    {0x10000, false}}) {
        auto s =
            session(writer::build(oneRecord("A\xFF\x01"
                                            "B\xFF\x01")));
        s->recorder.answer = [&](int) { return row.answer; };
        ASSERT_EQ(s->open(), 0);
        ASSERT_EQ(s->read(), 0);
        EXPECT_EQ(s->recorder.text(), row.stops ? "A\n" : "A\nB\n") << row.answer;
    }
}

TEST_P(Decode, WithoutRoutineFiveTheReplayRunsToTheEnd) {
    auto s =
        session(writer::build(oneRecord("A\xFF\x01"
                                        "B\xFF\x01")));
    VwSetSoRtn(5, nullptr, s->proc);
    ASSERT_EQ(s->open(), 0);
    ASSERT_EQ(s->read(), 0);
    EXPECT_EQ(s->recorder.text(), "AB");
}

std::string numberedText(int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) text += "R" + std::to_string(i) + "\n";
    return text;
}

TEST_P(Decode, DocumentsOfSeveralWindows) {
    struct Row {
        int count, start;
    };
    for (Row row : {Row{120, 0}, {200, 75}, {200, 150}, {100, 50}, {51, 50}}) {
        Document doc = numberedDocument(row.count);
        doc.startRecord = static_cast<std::int16_t>(row.start);
        auto s = session(writer::build(doc));
        ASSERT_EQ(s->open(), 0);
        ASSERT_EQ(s->read(), 0);
        EXPECT_EQ(s->recorder.text(), numberedText(row.start, row.count)) << row.count;
        EXPECT_EQ(s->recorder.calls.back(), documentEnd());
        // A window change costs one seek to the index and one to the window's first text.
        if (GetParam().seeksAsPlanned) {
            EXPECT_LE(s->file.seeks(), 2 * (row.count / 50 + 2) + 3);
        }
    }
}

TEST_P(Decode, DamagedDataIsNeverReportedAsReadInFull) {
    const auto good = writer::build(numberedDocument(3));
    const std::uint32_t size = static_cast<std::uint32_t>(good.size());
    struct Row {
        const char *name;
        writer::Damage damage;
    };
    std::vector<Row> rows;
    {
        writer::Damage d;
        d.textOffset = {{0, size - 38 - 2}};  // the text runs off the end of the file
        rows.push_back({"text runs past the end", d});
    }
    {
        writer::Damage d;
        d.textOffset = {{0, size + 1000}};
        rows.push_back({"text offset past the end", d});
    }
    {
        writer::Damage d;
        d.textLength = {{1, 40000}};
        rows.push_back({"record too long to count", d});
    }
    for (const Row &row : rows) {
        auto s = session(writer::build(numberedDocument(3), row.damage));
        ASSERT_EQ(s->open(), 0) << row.name;
        EXPECT_EQ(s->read(), -1) << row.name;
        for (const Call &call : s->recorder.calls) EXPECT_NE(call, documentEnd()) << row.name;
    }
}

// The host file fails from its n-th read on, with one byte per read: the data may end
// anywhere. Either the open fails, or the read fails, or the whole document was delivered.
TEST(DecodeOverFailingReads, DataEndingAnywhereGivesFailureOrTheWholeDocument) {
    Document doc;
    doc.records = {rawRecord("Ab\xFF\x24\x32\x00"
                             "c\xFF\x01"),
                   rawRecord("\xFF\x21\x02\x04  d"),
                   rawRecord("\xFF\x80"
                             "e\xFF\x01")};
    const auto bytes = writer::build(doc);
    Session full(bytes);
    ASSERT_EQ(full.open(), 0);
    ASSERT_EQ(full.read(), 0);
    int completed = 0;
    for (int n = 0; n < static_cast<int>(bytes.size()) + 5; ++n) {
        Session s(bytes);
        s.file.maxRead = 1;
        s.file.failRead = [n](int k) { return k >= n; };
        if (s.open() != 0) continue;
        const std::int16_t result = s.read();
        if (result == 0) {
            ++completed;
            EXPECT_EQ(s.recorder.calls, full.recorder.calls) << "failing from read " << n;
        } else {
            EXPECT_EQ(result, -1);
        }
    }
    EXPECT_GT(completed, 0);
}

TEST_P(Decode, ARecordOutsideTheWindowIsRefusedBeforeAnyCall) {
    for (std::int16_t index : {-1, 3, 49, 50, 70, 32767}) {
        auto s = session(writer::build(numberedDocument(2)));
        ASSERT_EQ(s->open(), 0);
        s->recorder.clear();
        s->proc->recordIndex = index;
        EXPECT_EQ(s->read(), -1) << index;
        EXPECT_TRUE(s->recorder.calls.empty()) << index;
    }
}

}  // namespace
}  // namespace qaw::test
