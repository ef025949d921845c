#include "loaded_module.h"

#include <dlfcn.h>

#include <cstring>

namespace qaw::test {

namespace {

template <typename F>
void resolve(void *handle, F &target, const char *name) {
    target = reinterpret_cast<F>(dlsym(handle, name));
}

std::int32_t memRead(HostFile *f, void *d, std::uint32_t count, std::uint32_t *delivered) {
    auto *m = reinterpret_cast<MemoryHostFile *>(f);
    const auto size = static_cast<std::uint32_t>(m->data->size());
    std::uint32_t n = m->position < size ? size - m->position : 0;
    if (n > count) n = count;
    if (n != 0) std::memcpy(d, m->data->data() + m->position, n);
    m->position += n;
    *delivered = n;
    return 0;
}

std::int32_t memSeek(HostFile *f, std::uint32_t, std::uint32_t offset) {
    reinterpret_cast<MemoryHostFile *>(f)->position = offset;
    return 0;
}

std::int32_t memTell(HostFile *f, std::uint32_t *position) {
    *position = reinterpret_cast<MemoryHostFile *>(f)->position;
    return 0;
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

MemoryHostFile::MemoryHostFile(const std::vector<std::uint8_t> &bytes)
    : file{nullptr, &memRead, nullptr, &memSeek, &memTell}, data(&bytes), position(0) {}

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
