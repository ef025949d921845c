// Keeping a place and coming back to it: a resumed read gives what an uninterrupted one gives.
#include <gtest/gtest.h>

#include <qaw/writer/document.h>

#include "input/stream_block.h"
#include "support/format_model.h"
#include "support/random_document.h"
#include "support/session.h"

namespace qaw::test {
namespace {

using writer::Attribute;
using writer::Document;
using writer::Record;

enum class Through { SameStream, NewStream };

// Stops at paragraph `stop`, keeps the place, and resumes there.
FormatModel interrupted(const std::vector<std::uint8_t> &bytes, int stop, Through through) {
    Session s(bytes);
    s.recorder.answer = [stop](int n) { return n == stop ? 1 : 0; };
    EXPECT_EQ(s.open(), 0);
    EXPECT_EQ(s.read(), 0);
    const Place place = s.keep();
    if (through == Through::NewStream) s.reattach();
    EXPECT_EQ(s.resume(place), 0);
    EXPECT_EQ(s.read(), 0);
    FormatModel model;
    model.feed(s.recorder.calls);
    return model;
}

void expectSame(const FormatModel &expected, const FormatModel &actual, const std::string &what) {
    ASSERT_EQ(actual.paragraphs.size(), expected.paragraphs.size()) << what;
    for (std::size_t i = 0; i < expected.paragraphs.size(); ++i) {
        ASSERT_EQ(actual.paragraphs[i], expected.paragraphs[i]) << what << ", paragraph " << i;
    }
    EXPECT_TRUE(actual.ended) << what;
}

// Also where records start with attributes other than those the text before them leaves
// on: passing into such a record straight on must show what a read resumed there shows.
TEST(Resume, StoppingAtEveryParagraphEndChangesNothing) {
    for (RecordFlags flags : {RecordFlags::Running, RecordFlags::Own}) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            const auto bytes = writer::build(randomDocument(seed, 130, flags));
            const std::string name =
                "seed " + std::to_string(seed) + (flags == RecordFlags::Own ? " own flags" : "");
            const FormatModel whole = replayWhole(bytes);
            ASSERT_TRUE(whole.ended) << name;
            ASSERT_GT(whole.paragraphs.size(), 50u);
            for (int stop = 0; stop < static_cast<int>(whole.paragraphs.size()); ++stop) {
                for (Through through : {Through::SameStream, Through::NewStream}) {
                    expectSame(whole, interrupted(bytes, stop, through),
                               name + " stop " + std::to_string(stop) +
                                   (through == Through::NewStream ? " new stream" : ""));
                }
            }
        }
    }
}

// Places kept at every stop and revisited in reverse order give the same tails.
TEST(Resume, KeptPlacesCanBeRevisitedInAnyOrder) {
    const auto bytes = writer::build(randomDocument(7, 120));
    const FormatModel whole = replayWhole(bytes);
    ASSERT_TRUE(whole.ended);

    Session s(bytes);
    s.recorder.answer = [](int) { return 1; };
    ASSERT_EQ(s.open(), 0);
    std::vector<Place> places;
    std::vector<std::size_t> paragraphsBefore;
    for (;;) {
        ASSERT_EQ(s.read(), 0);
        if (s.recorder.calls.back() == documentEnd()) break;
        places.push_back(s.keep());
        paragraphsBefore.push_back(static_cast<std::size_t>(s.recorder.paragraphs));
        ASSERT_EQ(s.resume(places.back()), 0);
    }
    ASSERT_EQ(places.size(), whole.paragraphs.size());
    for (std::size_t i = places.size(); i-- > 0;) {
        s.recorder.clear();
        s.recorder.answer = nullptr;
        if (i % 2 == 0) s.reattach();
        ASSERT_EQ(s.resume(places[i]), 0);
        ASSERT_EQ(s.read(), 0);
        FormatModel tail;
        tail.feed(s.recorder.calls);
        ASSERT_EQ(tail.paragraphs.size(), whole.paragraphs.size() - paragraphsBefore[i]) << i;
        for (std::size_t p = 0; p < tail.paragraphs.size(); ++p) {
            ASSERT_EQ(tail.paragraphs[p], whole.paragraphs[paragraphsBefore[i] + p])
                << "place " << i << " paragraph " << p;
        }
    }
}

TEST(Resume, AttributesSwitchedInsideTheRecordSurviveTheSeek) {
    Document doc;
    Record record;
    record.flags = 0x20;  // underline on at the record's start
    record.text.chars("a")
        .on(Attribute::Bold)
        .off(Attribute::Underline)
        .paragraphEnd()
        .chars("b")
        .paragraphEnd();
    doc.records = {record};
    Session s(writer::build(doc));
    s.recorder.answer = [](int n) { return n == 0 ? 1 : 0; };
    ASSERT_EQ(s.open(), 0);
    ASSERT_EQ(s.read(), 0);
    const Place place = s.keep();
    EXPECT_EQ(place.save[20], 0x01);
    s.recorder.clear();
    ASSERT_EQ(s.resume(place), 0);
    // Positioning announces the record's starting attributes, switching off the kept ones it
    // does not start with; the state is then the kept one.
    EXPECT_EQ(s.recorder.calls, (std::vector<Call>{attr(2, false), attr(3, true)}));
    EXPECT_EQ(s.proc->attributeBits, 0x01);
    s.recorder.clear();
    ASSERT_EQ(s.read(), 0);
    EXPECT_EQ(std::vector<Call>(s.recorder.calls.begin(), s.recorder.calls.begin() + 6),
              (std::vector<Call>{attr(2, true), attr(4, false), attr(11, false), attr(10, false),
                                 attr(3, false), attr(12, false)}));
}

TEST(Resume, SeekGoesToTheKeptPositionOrRefuses) {
    Document doc;
    for (int i = 0; i < 60; ++i) {
        Record record;
        record.text.chars("r" + std::to_string(i)).paragraphEnd();
        doc.records.push_back(record);
    }
    const auto bytes = writer::build(doc);

    {  // A resume position left at 0 puts the stream at 0: the filter never fills it.
        Session s(bytes);
        ASSERT_EQ(s.open(), 0);
        std::array<std::uint8_t, 24> save{};
        VwGetData(save.data(), s.proc);
        VwSetData(save.data(), s.proc);
        ASSERT_EQ(VwStreamSeek(s.stream, s.proc), 0);
        EXPECT_EQ(qaw::streamTell(s.stream), 0u);
    }
    for (std::int16_t record : {std::int16_t{61}, std::int16_t{-1}, std::int16_t{32767}}) {
        Session s(bytes);
        ASSERT_EQ(s.open(), 0);
        Place place = s.keep();
        place.save[8] = static_cast<std::uint8_t>(record & 0xFF);
        place.save[9] = static_cast<std::uint8_t>((record >> 8) & 0xFF);
        s.recorder.clear();
        s.file.clearLog();
        const std::uint32_t before = qaw::streamTell(s.stream);
        EXPECT_EQ(s.resume(place), -1) << record;
        EXPECT_TRUE(s.recorder.calls.empty());
        EXPECT_TRUE(s.file.log().empty());
        EXPECT_EQ(qaw::streamTell(s.stream), before);
    }
    {  // A host seek that fails is made again by the next read.
        Session s(bytes);
        s.recorder.answer = [](int n) { return n == 55 ? 1 : 0; };
        ASSERT_EQ(s.open(), 0);
        ASSERT_EQ(s.read(), 0);
        const Place place = s.keep();
        s.reattach();  // an empty buffer, so the seek goes to the host
        s.file.failSeek = [](int) { return true; };
        EXPECT_EQ(s.resume(place), 0);
        s.file.failSeek = nullptr;
        s.recorder.clear();
        s.recorder.answer = nullptr;
        ASSERT_EQ(s.read(), 0);
        EXPECT_EQ(s.recorder.text(), "r56\nr57\nr58\nr59\n");
    }
}

TEST(Resume, TellAndSection) {
    Session s(writer::build(Document{}));
    ASSERT_EQ(s.open(), 0);
    for (int i = 0; i < 3; ++i) readByte(s.stream);
    std::uint32_t position = 0;
    EXPECT_EQ(VwStreamTell(s.stream, &position), 0);
    EXPECT_EQ(position, qaw::streamTell(s.stream));

    s.recorder.clear();
    s.file.clearLog();
    EXPECT_EQ(VwStreamSection(nullptr, s.proc), 0);
    EXPECT_EQ(s.recorder.calls, (std::vector<Call>{{18, {0, 0, 0}}}));
    EXPECT_TRUE(s.file.log().empty());

    VwSetSoRtn(18, nullptr, s.proc);
    s.recorder.clear();
    EXPECT_EQ(VwStreamSection(s.stream, s.proc), 0);
    EXPECT_TRUE(s.recorder.calls.empty());
}

}  // namespace
}  // namespace qaw::test
