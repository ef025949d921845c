// The module as the targets over the host kit load it: once, from the build tree; a target
// that cannot load it stops at once.
#pragma once

#include <cstdlib>
#include <utility>

#include "qaw/host/module.h"

namespace qaw::fuzz {

inline const host::Module &loadedModule() {
    static const host::Module loaded = [] {
        auto result = host::Module::loadFile(QAW_MODULE_PATH);
        if (!result) std::abort();
        return *std::move(result);
    }();
    return loaded;
}

}  // namespace qaw::fuzz
