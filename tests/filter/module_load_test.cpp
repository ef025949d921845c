// The module as a host sees it: loaded with dlopen, every name resolved, its table and its
// answers checked byte for byte.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "qaw/filter.h"
#include "qaw/test/loaded_module.h"

namespace {

using qaw::test::LoadedModule;

// The library is loaded once for the suite and shared by its tests, so a test has to release the
// blocks it allocates and leave the module as it found it.
class Module : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        module = new LoadedModule(QAW_MODULE_PATH);
        ASSERT_EQ(module->error(), "");
    }
    static void TearDownTestSuite() {
        delete module;
        module = nullptr;
    }
    static const qaw::test::ModuleExports &api() { return module->api(); }
    // Goes by the exported name instead of through api(), so that the table test compares the
    // entries with the library's own symbols. dlsym answers null for a name it does not find.
    static VwRoutine address(const char *name) {
        return reinterpret_cast<VwRoutine>(dlsym(module->handle(), name));
    }
    static LoadedModule *module;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
};
LoadedModule *Module::module = nullptr;

// Five names must resolve to one address. The table test below leans on this: it compares
// positions 15, 18 and 19 with VwDoSpecial alone.
TEST_F(Module, ResolvesEveryNameAndTheNoopIsOneRoutine) {
    EXPECT_EQ(module->missing(), std::vector<std::string>{});
    const auto noop = api().VwDoSpecial;
    EXPECT_EQ(api().VwGetSectionData, noop);
    EXPECT_EQ(api().VwSetSectionData, noop);
    EXPECT_EQ(api().VwStreamClose, noop);
    EXPECT_EQ(api().VwStreamReadRecord, noop);
}

// Only the low 16 bits of the version count: 0x10012 leaves 0x12, which is 18, and 0xFFFF0016
// leaves 22. Versions between two steps get the shorter table, so 20 and 21 write 19 positions
// like 19, and a version below 18 still gets 18.
TEST_F(Module, EntryTableFollowsTheVersion) {
    const auto getRtns = api().VwGetRtns;
    const auto noop = api().VwDoSpecial;
    const char *named[14] = {"VwStreamOpen", "VwStreamSection", "VwStreamRead", "VwStreamTell",
                             "VwStreamSeek", "VwGetInfo",       "VwGetData",    "VwSetData",
                             "VwLocalUp",    "VwLocalDown",     "VwAllocProc",  "VwFreeProc",
                             "VwSetUser",    "VwSetSoRtn"};
    // Compared but never called. It is neither null nor the no-op, so an entry left alone can be
    // told from one that was written as null.
    const auto marker = reinterpret_cast<VwRoutine>(0x1234);
    struct Row {
        uint32_t version;
        int written;  // positions written, from 1
    };
    for (Row row : {Row{0, 18},
                    {18, 18},
                    {19, 19},
                    {20, 19},
                    {21, 19},
                    {22, 22},
                    {65535, 22},
                    {0x10012, 18},
                    {0xFFFF0016, 22}}) {
        // Two entries longer than the longest table of 22, so that a write past the end lands on a
        // marker and shows in the last two checks.
        std::array<VwRoutine, 24> table;
        table.fill(marker);
        getRtns(table.data(), row.version);
        SCOPED_TRACE("version " + std::to_string(row.version));
        for (int i = 0; i < 14; ++i) EXPECT_EQ(table[i], address(named[i])) << i + 1;
        EXPECT_EQ(table[14], noop);
        EXPECT_EQ(table[15], nullptr);
        EXPECT_EQ(table[16], nullptr);
        EXPECT_EQ(table[17], noop);
        // Position 19 arrives with version 19 and holds the no-op. Positions 20 to 22 arrive
        // together with version 22 and are written as null, so for version 21 they must still hold
        // the marker.
        EXPECT_EQ(table[18], row.written >= 19 ? noop : marker);
        for (int i = 19; i < 22; ++i) EXPECT_EQ(table[i], row.written >= 22 ? nullptr : marker);
        EXPECT_EQ(table[22], marker);
        EXPECT_EQ(table[23], marker);
    }
}

TEST_F(Module, InformationSelectorsAnswerExactlyTheirBytes) {
    const auto getInfo = api().VwGetInfo;
    struct Row {
        uint32_t selector;
        std::vector<uint8_t> bytes;
    };
    // Answers are spelled as bytes, low byte first, so {0x94, 0x02} is 0x0294. The row 0x10001
    // repeats selector 1, since the high half is ignored. Selectors 8 and 9 change with the build
    // and have their own test.
    const std::vector<Row> rows = {{1, {24, 0}},       {2, {0x94, 0x02}},
                                   {3, {0, 0}},        {4, {0x90, 0x01}},
                                   {5, {0xB8, 0x01}},  {6, {1, 0}},
                                   {7, {0x10, 0x04}},  {10, {0, 0}},
                                   {11, {0, 0}},       {12, {0x78, 0x56, 0x34, 0x12}},
                                   {13, {0, 0, 0, 0}}, {0x10001, {24, 0}}};
    for (const Row &row : rows) {
        std::array<uint8_t, 32> buffer;
        buffer.fill(0xCC);
        // An odd address: answers need no alignment.
        EXPECT_EQ(getInfo(buffer.data() + 1, row.selector), 1u) << row.selector;
        EXPECT_TRUE(std::equal(row.bytes.begin(), row.bytes.end(), buffer.begin() + 1))
            << row.selector;
        // The answer starts at index 1, so a two-byte answer fills 1 and 2 and the check runs from
        // 3 to 31. Index 0 is checked separately for a write before the given address.
        for (std::size_t i = row.bytes.size() + 1; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], 0xCC) << "selector " << row.selector << " wrote byte " << i;
        }
        EXPECT_EQ(buffer[0], 0xCC);
    }
    // An unknown selector returns 0 and must leave the buffer untouched. 0x10000 is refused like
    // 0, because its low 16 bits are 0.
    for (uint32_t selector : {0u, 14u, 100u, 65535u, 0x10000u}) {
        std::array<uint8_t, 32> buffer;
        buffer.fill(0xCC);
        EXPECT_EQ(getInfo(buffer.data(), selector), 0u) << selector;
        for (uint8_t b : buffer) ASSERT_EQ(b, 0xCC) << selector;
    }
}

TEST_F(Module, BuildStampHasItsFixedForm) {
    const auto getInfo = api().VwGetInfo;
    std::array<char, 16> date, time;
    date.fill('#');
    time.fill('#');
    // The date takes 11 characters and a null, the time 8 and a null. The '#' filling shows that
    // nothing is written beyond the null, at index 12 and index 9.
    ASSERT_EQ(getInfo(date.data(), 8), 1u);
    ASSERT_EQ(getInfo(time.data(), 9), 1u);
    EXPECT_EQ(date[11], '\0');
    EXPECT_EQ(date[12], '#');
    EXPECT_EQ(time[8], '\0');
    EXPECT_EQ(time[9], '#');
    // A day below ten is padded with a space, not a zero, as in the compiler's __DATE__, hence the
    // space in the first class of the day.
    EXPECT_TRUE(std::regex_match(std::string(date.data()),
                                 std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                            "[ 1-3][0-9] [0-9]{4}")))
        << date.data();
    EXPECT_TRUE(
        std::regex_match(std::string(time.data()), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
        << time.data();
}

// The no-op may be called with any arguments by any name, and touches no block.
TEST_F(Module, NoopCalledWithArgumentsChangesNothing) {
    ProcBlock *proc = api().VwAllocProc();
    ASSERT_NE(proc, nullptr);
    std::array<uint8_t, 24> in;
    // Bytes 1 to 24 are all different and none is zero, so a cleared, changed or moved byte of the
    // save record shows in the comparison at the end.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i + 1);
    api().VwSetData(in.data(), proc);
    for (const char *name : {"VwDoSpecial", "VwGetSectionData", "VwSetSectionData", "VwStreamClose",
                             "VwStreamReadRecord"}) {
        auto noop =
            reinterpret_cast<void (*)(ProcBlock *, uint32_t, uint32_t, void *, ProcBlock *)>(
                address(name));
        // The block is passed both first and last, so a routine that took either argument for its
        // state block and wrote to the save record would be noticed.
        noop(proc, 1, 2, proc, proc);
    }
    std::array<uint8_t, 24> out{};
    api().VwGetData(out.data(), proc);
    EXPECT_EQ(in, out);
    api().VwFreeProc(proc);
}

}  // namespace
