// Finds the ODT back end where the install puts it, beside the module in the library
// folder; a program of the build tree finds the build tree's through its run path.
#include "odt_back_end.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#include "qaw/host/module.h"

namespace qaw::render {
namespace {

std::vector<std::filesystem::path> locations() {
    std::vector<std::filesystem::path> places;
    std::error_code failure;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    // Beside the shared object this code is linked into, when that is not the program (a
    // Python extension carries the back end in its package's folder).
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void *>(&locations), &info) != 0 &&
        info.dli_fname != nullptr && info.dli_fname[0] == '/' &&
        std::filesystem::path(info.dli_fname) != self) {
        places.push_back(std::filesystem::path(info.dli_fname).parent_path() /
                         QAW_ODT_BACK_END_FILE);
    }
    if (failure) return places;
    places.push_back(self.parent_path().parent_path() / QAW_INSTALL_LIBDIR / "qawfilter" /
                     QAW_ODT_BACK_END_FILE);
    return places;
}

BackEnd load() {
    std::string tried;
    std::vector<std::filesystem::path> places = locations();
    for (const std::filesystem::path &place : places)
        tried += (tried.empty() ? "" : ", ") + place.string();
    // Last, the library search path, whose run path names the build's back end for programs
    // of the build tree alone.
    for (const std::filesystem::path &folder : host::librarySearchPath()) {
        places.push_back(folder / QAW_ODT_BACK_END_FILE);
    }
    for (const std::filesystem::path &place : places) {
        std::error_code failure;
        if (!std::filesystem::exists(place, failure)) continue;
        ::dlerror();
        // Kept for the life of the process: its writers may be anywhere in use.
        void *handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char *why = ::dlerror();
            return "cannot load the ODT back end " + place.string() + ": " +
                   (why != nullptr ? why : "unknown reason");
        }
        const auto *backEnd = static_cast<const OdtBackEnd *>(::dlsym(handle, kOdtBackEndSymbol));
        if (backEnd == nullptr) {
            return place.string() + " is not the ODT back end: it lacks " + kOdtBackEndSymbol;
        }
        if (backEnd->interface != kOdtBackEndInterface ||
            std::string_view(backEnd->version) != QAW_PROJECT_VERSION) {
            return "the ODT back end " + place.string() + " is from qaw " + backEnd->version +
                   ", not " + QAW_PROJECT_VERSION;
        }
        return backEnd;
    }
    return "ODT output needs the ODT back end, " + std::string(QAW_ODT_BACK_END_FILE) +
           ", which is not installed (looked in " + tried + " and the library search path)";
}

}  // namespace

const BackEnd &odtBackEnd() {
    static const BackEnd loaded = load();
    return loaded;
}

}  // namespace qaw::render
