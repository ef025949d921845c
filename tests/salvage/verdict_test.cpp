// The judge: sound documents of other writers' shapes are documents; each kind of damage the
// structure proves is named with its record and offset; what a sound document may hold and
// the module leaves out is a warning.
#include <gtest/gtest.h>

#include <functional>

#include "qaw/salvage/salvage.h"
#include "qaw/salvage/verdict.h"
#include "qaw/writer/document.h"
#include "support/judge_support.h"
#include "support/salvage_support.h"

namespace qaw::salvage::test {
namespace {

namespace file = writer::file;

// Built once and shared by the tests, so a test that needs a variant copies it first.
const writer::Document &fixture() {
    static const writer::Document document = severalWindows();
    return document;
}

const Bytes &sound() {
    static const Bytes bytes = writer::build(fixture());
    return bytes;
}

// Dereferences the result directly, so the module must be able to read the undamaged fixture.
const std::string &soundText() {
    static const std::string text = *moduleText(sound());
    return text;
}

// True only where the layout area ends the file, as in sound(). It does not fit bytes reshaped
// with the layout area before the texts or between windows.
std::size_t layoutAt(const Bytes &bytes) {
    return bytes.size() - file::kLayoutAreaSize;
}

std::size_t entryAt(std::size_t record) {
    return file::kIndexStart + file::kEntrySize * record;
}

// Every shape must give exactly the text of the sound document, so moving the parts or filling
// ignored fields may not change what is read. Only the presence of a warning differs between the
// cases. With a slack of 40, four runs are added, 160 bytes in all: random ones must raise a
// warning, zeros must not.
TEST(Verdict, SoundDocumentsOfOtherShapesAreDocumentsWithTheSameText) {
    const struct {
        const char *name;
        Shape shape;
        // Random slack after a text that stops inside its paragraph (as record 49's does) is
        // said to be left unread: it may be text the length lost.
        bool warned;
    } cases[] = {
        {"the writer's own", {}, false},
        {"foreign discarded bytes", {.foreignBytes = true, .seed = 7}, false},
        {"layout before the texts",
         {.layout = Shape::Layout::BeforeTexts, .foreignBytes = true},
         false},
        {"layout between windows", {.layout = Shape::Layout::BetweenWindows}, false},
        {"zero slack at windows", {.slack = 40, .randomSlack = false}, false},
        {"random slack at windows", {.slack = 40, .foreignBytes = true}, true},
        {"count with high bits", {.countHigh = 0xABCD}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Judged judged = judgeRead(reshape(sound(), c.shape));
        EXPECT_EQ(judged.verdict.kind, host::Verdict::Document) << judged.verdict.reason;
        EXPECT_EQ(judged.text, soundText());
        // Compares both ways, so an unexpected warning fails as well as a missing one. The message
        // has to allow for an empty list, because a missing warning also ends up here.
        EXPECT_EQ(!judged.verdict.warnings.empty(), c.warned)
            << (judged.verdict.warnings.empty() ? "" : judged.verdict.warnings.front());
    }
}

TEST(Verdict, DamageIsNamedWithItsRecordAndOffset) {
    // Taken from the undamaged bytes and captured by value, so the positions hold whatever a case
    // does to its own copy.
    const std::size_t layout = layoutAt(sound());
    // Each case damages one spot, and the expected record is the one the judge blames, which need
    // not be the one changed: a wrong length in record 3 shows up at record 4. The count 130 is
    // 0x82, so 0x80 in the next byte makes 0x8082, negative as a signed 16-bit number. A high byte
    // of 0x01 lengthens record 49 by 256 bytes, and flipping record 7's high byte gives at least
    // 0xFF00, or 65280, above the limit of 32767.
    const struct {
        const char *name;
        std::function<void(Bytes &)> damage;
        host::Verdict kind;
        std::optional<std::size_t> record;
        const char *says;
    } cases[] = {
        {"signature", [](Bytes &b) { b[3] = 'Q'; }, host::Verdict::NotADocument, std::nullopt,
         "signature"},
        {"cut inside the header", [](Bytes &b) { b.resize(30); }, host::Verdict::Damaged,
         std::nullopt, "inside the 38-byte header"},
        {"cut inside the texts", [](Bytes &b) { b.resize(b.size() - 400); }, host::Verdict::Damaged,
         std::nullopt, "layout area at offset"},
        {"record 3's length shorter",
         [](Bytes &b) { b[entryAt(3) + file::kEntryTextLength] ^= 0x07; }, host::Verdict::Damaged,
         4, "where the text before it ends"},
        {"record 49's length longer, into record 50's text",
         [](Bytes &b) { b[entryAt(49) + file::kEntryTextLength + 1] = 0x01; },
         host::Verdict::Damaged, 50, "overlaps record 49's text"},
        {"record 129's length longer, into the layout area",
         [](Bytes &b) { b[entryAt(129) + file::kEntryTextLength] += 20; }, host::Verdict::Damaged,
         129, "runs into the layout area"},
        {"record 0's offset", [](Bytes &b) { b[entryAt(0) + file::kEntryTextOffset] ^= 0xFF; },
         host::Verdict::Damaged, 0, ""},
        {"a text length too long to count",
         [](Bytes &b) { b[entryAt(7) + file::kEntryTextLength + 1] ^= 0xFF; },
         host::Verdict::Damaged, 7, "more than the 32767 bytes"},
        {"record count short", [=](Bytes &b) { b[layout + file::kRecordCount] = 105; },
         host::Verdict::Damaged, 105, "leaves out records 105 to 129"},
        {"record count 0", [=](Bytes &b) { b[layout + file::kRecordCount] = 0; },
         host::Verdict::Damaged, 0, "leaves out records 0 to 129"},
        {"record count negative", [=](Bytes &b) { b[layout + file::kRecordCount + 1] = 0x80; },
         host::Verdict::Damaged, std::nullopt, "negative"},
        {"start record past the count", [=](Bytes &b) { b[layout + file::kStartRecord] = 200; },
         host::Verdict::Damaged, std::nullopt, "past the record count"},
        {"layout offset past the end", [](Bytes &b) { b[file::kLayoutOffsetB + 1] ^= 0xFF; },
         host::Verdict::Damaged, std::nullopt, "runs past the end of the file"},
        {"layout offset inside the texts", [](Bytes &b) { b[file::kLayoutOffsetB] ^= 0xFF; },
         host::Verdict::Damaged, std::nullopt, ""},
        {"layout area zeroed to the end",
         [=](Bytes &b) {
             // Starts 20 bytes ahead of the layout area, so the zeros take the end of the texts as
             // well as the whole area. The shorter tail of 50 zeros below is instead expected to
             // be reported as a record count of 0 would be.
             std::fill(b.begin() + static_cast<std::ptrdiff_t>(layout - 20), b.end(), 0);
         },
         host::Verdict::Damaged, std::nullopt, "zero-filled tail"},
        {"tail of 50 zeros", [](Bytes &b) { std::fill(b.end() - 50, b.end(), 0); },
         host::Verdict::Damaged, 0, "leaves out records 0 to 129"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case; sound() itself is shared and must stay intact.
        Bytes bytes = sound();
        c.damage(bytes);
        const Judged judged = judgeRead(bytes);
        EXPECT_EQ(judged.verdict.kind, c.kind) << judged.verdict.reason;
        EXPECT_NE(judged.verdict.reason.find(c.says), std::string::npos) << judged.verdict.reason;
        // Tests whether the case names a record, not its number, so record 0 is compared too. A
        // case without one makes no claim about the verdict's record.
        if (c.record) {
            EXPECT_EQ(judged.verdict.record, c.record) << judged.verdict.reason;
        }
        // The signature case is left out here, because an offset is asked only of damage.
        if (c.kind == host::Verdict::Damaged) {
            EXPECT_TRUE(judged.verdict.offset.has_value()) << judged.verdict.reason;
            EXPECT_NE(judged.verdict.reason.find("offset"), std::string::npos);
        }
    }
}

TEST(Verdict, WhatASoundDocumentMayLeaveUnreadIsAWarning) {
    writer::Document started = fixture();
    // Reading begins at record 60, so the 60 records before it go unread. That is valid in a sound
    // document and must give exactly one warning naming them.
    started.startRecord = 60;
    const Judged fromSixty = judgeRead(writer::build(started));
    EXPECT_EQ(fromSixty.verdict.kind, host::Verdict::Document) << fromSixty.verdict.reason;
    // Stops the test when the number differs, since the next line indexes the first warning.
    ASSERT_EQ(fromSixty.verdict.warnings.size(), 1U);
    EXPECT_NE(fromSixty.verdict.warnings[0].find("records 0 to 59"), std::string::npos)
        << fromSixty.verdict.warnings[0];

    // Empty records before the start record leave no text unread: nothing to say.
    writer::Document emptyBefore = fixture();
    // Empties records 0 to 2, exactly those that come before start record 3.
    for (std::size_t r = 0; r < 3; ++r) emptyBefore.records[r].text = {};
    emptyBefore.startRecord = 3;
    const Judged fromThree = judgeRead(writer::build(emptyBefore));
    EXPECT_EQ(fromThree.verdict.kind, host::Verdict::Document) << fromThree.verdict.reason;
    // The message is evaluated only when the check fails, and then there is a first warning to
    // print.
    EXPECT_TRUE(fromThree.verdict.warnings.empty()) << fromThree.verdict.warnings.front();

    // The last record's length made shorter: the bytes after it belong to no text.
    Bytes shortened = sound();
    // Record 129 is the last, so no later text shows that its length is wrong, unlike record 3 in
    // the damage cases. The verdict therefore stays Document with a warning. The text is not
    // compared, since 5 bytes at its end are no longer part of it.
    shortened[entryAt(129) + file::kEntryTextLength] -= 5;
    const Judged cut = judgeRead(shortened);
    EXPECT_EQ(cut.verdict.kind, host::Verdict::Document) << cut.verdict.reason;
    ASSERT_EQ(cut.verdict.warnings.size(), 1U);
    EXPECT_NE(cut.verdict.warnings[0].find("record 129's text ends at offset"), std::string::npos)
        << cut.verdict.warnings[0];

    // Texts after the layout area, their tail overwritten with zeros.
    Bytes zeroed = reshape(sound(), {.layout = Shape::Layout::BeforeTexts});
    // With the layout area ahead of the texts and no slack, the last 30 bytes of the file belong
    // to texts. The structure stays whole, and only a warning can tell of the loss.
    std::fill(zeroed.end() - 30, zeroed.end(), 0);
    const Judged tail = judgeRead(zeroed);
    EXPECT_EQ(tail.verdict.kind, host::Verdict::Document) << tail.verdict.reason;
    // Guards the call to back() below. Other warnings may come first, but the one about the zeros
    // is expected last.
    ASSERT_FALSE(tail.verdict.warnings.empty());
    EXPECT_NE(tail.verdict.warnings.back().find("zero-filled tail"), std::string::npos)
        << tail.verdict.warnings.back();
}

// Calls judge directly with made-up coverage, so the bytes stay sound and only the account of the
// read varies. This separates what the judge concludes from the read from what it finds in the
// structure.
TEST(Verdict, AReadThatTookLessThanTheStructureSaysIsDamage) {
    const Bytes &bytes = sound();
    Coverage partial;
    // The read takes all but the last 2000 bytes, then the layout area at the end, which leaves a
    // gap in the texts just before that area.
    partial.add(0, bytes.size() - 2000);
    partial.add(bytes.size() - file::kLayoutAreaSize, file::kLayoutAreaSize);
    const Verdict missed = judge(bytes, {ReadEnd::Ended, &partial});
    EXPECT_EQ(missed.kind, host::Verdict::Damaged);
    EXPECT_NE(missed.reason.find("was not read whole"), std::string::npos) << missed.reason;

    // The same coverage with a failed read must give another reason, one that says how far the
    // read came.
    const Verdict failed = judge(bytes, {ReadEnd::Failed, &partial});
    EXPECT_EQ(failed.kind, host::Verdict::Damaged);
    EXPECT_NE(failed.reason.find("fails after taking the file up to offset"), std::string::npos)
        << failed.reason;

    Coverage whole;
    whole.add(2048, bytes.size());  // out of order, overlapping: merged
    whole.add(0, 2048);
    // With the file covered from offset 0 to its end, the way the read ended decides. A module
    // that refuses a document whose structure holds makes it Damaged, not NotADocument.
    EXPECT_EQ(judge(bytes, {ReadEnd::Ended, &whole}).kind, host::Verdict::Document);
    EXPECT_EQ(judge(bytes, {ReadEnd::Refused, &whole}).kind, host::Verdict::Damaged);
}

}  // namespace
}  // namespace qaw::salvage::test

namespace qaw::salvage::test {
namespace {

// One wrong length or offset inside a window: the module's read takes the wrong bytes from
// there on, salvage mends the entry from the texts around it and gives the sound text back.
TEST(Verdict, SalvageMendsWhatTheJudgeFindsMisread) {
    // Each case changes a single byte of one entry. Records 3, 20 and 60 lie inside their windows,
    // while record 50 opens the second. Flipping the third byte of its offset moves it by at least
    // 65536.
    const struct {
        const char *name;
        std::function<void(Bytes &)> damage;
    } cases[] = {
        {"a length shorter", [](Bytes &b) { b[entryAt(3) + file::kEntryTextLength] -= 7; }},
        {"a length longer", [](Bytes &b) { b[entryAt(60) + file::kEntryTextLength] += 9; }},
        {"an offset the module does not use",
         [](Bytes &b) { b[entryAt(20) + file::kEntryTextOffset] ^= 0xFF; }},
        {"a window's first offset",
         [](Bytes &b) { b[entryAt(50) + file::kEntryTextOffset + 2] ^= 0xFF; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = sound();
        c.damage(bytes);
        // Shows first that the damage is noticed, so that the mending below is not credited for
        // bytes that were already sound.
        EXPECT_EQ(judgeRead(bytes).verdict.kind, host::Verdict::Damaged);
        const Result salvaged = salvage(bytes);
        ASSERT_TRUE(salvaged.ok()) << salvaged.error().reason;
        // Exactly one record may be mended: a higher number would mean that salvage also altered
        // entries that were right.
        EXPECT_EQ(salvaged->report.recordsMended, 1U) << describe(salvaged->report);
        // The salvaged image goes through the same judge as any other file, so it must be a proper
        // document again as well as hold the sound text.
        const Judged image = judgeRead(salvaged->image);
        EXPECT_EQ(image.verdict.kind, host::Verdict::Document) << image.verdict.reason;
        EXPECT_EQ(image.text, soundText());
    }
}

}  // namespace
}  // namespace qaw::salvage::test

namespace qaw::salvage::test {
namespace {

// A record count that the judge proves leaves entries out is no count for salvage either: it
// recovers every record the entries prove, whatever zeroed or lowered the count.
TEST(Verdict, SalvageRecoversTheRecordsACountProvenShortLeavesOut) {
    // The count lies in the layout area, and its low byte alone is changed in the first two cases:
    // 130 becomes 0 or 105, the latter leaving out the 25 records from 105 to 129.
    const std::size_t layout = layoutAt(sound());
    const struct {
        const char *name;
        std::function<void(Bytes &)> damage;
    } cases[] = {
        {"record count 0", [=](Bytes &b) { b[layout + file::kRecordCount] = 0; }},
        {"record count short", [=](Bytes &b) { b[layout + file::kRecordCount] = 105; }},
        {"tail of 50 zeros", [](Bytes &b) { std::fill(b.end() - 50, b.end(), 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = sound();
        c.damage(bytes);
        // Salvage is tried only on bytes the judge calls damaged; otherwise the case would prove
        // nothing about a count that is too low.
        ASSERT_EQ(judgeRead(bytes).verdict.kind, host::Verdict::Damaged);
        const Result salvaged = salvage(bytes);
        ASSERT_TRUE(salvaged.ok()) << salvaged.error().reason;
        // All 130 records are expected in each case, also where the zeros wiped more of the layout
        // area than the count.
        EXPECT_EQ(salvaged->report.recordsRecovered, fixture().records.size())
            << describe(salvaged->report);
        EXPECT_EQ(judgeRead(salvaged->image).text, soundText());
    }
}

// One record and no other entry to link it: its text right after its own entry bears it out.
TEST(Verdict, ACountOf0LeavingOutTheOnlyRecordIsDamage) {
    writer::Document one;
    one.records.push_back(fixture().records[0]);
    Bytes bytes = writer::build(one);
    // The document must pass with its true count of 1 first, so the later verdict can come only
    // from the changed count.
    ASSERT_EQ(judgeRead(bytes).verdict.kind, host::Verdict::Document);
    // The position is worked out from these bytes, since this file is much shorter than sound().
    // Clearing the low byte takes the count from 1 to 0.
    bytes[layoutAt(bytes) + file::kRecordCount] = 0;
    const Judged judged = judgeRead(bytes);
    EXPECT_EQ(judged.verdict.kind, host::Verdict::Damaged);
    // The range in the reason includes both ends, so a single missing record reads as 0 to 0.
    EXPECT_NE(judged.verdict.reason.find("leaves out records 0 to 0"), std::string::npos)
        << judged.verdict.reason;
}

}  // namespace
}  // namespace qaw::salvage::test
