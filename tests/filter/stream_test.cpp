// The buffered input stream over a host file that logs and misbehaves on demand.
#include <gtest/gtest.h>

#include <qaw/test/unpleasant_file.h>

#include <numeric>

#include "input/stream_block.h"
#include "interface/proc_block.h"
#include "support/test_alloc.h"

namespace qaw::test {
namespace {

// Byte i is i * 7 + i / 256, cut to eight bits. The second term keeps the pattern from repeating
// every 256 bytes: data[0] is 0 but data[2048] is 8, so a buffer filled from the wrong block shows
// up.
std::vector<std::uint8_t> counting(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return data;
}

// Each test calls open() itself. The stream reads through a pointer into `file`, so `file` has to
// outlive it; TearDown closes the stream while `file` still exists.
class StreamTest : public ::testing::Test {
  protected:
    void open(std::vector<std::uint8_t> data) {
        file = std::make_unique<UnpleasantFile>(std::move(data));
        proc = VwAllocProc();
        VwLocalUp(file->hostFile(), &stream, proc);
        ASSERT_NE(stream, nullptr);
    }
    // Frees the stream and the proc before checking the live allocation count, so a leak of either
    // is seen. Both pointers go back to null, so TearDown after an explicit close() frees nothing
    // twice, and open() can be called again.
    void close() {
        HostFile *back = nullptr;
        if (stream != nullptr) VwLocalDown(stream, &back);
        if (proc != nullptr) VwFreeProc(proc);
        stream = nullptr;
        proc = nullptr;
        EXPECT_EQ(allocControl().live, 0);
        if (file) {
            EXPECT_TRUE(file->intact()) << file->damage();
        }
    }
    void TearDown() override { close(); }
    std::unique_ptr<UnpleasantFile> file;
    ProcBlock *proc = nullptr;
    StreamBlock *stream = nullptr;
};

// The stream expects position 0, the tell reports 60, and the mismatch causes the seek before the
// first read.
TEST_F(StreamTest, NewStreamReadsFromTheStartWhereverTheHostFileStands) {
    open(counting(100));
    file->moveTo(60);
    EXPECT_EQ(readByte(stream), counting(100)[0]);
    EXPECT_EQ(file->log(),
              (std::vector<FileOp>{{FileOp::Tell, 60}, {FileOp::Seek, 0}, {FileOp::Read, 2048}}));
    EXPECT_EQ(streamTell(stream), 1u);
}

// With at most 7 bytes a read, 5000 bytes take 715 filling reads, the last of 2 bytes. Position
// and data are checked at every byte, so a slip at a refill is caught where it happens.
TEST_F(StreamTest, ReadsWholeFileThroughShortReadsAndRefills) {
    const auto data = counting(5000);
    open(data);
    file->maxRead = 7;
    for (std::size_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(readByte(stream), data[i]) << "at " << i;
        ASSERT_EQ(streamTell(stream), i + 1);
    }
    EXPECT_EQ(readByte(stream), kEndOfData);
    // No seek was needed: the host file always stood where the buffer ended.
    EXPECT_EQ(file->seeks(), 0);
}

// Reads at the end still advance the position by one each, though no byte arrives: six reads leave
// tell at 6, and each goes to the host because nothing is buffered.
TEST_F(StreamTest, EmptyFileEndsAtOnceAndEveryReadAsksAgain) {
    open({});
    EXPECT_EQ(readByte(stream), kEndOfData);
    EXPECT_EQ(streamTell(stream), 1u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(readByte(stream), kEndOfData);
    EXPECT_EQ(streamTell(stream), 6u);
    EXPECT_EQ(file->reads(), 6);
    // Bytes added since are read.
    file->setData(std::vector<std::uint8_t>{0x41});
    ungetByte(stream);
    // The position has run on past the only byte, so the stream must go back to 0 to find it.
    streamSeek(stream, 0, kOriginStart);
    EXPECT_EQ(readByte(stream), 0x41);
}

// The first host read fills the buffer exactly, so the end is not yet known. The second delivers
// nothing, and after the unget the third is made because an empty result is not remembered as a
// final end.
TEST_F(StreamTest, ExactBufferEndThenUngetAsksTheHostOnceMore) {
    const auto data = counting(2048);
    open(data);
    for (std::uint8_t expected : data) ASSERT_EQ(readByte(stream), expected);
    EXPECT_EQ(file->reads(), 1);
    EXPECT_EQ(readByte(stream), kEndOfData);
    EXPECT_EQ(streamTell(stream), 2049u);
    ungetByte(stream);
    EXPECT_EQ(streamTell(stream), 2048u);
    EXPECT_EQ(readByte(stream), kEndOfData);
    EXPECT_EQ(file->reads(), 3);
}

// The first byte comes by way of a refill and the second straight from the buffer. Unget must undo
// both, and the single host read shows that neither needed fetching again.
TEST_F(StreamTest, UngetReturnsTheSameByteAgain) {
    const auto data = counting(3000);
    open(data);
    EXPECT_EQ(readByte(stream), data[0]);  // through refill
    ungetByte(stream);
    EXPECT_EQ(readByte(stream), data[0]);
    EXPECT_EQ(readByte(stream), data[1]);  // from the buffer
    ungetByte(stream);
    EXPECT_EQ(readByte(stream), data[1]);
    EXPECT_EQ(file->reads(), 1);
}

// The host claims 100 bytes along with its failure. Believing the count would hand out buffer
// contents that were never delivered.
TEST_F(StreamTest, FailedReadEndsTheDataWhateverCountItReports) {
    open(counting(100));
    file->failRead = [](int) { return true; };
    file->countOnFailure = 100;
    EXPECT_EQ(readByte(stream), kEndOfData);
    EXPECT_EQ(stream->filled, 0u);
    EXPECT_EQ(streamTell(stream), 1u);
}

// After one refill the buffer holds offsets 0 to 2047. Both edges of the range matter: 2047 is
// served from memory, while 2048 needs a host seek.
TEST_F(StreamTest, SeekInsideTheBufferCallsNoHostRoutine) {
    const auto data = counting(3000);
    open(data);
    readByte(stream);
    file->clearLog();
    EXPECT_EQ(streamSeek(stream, 2047, kOriginStart), 0);
    EXPECT_EQ(readByte(stream), data[2047]);
    EXPECT_EQ(streamSeek(stream, 5, kOriginStart), 0);
    EXPECT_EQ(readByte(stream), data[5]);
    EXPECT_TRUE(file->log().empty());
    // Just past the buffered data is outside it.
    EXPECT_EQ(streamSeek(stream, 2048, kOriginStart), 0);
    EXPECT_EQ(file->log(), (std::vector<FileOp>{{FileOp::Seek, 2048}}));
    EXPECT_EQ(readByte(stream), data[2048]);
}

TEST_F(StreamTest, RelativeSeekCountsFromTellIncludingReadsPastTheEnd) {
    open(counting(10));
    for (int i = 0; i < 12; ++i) readByte(stream);  // two past the end
    EXPECT_EQ(streamTell(stream), 12u);
    file->clearLog();
    // The offset is unsigned, so -9 becomes 2^32 - 9 and the addition wraps: 12 + (2^32 - 9) gives
    // 3. Counting from the file's real end at 10 would give 1 instead.
    EXPECT_EQ(streamSeek(stream, static_cast<std::uint32_t>(-9), kOriginCurrent), 0);
    // After an end-of-data read the buffer is empty, so even this seek goes to the host.
    EXPECT_EQ(file->log(), (std::vector<FileOp>{{FileOp::Seek, 3}}));
    EXPECT_EQ(readByte(stream), counting(10)[3]);
}

// Only the first host seek fails. The stream still takes 4100 as its position, and the next refill
// finds the host at 2048, where the first read left it, so it seeks before reading.
TEST_F(StreamTest, FailedSeekIsMadeAgainByTheNextRead) {
    const auto data = counting(6000);
    open(data);
    readByte(stream);
    file->failSeek = [](int n) { return n == 0; };
    EXPECT_EQ(streamSeek(stream, 4100, kOriginStart), -1);
    EXPECT_EQ(streamTell(stream), 4100u);
    file->clearLog();
    EXPECT_EQ(readByte(stream), data[4100]);
    EXPECT_EQ(file->log(), (std::vector<FileOp>{
                               {FileOp::Tell, 2048}, {FileOp::Seek, 4100}, {FileOp::Read, 2048}}));
}

// The refill compares the host's position with its own instead of assuming the file stayed put.
// Without the seek it would read from 17.
TEST_F(StreamTest, HostMovingTheFileBetweenRefillsIsFollowed) {
    const auto data = counting(5000);
    open(data);
    for (int i = 0; i < 2048; ++i) readByte(stream);
    file->moveTo(17);  // the host used the file meanwhile
    file->clearLog();
    EXPECT_EQ(readByte(stream), data[2048]);
    EXPECT_EQ(file->log(), (std::vector<FileOp>{
                               {FileOp::Tell, 17}, {FileOp::Seek, 2048}, {FileOp::Read, 2048}}));
}

// Whatever a failing tell writes, even the position the stream expects, the file may stand
// elsewhere: the seek is made.
TEST_F(StreamTest, FailedTellLeadsToASeekWhateverItReports) {
    const auto data = counting(3000);
    for (bool reportsExpected : {false, true}) {
        open(data);
        file->failTell = [](int) { return true; };
        if (reportsExpected) {
            file->positionOnFailure = [](std::uint32_t lastReadEnd) { return lastReadEnd; };
        }
        // The rewind makes a trusted position harmful: the host stands at 0 after the first refill
        // while the stream needs 2048 next. Reading without a seek would return data[0], which is
        // 0, where data[2048] is 8.
        file->moveAfterRead = [](std::uint32_t) { return 0U; };  // the host rewinds it
        EXPECT_EQ(readByte(stream), data[0]);
        EXPECT_EQ(file->seeks(), 1) << reportsExpected;
        // This seek stays inside the buffer and makes no host call, so the count of 2 below comes
        // from one seek for each of the two refills.
        ASSERT_EQ(streamSeek(stream, 2047, kOriginStart), 0);
        EXPECT_EQ(readByte(stream), data[2047]);
        EXPECT_EQ(readByte(stream), data[2048]) << reportsExpected;
        EXPECT_EQ(file->seeks(), 2) << reportsExpected;
        // Releases this round's stream and proc, since open() overwrites both pointers in the next
        // round.
        close();
    }
}

TEST_F(StreamTest, SkipThroughRefillConsumesTheFirstByte) {
    const auto data = counting(3000);
    open(data);
    for (int i = 0; i < 2048; ++i) skipByte(stream);
    // This skip finds the buffer used up and has to refill. It must also consume byte 2048, or the
    // next read would return that byte instead of data[2049].
    skipByte(stream);
    EXPECT_EQ(streamTell(stream), 2049u);
    EXPECT_EQ(readByte(stream), data[2049]);
    skipByte(stream);  // nothing to skip at the end: the count moves, the data does not
}

// 70000 reads are more than 16 bits can count (65536). Were the unread count lowered on each of
// them in such a width, it would wrap to a positive value and the stream would take stale buffer
// contents for data.
TEST_F(StreamTest, CountNeverWrapsHoweverLongReadsGoOnAtTheEnd) {
    open({1, 2, 3});
    for (int i = 0; i < 3; ++i) readByte(stream);
    for (int i = 0; i < 70000; ++i) {
        ASSERT_EQ(readByte(stream), kEndOfData) << "read " << i;
        ASSERT_LT(stream->unread, 0);
    }
    skipByte(stream);
    ungetByte(stream);
    EXPECT_LT(stream->unread, 1);
    EXPECT_EQ(streamSeek(stream, 1, kOriginStart), 0);
    EXPECT_EQ(readByte(stream), 2);
}

// A host that claims more bytes than the buffer holds.
TEST_F(StreamTest, OverReportedCountIsCappedAtTheBuffer) {
    open(counting(4096));
    file->maxRead = 0;
    HostFile *host = file->hostFile();
    // host->read is a plain function pointer, so the replacement lambda cannot capture anything. A
    // static variable is reachable without a capture.
    static int32_t (*realRead)(HostFile *, void *, uint32_t, uint32_t *);
    realRead = host->read;
    host->read = [](HostFile *f, void *d, uint32_t c, uint32_t *n) {
        int32_t status = realRead(f, d, c, n);
        *n = 5000;
        return status;
    };
    EXPECT_EQ(readByte(stream), counting(4096)[0]);
    EXPECT_EQ(stream->filled, kBufferSize);
    // Together with the read above this uses exactly 2048 bytes, the capped amount. An uncapped
    // count of 5000 would let the cursor run past the buffer.
    for (int i = 1; i < 2048; ++i) readByte(stream);
    EXPECT_EQ(streamTell(stream), 2048u);
}

// Setting up and tearing down touch no host routine, as the empty log shows; the first read does
// the first host call. The host file comes back both as the return value and through the out
// parameter.
TEST(StreamBlockLife, LocalUpAndDownHandBackTheHostFile) {
    UnpleasantFile file;
    ProcBlock *proc = VwAllocProc();
    StreamBlock *stream = nullptr;
    VwLocalUp(file.hostFile(), &stream, proc);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->unread, 0);
    EXPECT_EQ(stream->filled, 0u);
    EXPECT_EQ(stream->bufferBase, 0u);
    EXPECT_EQ(stream->cursor, nullptr);
    HostFile *out = nullptr;
    EXPECT_EQ(VwLocalDown(stream, &out), file.hostFile());
    EXPECT_EQ(out, file.hostFile());
    EXPECT_TRUE(file.log().empty());
    VwFreeProc(proc);
    EXPECT_EQ(allocControl().live, 0);
}

TEST(StreamBlockLife, FailedAllocationStoresNullAndStillResetsTheSlots) {
    UnpleasantFile file;
    ProcBlock *proc = VwAllocProc();
    // A non-null starting value, never dereferenced here, so that the null found afterwards must
    // have been stored by VwLocalUp.
    StreamBlock *stream = reinterpret_cast<StreamBlock *>(&file);
    // Set only after the proc has been allocated, so the failure falls on the stream's allocation.
    allocControl().failNext = true;
    VwLocalUp(file.hostFile(), &stream, proc);
    EXPECT_EQ(stream, nullptr);
    for (VwRoutine slot : proc->routineSlots) EXPECT_EQ(slot, &VwDoSpecial);
    VwFreeProc(proc);
    EXPECT_EQ(allocControl().live, 0);
}

}  // namespace
}  // namespace qaw::test
