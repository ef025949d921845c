// The one verdict on a file, the judge's: the one that qaw check gives.
#pragma once

#include <cstdint>
#include <span>

#include "qaw/host/module.h"
#include "qaw/salvage/verdict.h"
#include "qaw/salvage/weigh.h"
#include "source.h"

namespace qaw::python {

// The module's read of some bytes to their end, as the judge and salvage's weighing take it.
struct WholeRead {
    salvage::Coverage coverage;
    salvage::ReadEnd end = salvage::ReadEnd::Refused;
    std::uint64_t characters = 0;
    salvage::ModuleRead read() const { return {end, &coverage}; }
    salvage::Yield yield() const { return {read(), characters}; }
};
WholeRead readWhole(const host::Module &module, std::span<const std::uint8_t> bytes);

// Reads source with the module, recording what its reads take, and has the judge compare
// that with the file's structure. Throws DocumentError (Unreadable) when the file cannot be
// read.
salvage::Verdict judge(const host::Module &module, const Source &source);

}  // namespace qaw::python
