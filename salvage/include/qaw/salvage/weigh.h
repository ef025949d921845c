// Whether what salvage recovers of a file is worth more than the module's own read of it: the
// one weighing behind every host's offer of a salvaged image (the command's salvage, check and
// convert --salvage, the Python package, the viewer's downloads), so that they all agree.
//
// Needs the C++ standard library alone: the caller runs the module over the file and over the
// image and tells what each read took and yielded.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "qaw/salvage/salvage.h"
#include "qaw/salvage/verdict.h"

namespace qaw::salvage {

// A module's read of some bytes: how it ended, what it took, the characters it yielded.
struct Yield {
    ModuleRead read;
    std::uint64_t characters = 0;
};

struct Weighing {
    bool recoversMore = false;
    // When it does not: why, for a person ("salvage recovers nothing: ...").
    std::string why;
};

// own: the module's read of the file's bytes; image: its read of salvaged.image. Salvage must
// have mended or dropped something, the image read as a document and yield more characters than the
// own read does to the file's end (a read that fails short is no output), or mend entries that the
// own read follows wrongly.
Weighing weigh(const Result &salvaged, const Yield &own, const Yield &image);

}  // namespace qaw::salvage
