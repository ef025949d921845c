// The module's allocations seen from outside: the C library's allocator is wrapped in this
// program, and every call whose caller lies inside the loaded module is counted.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <qaw/writer/document.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qaw/filter.h"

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

std::uintptr_t moduleStart = 0, moduleEnd = 0;
std::atomic<int> callocs{0}, others{0}, frees{0}, live{0};
std::atomic<int> failCallocAfter{-1};  // fail the module's calloc once this many succeeded
bool zeroed = true;

// The module's live blocks, known by address: a release may reach free() through a tail call,
// with no return address inside the module.
constexpr int kTracked = 64;
std::atomic<void *> tracked[kTracked];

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
    if (p != nullptr && untrack(p)) {
        ++frees;
        --live;
    }
    __libc_free(p);
}

}  // extern "C"

namespace {

struct Api {
    ProcBlock *(*allocProc)();
    void (*freeProc)(ProcBlock *);
    void (*localUp)(HostFile *, StreamBlock **, ProcBlock *);
    HostFile *(*localDown)(StreamBlock *, HostFile **);
    void (*setSoRtn)(int32_t, VwRoutine, ProcBlock *);
    void (*setUser)(uint32_t, uint32_t, ProcBlock *);
    int16_t (*open)(StreamBlock *, uint32_t, uint32_t, void *, ProcBlock *);
    int16_t (*read)(StreamBlock *, ProcBlock *);
    int16_t (*seek)(StreamBlock *, ProcBlock *);
    int16_t (*tell)(StreamBlock *, uint32_t *);
    int16_t (*section)(StreamBlock *, ProcBlock *);
    void (*getData)(void *, ProcBlock *);
    void (*setData)(const void *, ProcBlock *);
    VwRoutine noop;
};

Api api;

int findModule(dl_phdr_info *info, std::size_t, void *) {
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libqawfilter") == nullptr)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_X) == 0) continue;
        moduleStart = info->dlpi_addr + ph.p_vaddr;
        moduleEnd = moduleStart + ph.p_memsz;
    }
    return 1;
}

template <typename F>
void resolve(void *handle, F &target, const char *name) {
    target = reinterpret_cast<F>(dlsym(handle, name));
    ASSERT_NE(target, nullptr) << name;
}

class Allocation : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        void *handle = dlopen(QAW_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        dl_iterate_phdr(&findModule, nullptr);
        ASSERT_NE(moduleStart, 0u);
        resolve(handle, api.allocProc, "VwAllocProc");
        resolve(handle, api.freeProc, "VwFreeProc");
        resolve(handle, api.localUp, "VwLocalUp");
        resolve(handle, api.localDown, "VwLocalDown");
        resolve(handle, api.setSoRtn, "VwSetSoRtn");
        resolve(handle, api.setUser, "VwSetUser");
        resolve(handle, api.open, "VwStreamOpen");
        resolve(handle, api.read, "VwStreamRead");
        resolve(handle, api.seek, "VwStreamSeek");
        resolve(handle, api.tell, "VwStreamTell");
        resolve(handle, api.section, "VwStreamSection");
        resolve(handle, api.getData, "VwGetData");
        resolve(handle, api.setData, "VwSetData");
        resolve(handle, api.noop, "VwDoSpecial");
    }
    void SetUp() override {
        callocs = others = frees = live = 0;
        zeroed = true;
    }
};

struct MemoryFile {
    HostFile file;
    const std::vector<std::uint8_t> *data;
    std::uint32_t position;
};

int32_t memRead(HostFile *f, void *d, uint32_t count, uint32_t *delivered) {
    auto *m = reinterpret_cast<MemoryFile *>(f);
    const std::uint32_t size = static_cast<std::uint32_t>(m->data->size());
    std::uint32_t n = m->position < size ? size - m->position : 0;
    if (n > count) n = count;
    if (n != 0) std::memcpy(d, m->data->data() + m->position, n);
    m->position += n;
    *delivered = n;
    return 0;
}
int32_t memSeek(HostFile *f, uint32_t, uint32_t offset) {
    reinterpret_cast<MemoryFile *>(f)->position = offset;
    return 0;
}
int32_t memTell(HostFile *f, uint32_t *position) {
    *position = reinterpret_cast<MemoryFile *>(f)->position;
    return 0;
}

int paragraphs = 0;
int32_t stopEveryTime(uint32_t a, uint32_t, uint32_t, uint32_t) {
    if (a == 1) ++paragraphs;
    return a == 1 ? 1 : 0;
}
void ignoreCharacter(uint16_t, uint32_t, uint32_t) {}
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
    return qaw::writer::build(doc);
}

TEST_F(Allocation, TwoZeroFilledBlocksPerDocumentAndNothingWhileReading) {
    for (int records : {1, 60, 400}) {
        SetUp();
        const auto bytes = sampleDocument(records);
        MemoryFile file{{nullptr, &memRead, nullptr, &memSeek, &memTell}, &bytes, 0};

        ProcBlock *proc = api.allocProc();
        ASSERT_NE(proc, nullptr);
        EXPECT_EQ(callocs.load(), 1);
        StreamBlock *stream = nullptr;
        api.localUp(&file.file, &stream, proc);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(callocs.load(), 2);
        EXPECT_TRUE(zeroed);

        api.setSoRtn(1, reinterpret_cast<VwRoutine>(&ignoreCharacter), proc);
        api.setSoRtn(5, reinterpret_cast<VwRoutine>(&stopEveryTime), proc);
        ASSERT_EQ(api.open(stream, 0, 0, nullptr, proc), 0);
        paragraphs = 0;
        // Stop at every paragraph end, keep the place and resume it.
        while (paragraphs < 2 * records) {
            ASSERT_EQ(api.read(stream, proc), 0);
            std::uint8_t save[24];
            std::uint32_t position = 0;
            api.tell(stream, &position);
            api.getData(save, proc);
            std::memcpy(save, &position, 4);
            api.setData(save, proc);
            ASSERT_EQ(api.seek(stream, proc), 0);
        }
        EXPECT_EQ(callocs.load(), 2) << "nothing allocated while opening, reading or resuming";
        EXPECT_EQ(others.load(), 0);

        HostFile *back = nullptr;
        EXPECT_EQ(api.localDown(stream, &back), &file.file);
        EXPECT_EQ(frees.load(), 1);
        api.freeProc(proc);
        EXPECT_EQ(frees.load(), 2);
        EXPECT_EQ(live.load(), 0);
    }
}

TEST_F(Allocation, FailureAtEitherPointIsHandledAsPromised) {
    failCallocAfter = 0;
    EXPECT_EQ(api.allocProc(), nullptr);
    EXPECT_EQ(live.load(), 0);

    ProcBlock *proc = api.allocProc();
    ASSERT_NE(proc, nullptr);
    api.setSoRtn(18, reinterpret_cast<VwRoutine>(&countSection), proc);
    api.section(nullptr, proc);
    ASSERT_EQ(sections, 1);
    std::vector<std::uint8_t> none;
    MemoryFile file{{nullptr, &memRead, nullptr, &memSeek, &memTell}, &none, 0};
    StreamBlock *stream = reinterpret_cast<StreamBlock *>(&file);
    failCallocAfter = 0;
    api.localUp(&file.file, &stream, proc);
    EXPECT_EQ(stream, nullptr);
    // The slots were reset all the same: the section start now reaches the no-op.
    api.section(nullptr, proc);
    EXPECT_EQ(sections, 1);
    api.localUp(&file.file, &stream, proc);
    ASSERT_NE(stream, nullptr);
    HostFile *back = nullptr;
    api.localDown(stream, &back);
    api.freeProc(proc);
    EXPECT_EQ(live.load(), 0);
}

}  // namespace
