#include "loaded_module.h"

#include <dlfcn.h>

#include <cstring>

namespace qaw::test {

namespace {

template <typename F>
void resolve(void *handle, F &target, const char *name) {
    target = reinterpret_cast<F>(dlsym(handle, name));
}

}  // namespace

ModuleApi loadModule(const char *path) {
    ModuleApi api{};
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return api;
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
    resolve(handle, api.getRtns, "VwGetRtns");
    resolve(handle, api.getInfo, "VwGetInfo");
    resolve(handle, api.noop, "VwDoSpecial");
    return api;
}

bool complete(const ModuleApi &api) {
    return api.allocProc && api.freeProc && api.localUp && api.localDown && api.setSoRtn &&
           api.setUser && api.open && api.read && api.seek && api.tell && api.section &&
           api.getData && api.setData && api.getRtns && api.getInfo && api.noop;
}

bool readKeepingPlaces(const ModuleApi &api, StreamBlock *stream, ProcBlock *proc,
                       const bool &ended) {
    while (api.read(stream, proc) == 0) {
        if (ended) return true;
        std::uint8_t save[QAW_SAVE_DATA_SIZE];
        std::uint32_t position = 0;
        api.tell(stream, &position);
        api.getData(save, proc);
        std::memcpy(save, &position, sizeof position);
        api.setData(save, proc);
        if (api.seek(stream, proc) != 0) return false;
    }
    return false;
}

}  // namespace qaw::test
