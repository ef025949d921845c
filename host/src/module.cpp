#include "qaw/host/module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "module_loaded.h"
#include "open_info.h"
#include "qaw/host/memory_file.h"

namespace qaw::host {

namespace {

template <typename T>
void resolve(void *handle, std::string_view name, T &target, std::vector<std::string> &missing) {
    void *address = ::dlsym(handle, std::string(name).c_str());
    if (address == nullptr) {
        missing.emplace_back(name);
        return;
    }
    // dlsym hands functions back as data pointers; POSIX makes the conversion good.
    target = reinterpret_cast<T>(address);
}

ModuleApi resolveAll(void *handle, std::vector<std::string> &missing) {
    ModuleApi api;
    resolve(handle, "VwGetRtns", api.getRtns, missing);
    resolve(handle, "VwGetInfo", api.getInfo, missing);
    resolve(handle, "VwAllocProc", api.allocProc, missing);
    resolve(handle, "VwFreeProc", api.freeProc, missing);
    resolve(handle, "VwSetUser", api.setUser, missing);
    resolve(handle, "VwSetSoRtn", api.setSoRtn, missing);
    resolve(handle, "VwGetData", api.getData, missing);
    resolve(handle, "VwSetData", api.setData, missing);
    resolve(handle, "VwLocalUp", api.localUp, missing);
    resolve(handle, "VwLocalDown", api.localDown, missing);
    resolve(handle, "VwStreamOpen", api.streamOpen, missing);
    resolve(handle, "VwStreamSection", api.streamSection, missing);
    resolve(handle, "VwStreamRead", api.streamRead, missing);
    resolve(handle, "VwStreamTell", api.streamTell, missing);
    resolve(handle, "VwStreamSeek", api.streamSeek, missing);
    resolve(handle, "VwDoSpecial", api.doSpecial, missing);
    resolve(handle, "VwGetSectionData", api.getSectionData, missing);
    resolve(handle, "VwSetSectionData", api.setSectionData, missing);
    resolve(handle, "VwStreamClose", api.streamClose, missing);
    resolve(handle, "VwStreamReadRecord", api.streamReadRecord, missing);
    return api;
}

std::string infoString(const ModuleApi &api, std::uint32_t selector, std::size_t size) {
    std::vector<char> buffer(size + 1, '\0');
    if (api.getInfo(buffer.data(), selector) == 0) return {};
    return {buffer.data(), ::strnlen(buffer.data(), size)};
}

// Asks the module itself for its format name: VwStreamOpen fills the OpenInfo record even
// when it refuses the (empty) file.
std::string probeFormatName(const ModuleApi &api) {
    ProcBlock *proc = api.allocProc();
    if (proc == nullptr) return std::string(kFormatName);
    MemoryFile empty({});
    StreamBlock *stream = nullptr;
    api.localUp(&empty.hostFile(), &stream, proc);
    std::string name(kFormatName);
    if (stream != nullptr) {
        std::array<std::uint8_t, QAW_OPEN_INFO_SIZE> record{};
        (void)api.streamOpen(stream, 0, 0, record.data(), proc);
        OpenInfo info = parseOpenInfo(record);
        if (!info.name.empty()) name = std::move(info.name);
        HostFile *back = nullptr;
        api.localDown(stream, &back);
    }
    api.freeProc(proc);
    return name;
}

}  // namespace

Result<Module> Module::loadFile(const std::filesystem::path &path) {
    ::dlerror();
    void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char *why = ::dlerror();
        return Error{ErrorCode::ModuleNotFound,
                     "cannot load the filter module " + path.string() + ": " +
                         (why != nullptr ? why : "unknown reason"),
                     path.string(),
                     {}};
    }
    auto loaded = std::make_shared<Loaded>();
    loaded->handle.reset(handle);
    loaded->path = path;
    std::vector<std::string> missing;
    loaded->api = resolveAll(handle, missing);
    if (!missing.empty()) {
        std::string message = path.string() + " is not a filter module: it lacks " + missing[0];
        if (missing.size() > 1) {
            message += " and " + std::to_string(missing.size() - 1) + " more of its " +
                       std::to_string(kModuleSymbols.size()) + " names";
        }
        return Error{ErrorCode::SymbolMissing, std::move(message), path.string(), missing[0]};
    }
    loaded->entries.fill(nullptr);
    loaded->api.getRtns(loaded->entries.data(), QAW_ENTRY_TABLE_SIZE);
    loaded->buildDate = infoString(loaded->api, QAW_INFO_BUILD_DATE, 12);
    loaded->buildTime = infoString(loaded->api, QAW_INFO_BUILD_TIME, 9);
    loaded->formatName = probeFormatName(loaded->api);
    return Module(std::move(loaded));
}

void Module::Loaded::Closer::operator()(void *handle) const {
    ::dlclose(handle);
}

Module::Module(std::shared_ptr<const Loaded> loaded) : loaded_(std::move(loaded)) {}

std::vector<std::filesystem::path> Module::defaultLocations() {
    std::vector<std::filesystem::path> places;
    std::error_code failure;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (!failure) {
        const std::filesystem::path dir = self.parent_path();
        places.push_back(dir / kModuleFileName);
        places.push_back(dir.parent_path() / "lib" / kModuleFileName);
#ifdef QAW_INSTALL_LIBDIR
        const std::filesystem::path libdir =
            dir.parent_path() / QAW_INSTALL_LIBDIR / kModuleFileName;
        if (libdir != places.back()) places.push_back(libdir);
#endif
    }
#ifdef QAW_BUILD_TREE_MODULE
    places.emplace_back(QAW_BUILD_TREE_MODULE);
#endif
    return places;
}

Result<Module> Module::load(const std::optional<std::filesystem::path> &path) {
    if (path) return loadFile(*path);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read-only look-up, nothing sets it here
    if (const char *named = std::getenv(std::string(kModuleEnvironment).c_str());
        named != nullptr && *named != '\0') {
        return loadFile(named);
    }
    std::string tried;
    for (const std::filesystem::path &place : defaultLocations()) {
        std::error_code failure;
        if (!std::filesystem::exists(place, failure)) {
            tried += (tried.empty() ? "" : ", ") + place.string();
            continue;
        }
        // A library that is there but broken is reported as it is, not passed over.
        return loadFile(place);
    }
    return Error{ErrorCode::ModuleNotFound,
                 "cannot find the filter module " + std::string(kModuleFileName) + " (set " +
                     std::string(kModuleEnvironment) + "; looked in: " + tried + ")",
                 {},
                 {}};
}

const std::filesystem::path &Module::path() const {
    return loaded_->path;
}
const ModuleApi &Module::api() const {
    return loaded_->api;
}
const EntryTable &Module::entries() const {
    return loaded_->entries;
}
const std::string &Module::formatName() const {
    return loaded_->formatName;
}
const std::string &Module::buildDate() const {
    return loaded_->buildDate;
}
const std::string &Module::buildTime() const {
    return loaded_->buildTime;
}

}  // namespace qaw::host
