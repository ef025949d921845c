// The module linked into the program itself, behind the same interface as the one loaded
// with dlopen: for a build that loads no libraries (WebAssembly). Every path names it.
#include <utility>

#include "module_loaded.h"

namespace qaw::host {

Result<Module> Module::loadFile(const std::filesystem::path &path) {
    auto loaded = std::make_shared<Loaded>();
    loaded->path = path;
    loaded->api = ModuleApi{VwGetRtns,        VwGetInfo,        VwAllocProc,   VwFreeProc,
                            VwSetUser,        VwSetSoRtn,       VwGetData,     VwSetData,
                            VwLocalUp,        VwLocalDown,      VwStreamOpen,  VwStreamSection,
                            VwStreamRead,     VwStreamTell,     VwStreamSeek,  VwDoSpecial,
                            VwGetSectionData, VwSetSectionData, VwStreamClose, VwStreamReadRecord};
    loaded->describe();
    return Module(std::move(loaded));
}

void Module::Loaded::Closer::operator()(void * /*handle*/) const {}

std::vector<std::filesystem::path> Module::defaultLocations() {
    return {std::filesystem::path(kModuleFileName)};
}

std::vector<std::filesystem::path> librarySearchPath() {
    return {};
}

Result<Module> Module::load(const std::optional<std::filesystem::path> &path) {
    return loadFile(path.value_or(std::filesystem::path(kModuleFileName)));
}

}  // namespace qaw::host
