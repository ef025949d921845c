// The module loaded as a host loads it, with the entry points these checks call, and a host
// file over bytes in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "qaw/filter.h"

namespace qaw::test {

struct ModuleApi {
    ProcBlock *(*allocProc)();
    void (*freeProc)(ProcBlock *);
    void (*localUp)(HostFile *, StreamBlock **, ProcBlock *);
    HostFile *(*localDown)(StreamBlock *, HostFile **);
    void (*setSoRtn)(int32_t, VwRoutine, ProcBlock *);
    void (*setUser)(uint32_t, uint32_t, ProcBlock *);
    int16_t (*open)(StreamBlock *, uint32_t, uint32_t, void *, ProcBlock *);
    int16_t (*read)(StreamBlock *, ProcBlock *);
    int16_t (*seek)(StreamBlock *, ProcBlock *);
    int16_t (*tell)(StreamBlock *, uint32_t *);
    int16_t (*section)(StreamBlock *, ProcBlock *);
    void (*getData)(void *, ProcBlock *);
    void (*setData)(const void *, ProcBlock *);
    void (*getRtns)(VwRoutine *, uint32_t);
    uint32_t (*getInfo)(void *, uint32_t);
    void (*noop)(uint32_t, uint32_t, uint32_t);
};

// Loads the module at path (dlopen) and resolves every entry point; null entries name what
// could not be resolved, and the test asserts on them.
ModuleApi loadModule(const char *path);
bool complete(const ModuleApi &api);

// Stops at every paragraph end, keeps the place and resumes it, until the end or a failure.
// Returns whether the whole document was read.
bool readKeepingPlaces(const ModuleApi &api, StreamBlock *stream, ProcBlock *proc,
                       const bool &ended);

}  // namespace qaw::test
