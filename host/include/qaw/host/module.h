// The filter module, loaded at run time with dlopen: its 20 names resolved, its entry table
// filled, and what it says about itself.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qaw/filter.h"
#include "qaw/host/result.h"

namespace qaw::host {

// The module's exported functions, resolved by name.
struct ModuleApi {
    VwGetRtnsFn getRtns = nullptr;
    VwGetInfoFn getInfo = nullptr;
    VwAllocProcFn allocProc = nullptr;
    VwFreeProcFn freeProc = nullptr;
    VwSetUserFn setUser = nullptr;
    VwSetSoRtnFn setSoRtn = nullptr;
    VwGetDataFn getData = nullptr;
    VwSetDataFn setData = nullptr;
    VwLocalUpFn localUp = nullptr;
    VwLocalDownFn localDown = nullptr;
    VwStreamOpenFn streamOpen = nullptr;
    VwStreamSectionFn streamSection = nullptr;
    VwStreamReadFn streamRead = nullptr;
    VwStreamTellFn streamTell = nullptr;
    VwStreamSeekFn streamSeek = nullptr;
    // The five names of the shared no-op.
    VwDoSpecialFn doSpecial = nullptr;
    VwGetSectionDataFn getSectionData = nullptr;
    VwSetSectionDataFn setSectionData = nullptr;
    VwStreamCloseFn streamClose = nullptr;
    VwStreamReadRecordFn streamReadRecord = nullptr;
};

// The names every module exports, from the header's list, in its order.
#define QAW_HOST_EXPORT_NAME(name) #name,
inline constexpr std::array<std::string_view, QAW_EXPORT_COUNT> kModuleSymbols = {
    QAW_MODULE_EXPORTS(QAW_HOST_EXPORT_NAME)};
#undef QAW_HOST_EXPORT_NAME

// The environment variable that names the module to load when no path is given.
inline constexpr std::string_view kModuleEnvironment = "QAW_FILTER_MODULE";
inline constexpr std::string_view kModuleFileName = "libqawfilter.so";
// The format name the module reports in its OpenInfo record.
inline constexpr std::string_view kFormatName = "Q&A Write";

using EntryTable = std::array<VwRoutine, QAW_ENTRY_TABLE_SIZE>;

// The absolute folders the dynamic loader searches for the running program's libraries, in
// its order: LD_LIBRARY_PATH, the program's run path, the system's folders.
std::vector<std::filesystem::path> librarySearchPath();

// A loaded module. Copies share the one library handle, which stays loaded while any copy
// or any Document made from it lives. Every member may be used from any thread.
class Module {
  public:
    // Loads the module: from `path` when given; else from $QAW_FILTER_MODULE when set; else
    // from the first of defaultLocations() that exists. A library that lacks any of the 20
    // names is refused with SymbolMissing, naming the first missing name and the path.
    static Result<Module> load(const std::optional<std::filesystem::path> &path = std::nullopt);
    // Loads exactly the library at path.
    static Result<Module> loadFile(const std::filesystem::path &path);

    // Where load() looks when neither a path nor the environment names the module: beside
    // the running program, and in ../lib (and the install's library folder) relative to it.
    // After these it looks in librarySearchPath(); only programs of the build tree have a
    // run path that names the build's module.
    static std::vector<std::filesystem::path> defaultLocations();

    const std::filesystem::path &path() const;
    const ModuleApi &api() const;
    // The table VwGetRtns filled for version 22: position p at index p - 1.
    const EntryTable &entries() const;
    // The name in the OpenInfo record VwStreamOpen fills ("Q&A Write").
    const std::string &formatName() const;
    // VwGetInfo selectors 8 and 9: "Mmm dd yyyy" and "hh:mm:ss".
    const std::string &buildDate() const;
    const std::string &buildTime() const;

  private:
    struct Loaded;  // the library handle and what was read from it
    explicit Module(std::shared_ptr<const Loaded> loaded);
    friend class Document;
    std::shared_ptr<const Loaded> loaded_;
};

}  // namespace qaw::host
