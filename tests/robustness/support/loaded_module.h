// The module loaded as a host loads it, with the entry points these checks call, and a host
// file over bytes in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "qaw/filter.h"

namespace qaw::test {

struct ModuleApi {
    VwAllocProcFn allocProc;
    VwFreeProcFn freeProc;
    VwLocalUpFn localUp;
    VwLocalDownFn localDown;
    VwSetSoRtnFn setSoRtn;
    VwSetUserFn setUser;
    VwStreamOpenFn open;
    VwStreamReadFn read;
    VwStreamSeekFn seek;
    VwStreamTellFn tell;
    VwStreamSectionFn section;
    VwGetDataFn getData;
    VwSetDataFn setData;
    VwGetRtnsFn getRtns;
    VwGetInfoFn getInfo;
    void (*noop)(uint32_t, uint32_t, uint32_t);  // the shared no-op, called with arguments
};

// Loads the module at path (dlopen, kept loaded for the process) and resolves every entry
// point by the header's list of names; null entries name what could not be resolved, and the
// test asserts on them.
ModuleApi loadModule(const char *path);
bool complete(const ModuleApi &api);

// Stops at every paragraph end, keeps the place and resumes it, until the end or a failure.
// Returns whether the whole document was read.
bool readKeepingPlaces(const ModuleApi &api, StreamBlock *stream, ProcBlock *proc,
                       const bool &ended);

}  // namespace qaw::test
