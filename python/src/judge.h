// The one verdict on a file, the judge's: the one that qaw check gives.
#pragma once

#include <cstdint>
#include <span>

#include "qaw/host/module.h"
#include "qaw/salvage/recorded_read.h"
#include "qaw/salvage/verdict.h"
#include "source.h"

namespace qaw::python {

// The module's read of some bytes to their end (the kit's readWhole), with what it took, as the
// judge and salvage's weighing take it.
salvage::RecordedRead recordWhole(const host::Module &module, std::span<const std::uint8_t> bytes);

// Reads source with the module, recording what its reads take, and has the judge compare
// that with the file's structure. Throws DocumentError (Unreadable) when the file cannot be
// read.
salvage::Verdict judge(const host::Module &module, const Source &source);

}  // namespace qaw::python
