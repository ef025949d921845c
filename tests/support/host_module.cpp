/*
 * Loads the module at QAW_MODULE_PATH on the first call and returns that same object afterwards; a
 * failed load prints its message and aborts.
 */
#include "qaw/test/host_module.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace qaw::test {

const host::Module &hostModule() {
    static const host::Module loaded = [] {
        auto result = host::Module::loadFile(QAW_MODULE_PATH);
        if (!result) {
            std::fprintf(stderr, "%s\n", result.error().message.c_str());
            std::abort();
        }
        return *std::move(result);
    }();
    return loaded;
}

}  // namespace qaw::test
