// The module as tests and fuzzers over the host kit load it: once for the process, from the
// build tree; a program that cannot load it stops at once, naming why.
#pragma once

#include "qaw/host/module.h"

namespace qaw::test {

const host::Module &hostModule();

}  // namespace qaw::test
