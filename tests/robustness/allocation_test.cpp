// The module's allocations seen from outside: the C library's allocator is wrapped in this
// program, and every call whose caller lies inside the loaded module is counted.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <qaw/test/unpleasant_file.h>
#include <qaw/writer/document.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qaw/filter.h"
#include "qaw/test/mixed_shape.h"
#include "support/keep_places.h"

// glibc's own entry points, under which the wrappers below reach the real allocator.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// Half-open address range of the module's code. Until findModule fills it in, both ends are 0 and
// no caller counts as the module.
std::uintptr_t moduleStart = 0, moduleEnd = 0;
// Atomic because the wrappers may be entered from several threads. The count in others covers
// malloc and realloc together, and live is callocs less frees.
std::atomic<int> callocs{0}, others{0}, frees{0}, live{0};
// -1 switches this off, and 0 fails the next call. With 1, the first calloc succeeds and lowers it
// to 0, the second fails and sets it back to -1, so each setting causes one failure.
std::atomic<int> failCallocAfter{-1};  // fail the module's calloc once this many succeeded
bool zeroed = true;

// The module's live blocks, known by address: a release may reach free() through a tail call,
// with no return address inside the module.
constexpr int kTracked = 64;
// A fixed array, since a container that grew on the heap would call back into the wrappers that
// use it.
std::atomic<void *> tracked[kTracked];

// Takes the first empty slot in one atomic step. The expected value is declared afresh for each
// slot because a failed exchange overwrites it with what the slot held. If all 64 slots are taken
// the block goes unrecorded, and its release is not counted.
void track(void *block) {
    for (auto &slot : tracked) {
        void *empty = nullptr;
        if (slot.compare_exchange_strong(empty, block)) return;
    }
}

bool untrack(void *block) {
    for (auto &slot : tracked) {
        void *expected = block;
        if (slot.compare_exchange_strong(expected, nullptr)) return true;
    }
    return false;
}

bool fromModule(void *caller) {
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    return address >= moduleStart && address < moduleEnd;
}

}  // namespace

extern "C" {

// Defined in the program itself, this takes the place of the C library's malloc for the loaded
// module as well. The return address has to be taken here: inside fromModule it would point back
// into this wrapper.
void *malloc(std::size_t size) {
    if (fromModule(__builtin_return_address(0))) ++others;
    return __libc_malloc(size);
}

void *realloc(void *p, std::size_t size) {
    if (fromModule(__builtin_return_address(0))) ++others;
    return __libc_realloc(p, size);
}

void *calloc(std::size_t n, std::size_t size) {
    if (!fromModule(__builtin_return_address(0))) return __libc_calloc(n, size);
    // A forced failure returns before any counter moves, so callocs and live describe only the
    // calls let through.
    if (failCallocAfter.load() == 0) {
        failCallocAfter = -1;
        return nullptr;
    }
    if (failCallocAfter.load() > 0) --failCallocAfter;
    ++callocs;
    ++live;
    void *block = __libc_calloc(n, size);
    track(block);
    for (std::size_t i = 0; i < n * size; ++i)
        zeroed = zeroed && static_cast<char *>(block)[i] == 0;
    return block;
}

void free(void *p) {
    // The slot is cleared before the block is released; afterwards the allocator could hand the
    // same address to another thread.
    if (p != nullptr && untrack(p)) {
        ++frees;
        --live;
    }
    __libc_free(p);
}

}  // extern "C"

namespace {

const qaw::test::ModuleExports *module = nullptr;

// Callback for dl_iterate_phdr: returning 0 goes on to the next loaded object, 1 ends the walk.
int findModule(dl_phdr_info *info, std::size_t, void *) {
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libqawfilter") == nullptr)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        // Return addresses point into code, so only a loaded segment with execute permission
        // matters. Its p_vaddr is relative to the load address: a base of 0x10000 with p_vaddr
        // 0x1000 and p_memsz 0x500 gives 0x11000 up to, but not including, 0x11500.
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_X) == 0) continue;
        moduleStart = info->dlpi_addr + ph.p_vaddr;
        moduleEnd = moduleStart + ph.p_memsz;
    }
    return 1;
}

class Allocation : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The module must be loaded before the walk, or it would not be among the objects listed.
        // The assertion then matters because without a range every count would stay 0.
        module = &qaw::test::LoadedModule::shared(QAW_MODULE_PATH);
        dl_iterate_phdr(&findModule, nullptr);
        ASSERT_NE(moduleStart, 0u);
    }
    void SetUp() override {
        callocs = others = frees = live = 0;
        zeroed = true;
    }
};

bool ended = false;
// Answers 1 at a paragraph end, where a is 1, and 0 otherwise. The document's end, where a is 2,
// sets the flag that the test hands to readKeepingPlaces.
int32_t stopEveryTime(uint32_t a, uint32_t, uint32_t, uint32_t) {
    if (a == 2) ended = true;
    return a == 1 ? 1 : 0;
}
void ignoreCharacter(uint16_t, uint32_t, uint32_t) {}
// Not reset by SetUp, so the failure test compares it with 1 both before and after the slots are
// reset.
int sections = 0;
void countSection(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    ++sections;
}

std::vector<std::uint8_t> sampleDocument(int records) {
    qaw::writer::Document doc;
    for (int i = 0; i < records; ++i) {
        qaw::writer::Record record;
        record.text.chars("paragraph " + std::to_string(i))
            .on(qaw::writer::Attribute::Bold)
            .chars(" x")
            .off(qaw::writer::Attribute::Bold)
            .paragraphEnd()
            .chars("more")
            .paragraphEnd();
        doc.records.push_back(record);
    }
    return qaw::writer::build(
        qaw::test::inMixedShape(std::move(doc), static_cast<std::uint64_t>(records)));
}

TEST_F(Allocation, TwoZeroFilledBlocksPerDocumentAndNothingWhileReading) {
    // The same two allocations are expected for 1, 60 and 400 records, so memory use that grew
    // with the document would show. SetUp is called again because each round counts from 0.
    for (int records : {1, 60, 400}) {
        SetUp();
        const auto bytes = sampleDocument(records);
        auto file = qaw::test::UnpleasantFile::plain(bytes);

        ProcBlock *proc = module->VwAllocProc();
        ASSERT_NE(proc, nullptr);
        EXPECT_EQ(callocs.load(), 1);
        StreamBlock *stream = nullptr;
        module->VwLocalUp(file.hostFile(), &stream, proc);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(callocs.load(), 2);
        EXPECT_TRUE(zeroed);

        module->VwSetSoRtn(1, reinterpret_cast<VwRoutine>(&ignoreCharacter), proc);
        module->VwSetSoRtn(5, reinterpret_cast<VwRoutine>(&stopEveryTime), proc);
        ASSERT_EQ(module->VwStreamOpen(stream, 0, 0, nullptr, proc), 0);
        ended = false;
        // Stop at every paragraph end, keep the place and resume it.
        EXPECT_TRUE(qaw::test::readKeepingPlaces(*module, stream, proc, ended));
        EXPECT_EQ(callocs.load(), 2) << "nothing allocated while opening, reading or resuming";
        EXPECT_EQ(others.load(), 0);

        HostFile *back = nullptr;
        // Closing the stream gives back the host's file handle and frees one block; the other
        // belongs to proc and goes with VwFreeProc.
        EXPECT_EQ(module->VwLocalDown(stream, &back), file.hostFile());
        EXPECT_EQ(frees.load(), 1);
        module->VwFreeProc(proc);
        EXPECT_EQ(frees.load(), 2);
        EXPECT_EQ(live.load(), 0);
    }
}

TEST_F(Allocation, FailureAtEitherPointIsHandledAsPromised) {
    // Only the next module calloc fails. The switch then turns itself off, which is why the second
    // VwAllocProc below succeeds.
    failCallocAfter = 0;
    EXPECT_EQ(module->VwAllocProc(), nullptr);
    EXPECT_EQ(live.load(), 0);

    ProcBlock *proc = module->VwAllocProc();
    ASSERT_NE(proc, nullptr);
    module->VwSetSoRtn(18, reinterpret_cast<VwRoutine>(&countSection), proc);
    module->VwStreamSection(nullptr, proc);
    ASSERT_EQ(sections, 1);
    std::vector<std::uint8_t> none;
    auto file = qaw::test::UnpleasantFile::plain(none);
    // A non-null value is put in first, so that finding nullptr afterwards proves VwLocalUp wrote
    // it on failure.
    StreamBlock *stream = reinterpret_cast<StreamBlock *>(&file);
    failCallocAfter = 0;
    module->VwLocalUp(file.hostFile(), &stream, proc);
    EXPECT_EQ(stream, nullptr);
    // The slots were reset all the same: the section start now reaches the no-op.
    module->VwStreamSection(nullptr, proc);
    EXPECT_EQ(sections, 1);
    // The same proc must still be usable after the failed attempt.
    module->VwLocalUp(file.hostFile(), &stream, proc);
    ASSERT_NE(stream, nullptr);
    HostFile *back = nullptr;
    module->VwLocalDown(stream, &back);
    module->VwFreeProc(proc);
    EXPECT_EQ(live.load(), 0);
}

}  // namespace
