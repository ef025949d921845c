/*
 * Loads the module and lays its exports out as one flat table of typed pointers, which a caller
 * can check with complete, and drives a read that stops and resumes through that table.
 */
#include "loaded_module.h"

#include <cstring>
#include <memory>
#include <vector>

#include "qaw/test/loaded_module.h"

namespace qaw::test {

ModuleApi loadModule(const char *path) {
    // Kept for the process: the suites call into the module until they exit.
    static std::vector<std::unique_ptr<LoadedModule>> kept;
    // Held by unique_ptr, so growth of the vector leaves each loaded module where it is.
    kept.push_back(std::make_unique<LoadedModule>(path));
    const ModuleExports &m = kept.back()->api();
    // Filled by position: the order must follow the members of ModuleApi.
    return {
        m.VwAllocProc,     m.VwFreeProc,
        m.VwLocalUp,       m.VwLocalDown,
        m.VwSetSoRtn,      m.VwSetUser,
        m.VwStreamOpen,    m.VwStreamRead,
        m.VwStreamSeek,    m.VwStreamTell,
        m.VwStreamSection, m.VwGetData,
        m.VwSetData,       m.VwGetRtns,
        m.VwGetInfo,       reinterpret_cast<void (*)(uint32_t, uint32_t, uint32_t)>(m.VwDoSpecial)};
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
        // The position goes into the first four bytes of the saved state, before setData hands it
        // back and seek uses it.
        std::memcpy(save, &position, sizeof position);
        api.setData(save, proc);
        if (api.seek(stream, proc) != 0) return false;
    }
    return false;
}

}  // namespace qaw::test
