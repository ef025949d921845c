#include "qaw/host/module.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <system_error>
#include <utility>

#include "module_loaded.h"

namespace qaw::host {

namespace {

// Every name of the list, looked up in its order; the missing ones are named.
std::array<void *, QAW_EXPORT_COUNT> lookUpAll(void *handle, std::vector<std::string> &missing) {
    std::array<void *, QAW_EXPORT_COUNT> addresses{};
    for (std::size_t i = 0; i < kModuleSymbols.size(); ++i) {
        addresses[i] = ::dlsym(handle, std::string(kModuleSymbols[i]).c_str());
        if (addresses[i] == nullptr) missing.emplace_back(kModuleSymbols[i]);
    }
    return addresses;
}

// Positions of the names in the list.
enum ExportIndex : std::uint8_t {
#define QAW_HOST_EXPORT_INDEX(name) k##name,
    QAW_MODULE_EXPORTS(QAW_HOST_EXPORT_INDEX)
#undef QAW_HOST_EXPORT_INDEX
};

template <typename T>
void take(const std::array<void *, QAW_EXPORT_COUNT> &addresses, ExportIndex index, T &target) {
    // dlsym hands functions back as data pointers; POSIX makes the conversion good.
    target = reinterpret_cast<T>(addresses[index]);
}

ModuleApi resolveAll(void *handle, std::vector<std::string> &missing) {
    const std::array<void *, QAW_EXPORT_COUNT> at = lookUpAll(handle, missing);
    ModuleApi api;
    take(at, kVwGetRtns, api.getRtns);
    take(at, kVwGetInfo, api.getInfo);
    take(at, kVwAllocProc, api.allocProc);
    take(at, kVwFreeProc, api.freeProc);
    take(at, kVwSetUser, api.setUser);
    take(at, kVwSetSoRtn, api.setSoRtn);
    take(at, kVwGetData, api.getData);
    take(at, kVwSetData, api.setData);
    take(at, kVwLocalUp, api.localUp);
    take(at, kVwLocalDown, api.localDown);
    take(at, kVwStreamOpen, api.streamOpen);
    take(at, kVwStreamSection, api.streamSection);
    take(at, kVwStreamRead, api.streamRead);
    take(at, kVwStreamTell, api.streamTell);
    take(at, kVwStreamSeek, api.streamSeek);
    take(at, kVwDoSpecial, api.doSpecial);
    take(at, kVwGetSectionData, api.getSectionData);
    take(at, kVwSetSectionData, api.setSectionData);
    take(at, kVwStreamClose, api.streamClose);
    take(at, kVwStreamReadRecord, api.streamReadRecord);
    return api;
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
    // A name found through the search path is reported where it was found.
    const link_map *map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
        *map->l_name != '\0') {
        loaded->path = map->l_name;
    }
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
    loaded->describe();
    return Module(std::move(loaded));
}

void Module::Loaded::Closer::operator()(void *handle) const {
    ::dlclose(handle);
}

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
    return places;
}

std::vector<std::filesystem::path> librarySearchPath() {
    // Asked of the program's own handle rather than left to a bare-name dlopen, whose caller
    // may be a sanitizer's interceptor with a search path of its own.
    void *self = ::dlopen(nullptr, RTLD_NOW);
    std::vector<std::filesystem::path> folders;
    Dl_serinfo size{};
    if (self == nullptr || ::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0) return folders;
    std::vector<Dl_serinfo> storage(size.dls_size / sizeof(Dl_serinfo) + 1);
    Dl_serinfo *info = storage.data();
    *info = size;
    if (::dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
        for (unsigned i = 0; i < info->dls_cnt; ++i) {
            // Only absolute folders: an empty entry would mean the working directory.
            const std::filesystem::path folder(info->dls_serpath[i].dls_name);
            if (folder.is_absolute()) folders.push_back(folder);
        }
    }
    ::dlclose(self);
    return folders;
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
    // Last, the library search path: LD_LIBRARY_PATH, the program's run path (which names
    // the build's filter folder for programs of the build tree alone) and the system's.
    for (const std::filesystem::path &folder : librarySearchPath()) {
        std::error_code failure;
        const std::filesystem::path place = folder / kModuleFileName;
        if (std::filesystem::exists(place, failure)) return loadFile(place);
    }
    return Error{ErrorCode::ModuleNotFound,
                 "cannot find the filter module " + std::string(kModuleFileName) + " (set " +
                     std::string(kModuleEnvironment) + "; looked in: " + tried +
                     " and the library search path)",
                 {},
                 {}};
}

}  // namespace qaw::host
