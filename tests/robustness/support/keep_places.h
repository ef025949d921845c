// Reading a document as a host that keeps every place: through the loaded module's names.
#pragma once

#include "qaw/test/loaded_module.h"

namespace qaw::test {

// Stops at every paragraph end, keeps the place and resumes it, until the end or a failure.
// Returns whether the whole document was read.
bool readKeepingPlaces(const ModuleExports &api, StreamBlock *stream, ProcBlock *proc,
                       const bool &ended);

}  // namespace qaw::test
