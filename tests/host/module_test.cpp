// The module as the kit loads it: every name, the entry table, what it says about itself, and
// libraries that are not the module.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "qaw/host/module.h"

namespace qaw::host {
namespace {

Module loadReal() {
    Result<Module> module = Module::loadFile(QAW_MODULE_PATH);
    EXPECT_TRUE(module.ok()) << (module ? "" : module.error().message);
    return std::move(module).value();
}

TEST(Module, ResolvesEveryNameAndFillsTheEntryTable) {
    const Module module = loadReal();
    const ModuleApi &api = module.api();
    void *handle = ::dlopen(QAW_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    const auto address = [&](const char *name) { return ::dlsym(handle, name); };

    // The resolved pointers are the library's own exports.
    EXPECT_EQ(reinterpret_cast<void *>(api.getRtns), address("VwGetRtns"));
    EXPECT_EQ(reinterpret_cast<void *>(api.streamRead), address("VwStreamRead"));
    EXPECT_EQ(reinterpret_cast<void *>(api.streamSeek), address("VwStreamSeek"));
    // The five no-op names are one routine.
    for (VwRoutine noop :
         {api.getSectionData, api.setSectionData, api.streamClose, api.streamReadRecord}) {
        EXPECT_EQ(noop, api.doSpecial);
    }

    // Position p of the table is index p - 1; 15, 18 and 19 hold the no-op, 20 to 22 NULL.
    const EntryTable &table = module.entries();
    const std::pair<int, void *> expected[] = {
        {QAW_ENTRY_STREAM_OPEN, address("VwStreamOpen")},
        {QAW_ENTRY_STREAM_SECTION, address("VwStreamSection")},
        {QAW_ENTRY_STREAM_READ, address("VwStreamRead")},
        {QAW_ENTRY_STREAM_TELL, address("VwStreamTell")},
        {QAW_ENTRY_STREAM_SEEK, address("VwStreamSeek")},
        {QAW_ENTRY_GET_INFO, address("VwGetInfo")},
        {QAW_ENTRY_GET_DATA, address("VwGetData")},
        {QAW_ENTRY_SET_DATA, address("VwSetData")},
        {QAW_ENTRY_LOCAL_UP, address("VwLocalUp")},
        {QAW_ENTRY_LOCAL_DOWN, address("VwLocalDown")},
        {QAW_ENTRY_ALLOC_PROC, address("VwAllocProc")},
        {QAW_ENTRY_FREE_PROC, address("VwFreeProc")},
        {QAW_ENTRY_SET_USER, address("VwSetUser")},
        {QAW_ENTRY_SET_SO_RTN, address("VwSetSoRtn")},
        {QAW_ENTRY_NOOP_15, address("VwDoSpecial")},
        {QAW_ENTRY_NOOP_18, address("VwDoSpecial")},
        {QAW_ENTRY_NOOP_19, address("VwDoSpecial")},
        {QAW_ENTRY_NULL_20, nullptr},
        {QAW_ENTRY_NULL_21, nullptr},
        {QAW_ENTRY_NULL_22, nullptr},
    };
    for (const auto &[index, routine] : expected) {
        EXPECT_EQ(reinterpret_cast<void *>(table[index]), routine) << "entry " << index + 1;
    }
    ::dlclose(handle);
}

TEST(Module, ReportsItsFormatNameAndBuildStamp) {
    const Module module = loadReal();
    EXPECT_EQ(module.formatName(), "Q&A Write");
    EXPECT_TRUE(
        std::regex_match(module.buildDate(), std::regex("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}")))
        << module.buildDate();
    EXPECT_TRUE(std::regex_match(module.buildTime(), std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << module.buildTime();
    EXPECT_EQ(module.path(), std::filesystem::path(QAW_MODULE_PATH));
}

TEST(Module, RefusesALibraryThatIsNotTheModuleNamingTheMissingName) {
    Result<Module> wrong = Module::loadFile("libm.so.6");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().code, ErrorCode::SymbolMissing);
    EXPECT_EQ(wrong.error().symbol, "VwGetRtns");
    EXPECT_EQ(wrong.error().path, "libm.so.6");
    EXPECT_NE(wrong.error().message.find("libm.so.6"), std::string::npos);
    EXPECT_NE(wrong.error().message.find("VwGetRtns"), std::string::npos);
}

TEST(Module, ReportsAPathThatDoesNotLoad) {
    Result<Module> missing = Module::loadFile("/nonexistent/libqawfilter.so");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ErrorCode::ModuleNotFound);
    EXPECT_EQ(missing.error().path, "/nonexistent/libqawfilter.so");
}

// Each test runs in its own process (gtest_discover_tests), so changing the environment
// stays inside this test.
TEST(Module, TakesTheEnvironmentBeforeTheDefaultPlaces) {
    ASSERT_EQ(::setenv("QAW_FILTER_MODULE", "libm.so.6", 1), 0);
    Result<Module> fromEnvironment = Module::load();
    ASSERT_FALSE(fromEnvironment.ok());
    EXPECT_EQ(fromEnvironment.error().path, "libm.so.6");

    // An explicit path wins over the environment.
    EXPECT_TRUE(Module::load(std::filesystem::path(QAW_MODULE_PATH)).ok());

    ASSERT_EQ(::unsetenv("QAW_FILTER_MODULE"), 0);
    Result<Module> fallback = Module::load();
    ASSERT_TRUE(fallback.ok()) << fallback.error().message;
    EXPECT_EQ(fallback->formatName(), "Q&A Write");
}

// The places follow the program, never the build tree; a program of the build tree finds the
// build's module through its run path, which the install drops.
TEST(Module, DefaultPlacesFollowTheProgramAndTheBuildTreeIsTheRunPaths) {
    const std::vector<std::filesystem::path> places = Module::defaultLocations();
    ASSERT_GE(places.size(), 2U);
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(places[0], self.parent_path() / "libqawfilter.so");
    EXPECT_EQ(places[1], self.parent_path().parent_path() / "lib" / "libqawfilter.so");
    for (const std::filesystem::path &place : places) {
        EXPECT_NE(place, std::filesystem::path(QAW_MODULE_PATH));
    }
    ASSERT_EQ(::unsetenv("QAW_FILTER_MODULE"), 0);
    Result<Module> found = Module::load();
    ASSERT_TRUE(found.ok()) << found.error().message;
    EXPECT_EQ(std::filesystem::canonical(found->path()),
              std::filesystem::canonical(QAW_MODULE_PATH));
}

}  // namespace
}  // namespace qaw::host
