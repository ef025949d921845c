// Hosts that do what the header tells them not to: read on after a failure, reuse blocks
// after a failed open, leave a routine by longjmp. The module must stay exact and safe.
#include <gtest/gtest.h>

#include <qaw/writer/document.h>

#include <csetjmp>
#include <string>

#include "input/stream_block.h"
#include "support/session.h"
#include "support/test_alloc.h"

namespace qaw::test {
namespace {

// Record 0's text spans more than one buffer load, so that a host read fails inside it.
const std::string kLongText(5000, 'a');

std::vector<std::uint8_t> twoRecords(std::uint8_t firstFlags = 0) {
    writer::Document doc;
    doc.records.resize(2);
    doc.records[0].flags = firstFlags;
    doc.records[0].text.chars(kLongText).paragraphEnd();
    doc.records[1].text.chars("Tail").paragraphEnd();
    return writer::build(doc);
}

const std::string kWholeText = kLongText + "\nTail\n";

std::vector<std::uint8_t> notADocument() {
    auto bytes = twoRecords();
    bytes[3] = 'X';
    return bytes;
}

// Reading on after a failed read: the failure holds, reads nothing and calls nothing, until
// an open or a seek positions the block again; from there the text comes whole.
TEST(HostMisbehaviour, AFailedReadHoldsUntilTheBlockIsPositionedAgain) {
    for (const bool bySeek : {true, false}) {
        SCOPED_TRACE(bySeek ? "positioned by a seek" : "positioned by an open");
        Session s(twoRecords());
        ASSERT_EQ(s.open(), 0);
        const Place start = s.keep();
        const int next = s.file.reads();
        s.file.failRead = [next](int n) { return n == next; };
        ASSERT_EQ(s.read(), -1);
        const std::string before = s.recorder.text();
        EXPECT_LT(before.size(), kLongText.size());

        // The host's file works again, but no place was positioned.
        s.recorder.clear();
        const int reads = s.file.reads();
        for (int again = 0; again < 2; ++again) EXPECT_EQ(s.read(), -1);
        EXPECT_TRUE(s.recorder.calls.empty());
        EXPECT_EQ(s.file.reads(), reads);

        if (bySeek) {
            ASSERT_EQ(s.resume(start), 0);
        } else {
            s.reattach();
            ASSERT_EQ(s.open(), 0);
        }
        s.recorder.clear();
        EXPECT_EQ(s.read(), 0);
        EXPECT_EQ(s.recorder.text(), kWholeText);
    }
}

// A failed open or seek positions nothing either: reading on refuses, where it would have
// taken the earlier document's window or the refused place for the text.
TEST(HostMisbehaviour, AFailedOpenOrSeekLeavesNothingToReadOn) {
    {
        Session s(twoRecords());
        ASSERT_EQ(s.open(), 0);
        s.file.setData(notADocument());
        s.reattach();
        EXPECT_EQ(s.open(), -1);
        s.recorder.clear();
        EXPECT_EQ(s.read(), -1);
        EXPECT_TRUE(s.recorder.calls.empty());
    }
    {
        Session s(twoRecords());
        s.recorder.answer = [](int) { return 1; };
        ASSERT_EQ(s.open(), 0);
        ASSERT_EQ(s.read(), 0);
        const Place kept = s.keep();
        Place beyond = kept;
        beyond.save[8] = 3;  // record 3 of 2
        EXPECT_EQ(s.resume(beyond), -1);
        s.recorder.clear();
        EXPECT_EQ(s.read(), -1);
        EXPECT_TRUE(s.recorder.calls.empty());
        ASSERT_EQ(s.resume(kept), 0);
        s.recorder.answer = nullptr;
        EXPECT_EQ(s.read(), 0);
        EXPECT_EQ(s.recorder.text(), "Tail\n");
    }
}

// An open starts with no attribute on, also when it fails: nothing a restored save record
// or an earlier document left on survives it, and nothing is announced off.
TEST(HostMisbehaviour, AnOpenStartsWithNoAttributeOnAlsoWhenItFails) {
    for (const bool good : {true, false}) {
        SCOPED_TRACE(good ? "an open that succeeds" : "an open that fails");
        Session s(twoRecords(0x01));  // record 0 starts bold
        ASSERT_EQ(s.open(), 0);
        Place on = s.keep();
        on.save[20] = 0x3F;  // every attribute on
        VwSetData(on.save.data(), s.proc);

        s.file.setData(good ? twoRecords() : notADocument());
        s.reattach();
        s.recorder.clear();
        EXPECT_EQ(s.open(), good ? 0 : -1);
        EXPECT_TRUE(s.recorder.calls.empty());
        EXPECT_EQ(s.keep().save[20], 0);
    }
}

struct Escape {
    std::jmp_buf where;
    int characters = 0;
};

// A character routine that leaves the read by longjmp, as some language runtimes raise.
void jumpOut(std::uint16_t /*character*/, std::uint32_t user1, std::uint32_t user2) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the words carry a pointer by design
    auto *escape = reinterpret_cast<Escape *>((static_cast<std::uintptr_t>(user2) << 32) | user1);
    if (++escape->characters == 3) std::longjmp(escape->where, 1);
}

// The module cannot tell a call left by longjmp from one still running, so it keeps the
// blocks marked: every reading call refuses them and neither release frees them under what
// might be a live call. They leak, and nothing else breaks: other documents read on.
TEST(HostMisbehaviour, ALongjmpOutOfARoutineLeavesItsBlocksRefusedAndUnreleased) {
    const std::vector<std::uint8_t> bytes = twoRecords();
    UnpleasantFile file(bytes);
    ProcBlock *proc = VwAllocProc();
    StreamBlock *stream = nullptr;
    VwLocalUp(file.hostFile(), &stream, proc);
    ASSERT_NE(stream, nullptr);
    Escape escape;
    const auto bits = reinterpret_cast<std::uintptr_t>(&escape);
    VwSetUser(static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32), proc);
    VwSetSoRtn(QAW_ROUTINE_CHARACTER, reinterpret_cast<VwRoutine>(&jumpOut), proc);
    ASSERT_EQ(VwStreamOpen(stream, 0, 0, nullptr, proc), 0);

    const int live = allocControl().live;
    // NOLINTNEXTLINE(cert-err52-cpp): the misbehaviour under test
    if (setjmp(escape.where) == 0) {
        VwStreamRead(stream, proc);
        FAIL() << "the routine did not jump";
    }
    EXPECT_EQ(escape.characters, 3);
    EXPECT_EQ(VwStreamRead(stream, proc), -1);
    EXPECT_EQ(VwStreamSeek(stream, proc), -1);
    EXPECT_EQ(VwStreamOpen(stream, 0, 0, nullptr, proc), -1);
    VwFreeProc(proc);
    HostFile *back = file.hostFile();
    EXPECT_EQ(VwLocalDown(stream, &back), nullptr);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(allocControl().live, live);

    {
        Session other(bytes);
        ASSERT_EQ(other.open(), 0);
        EXPECT_EQ(other.read(), 0);
        EXPECT_EQ(other.recorder.text(), kWholeText);
    }
    // The test's own clean-up of what the module had to leave.
    blockFree(stream->allocHandle);
    blockFree(proc->allocHandle);
    EXPECT_EQ(allocControl().live, live - 2);
}

}  // namespace
}  // namespace qaw::test
