/*
 * Opens a module with dlopen and fills api_ with one typed pointer for each name in
 * QAW_MODULE_EXPORTS. Constructing a LoadedModule only records trouble, in error() and missing(),
 * for the caller to inspect, while shared() aborts on either and keeps what it loaded for reuse.
 */
#include "qaw/test/loaded_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qaw::test {

namespace {

template <typename F>
void resolve(void *handle, const char *name, F &target, std::vector<std::string> &missing) {
    void *address = dlsym(handle, name);
    // The member stays null for such a name, and resolving goes on, so missing_ ends up listing
    // all the absent names.
    if (address == nullptr) missing.emplace_back(name);
    // dlsym hands functions back as data pointers; POSIX makes the conversion good.
    target = reinterpret_cast<F>(address);
}

}  // namespace

LoadedModule::LoadedModule(const char *path) {
    // RTLD_NOW makes an unresolvable function reference in the module fail here, not at its first
    // use.
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char *why = dlerror();
        error_ = why != nullptr ? why : "dlopen failed";
        return;
    }
#define QAW_TEST_RESOLVE(name) resolve(handle_, #name, api_.name, missing_);
    QAW_MODULE_EXPORTS(QAW_TEST_RESOLVE)
#undef QAW_TEST_RESOLVE
}

const ModuleExports &LoadedModule::shared(const char *path) {
    // Callers hold references into these objects, so each sits behind a unique_ptr and does not
    // move when the vector grows.
    static std::vector<std::unique_ptr<LoadedModule>> kept;
    for (const auto &module : kept) {
        if (module->path_ == path) return module->api();
    }
    auto module = std::make_unique<LoadedModule>(path);
    if (!module->error().empty() || !module->missing().empty()) {
        std::fprintf(stderr, "cannot load the module %s: %s\n", path,
                     module->error().empty() ? ("it lacks " + module->missing().front()).c_str()
                                             : module->error().c_str());
        std::abort();
    }
    module->path_ = path;
    kept.push_back(std::move(module));
    return kept.back()->api();
}

LoadedModule::~LoadedModule() {
    if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace qaw::test
