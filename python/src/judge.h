// The one verdict on a file, the judge's: the one that qaw check gives.
#pragma once

#include "qaw/host/module.h"
#include "qaw/salvage/verdict.h"
#include "source.h"

namespace qaw::python {

// Reads source with the module, recording what its reads take, and has the judge compare
// that with the file's structure. Throws DocumentError (Unreadable) when the file cannot be
// read.
salvage::Verdict judge(const host::Module &module, const Source &source);

}  // namespace qaw::python
