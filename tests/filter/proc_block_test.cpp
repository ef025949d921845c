// The state block: allocation, user words, routine slots and the save record.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "interface/proc_block.h"
#include "interface/routine_slots.h"
#include "support/test_alloc.h"

namespace qaw::test {
namespace {

void routineA() {}
void routineB() {}

// Releases the block also when a failed ASSERT leaves the test early. Other tests here count live
// allocations from zero, so a block left behind would make them fail too.
struct ProcDeleter {
    void operator()(ProcBlock *proc) const { VwFreeProc(proc); }
};
using ProcPtr = std::unique_ptr<ProcBlock, ProcDeleter>;

TEST(ProcBlock, FreshBlockIsZeroAndKeepsItsOwnHandle) {
    ProcPtr proc(VwAllocProc());
    ASSERT_NE(proc, nullptr);
    std::array<std::uint8_t, 24> save;
    // Filled with a nonzero byte first, so the zeros compared below must have been written by
    // VwGetData.
    save.fill(0x77);
    VwGetData(save.data(), proc.get());
    EXPECT_EQ(save, (std::array<std::uint8_t, 24>{}));
    EXPECT_EQ(proc->allocHandle, static_cast<void *>(proc.get()));
    // A fresh block has null slots, not the no-op: that is put in by resetRoutines, which the slot
    // tests call separately.
    for (VwRoutine slot : proc->routineSlots) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(allocControl().live, 1);
}

TEST(ProcBlock, FailedAllocationReturnsNullAndHoldsNothing) {
    const int before = allocControl().live;
    // Makes the allocation inside the next VwAllocProc fail; the live count must then be the same
    // as before the call.
    allocControl().failNext = true;
    EXPECT_EQ(VwAllocProc(), nullptr);
    EXPECT_EQ(allocControl().live, before);
}

TEST(ProcBlock, FreeWithoutHandleDoesNothing) {
    // This block lives on the stack with a null handle. VwFreeProc has to go by the handle, as
    // handing this address to the allocator would release memory it never gave out.
    ProcBlock fake{};
    const int before = allocControl().allocations;
    VwFreeProc(&fake);
    EXPECT_EQ(allocControl().live, 0);
    EXPECT_EQ(allocControl().allocations, before);
}

TEST(ProcBlock, SaveRecordRoundTripsEveryByteInItsLayout) {
    ProcPtr proc(VwAllocProc());
    // Fields are little-endian: 0xFE, 0xFF at bytes 4 and 5 read as -2, and 0xE0, 0x01 at 18 and
    // 19 as 480. The last three bytes match no field checked below, yet must come back unchanged.
    const std::array<std::uint8_t, 24> in = {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0x10, 0x00,
                                             0x2A, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x80,
                                             0x08, 0x00, 0xE0, 0x01, 0x3F, 0xAA, 0xBB, 0xCC};
    VwSetData(in.data(), proc.get());
    EXPECT_EQ(proc->resumePosition, 0x04030201u);
    EXPECT_EQ(proc->leftColumn, -2);
    EXPECT_EQ(proc->rightColumn, 16);
    EXPECT_EQ(proc->recordIndex, 42);
    EXPECT_EQ(proc->sentFirstIndent, 5);
    EXPECT_EQ(proc->sentLeftIndent, 6);
    EXPECT_EQ(proc->sentRightIndent, static_cast<std::int16_t>(0x8007));
    EXPECT_EQ(proc->selectorNumber, 8);
    EXPECT_EQ(proc->spacing, 480);
    EXPECT_EQ(proc->attributeBits, 0x3F);
    // One byte longer than the record, so that a copy of more than 24 bytes overwrites the 0x55 at
    // the end.
    std::array<std::uint8_t, 25> out;
    out.fill(0x55);
    VwGetData(out.data(), proc.get());
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    EXPECT_EQ(out[24], 0x55) << "copies exactly 24 bytes";
    // The block's own address is that of the resume position.
    EXPECT_EQ(static_cast<void *>(proc.get()), static_cast<void *>(&proc->resumePosition));
}

TEST(ProcBlock, UserWordsAreStored) {
    ProcPtr proc(VwAllocProc());
    VwSetUser(0xDEADBEEF, 0x01234567, proc.get());
    EXPECT_EQ(proc->user1, 0xDEADBEEFu);
    EXPECT_EQ(proc->user2, 0x01234567u);
}

// Routine numbers do not follow slot order. The rows give the ends of each consecutive run and the
// numbers standing alone: 1 to 30 take slots 0 to 29, 113 takes 30, 109 to 112 take 31 to 34, and
// 31 only comes at 35.
TEST(RoutineSlots, SlotOrderFollowsTheBlockLayout) {
    struct Row {
        int routine, slot;
    };
    for (Row row : {Row{1, 0},
                    {30, 29},
                    {113, 30},
                    {109, 31},
                    {112, 34},
                    {31, 35},
                    {35, 39},
                    {104, 40},
                    {36, 41},
                    {75, 80},
                    {114, 81},
                    {76, 82},
                    {99, 105},
                    {103, 109},
                    {105, 110},
                    {108, 113}}) {
        EXPECT_EQ(slotOf(row.routine), row.slot) << "routine " << row.routine;
    }
}

TEST(RoutineSlots, InstallReplacesAndOutOfRangeNumbersChangeNothing) {
    ProcPtr proc(VwAllocProc());
    resetRoutines(proc.get());
    auto a = reinterpret_cast<VwRoutine>(&routineA);
    auto b = reinterpret_cast<VwRoutine>(&routineB);

    // Filling by number and then checking by slot shows that each slot is reached by some number
    // from 1 to 114.
    for (int n = 1; n <= 114; ++n) VwSetSoRtn(n, a, proc.get());
    for (VwRoutine slot : proc->routineSlots) EXPECT_EQ(slot, a);

    VwSetSoRtn(99, b, proc.get());
    EXPECT_EQ(proc->routineSlots[slotOf(99)], b) << "the second installation wins";
    VwSetSoRtn(99, nullptr, proc.get());
    EXPECT_EQ(proc->routineSlots[slotOf(99)], &VwDoSpecial) << "null installs the no-op";

    // The snapshot holds routineA everywhere but in the slot of 99, which has the no-op, so
    // routineB stored in any slot would change the bytes.
    std::array<VwRoutine, kRoutineSlots> before;
    std::memcpy(before.data(), proc->routineSlots, sizeof before);
    // 0 and 115 lie just outside the valid range. The negative numbers stay outside it when cut to
    // 16 bits: -1 becomes 65535 and -114 becomes 65422.
    for (int32_t n : {0, 115, -1, -114, 0x7FFF, 0xFFFF}) VwSetSoRtn(n, b, proc.get());
    EXPECT_EQ(std::memcmp(before.data(), proc->routineSlots, sizeof before), 0);

    // Only the low 16 bits of the number count.
    VwSetSoRtn(0x10001, b, proc.get());
    // 0x10001 is cut to 1, whose slot held routineA until now.
    EXPECT_EQ(proc->routineSlots[slotOf(1)], b);
}

TEST(RoutineSlots, ResetPutsTheNoopEverywhere) {
    ProcPtr proc(VwAllocProc());
    // With one slot installed and the others still null, the reset has to replace both kinds of
    // content.
    VwSetSoRtn(7, reinterpret_cast<VwRoutine>(&routineA), proc.get());
    resetRoutines(proc.get());
    for (VwRoutine slot : proc->routineSlots) EXPECT_EQ(slot, &VwDoSpecial);
}

}  // namespace
}  // namespace qaw::test
