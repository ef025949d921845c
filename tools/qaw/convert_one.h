// One input of qaw convert: read, judged by the one verdict and written (or, with
// --salvage, converted from what a damaged input still holds), on a worker of the batch.
#pragma once

#include <optional>

#include "batch.h"
#include "input_file.h"
#include "outcome.h"
#include "output_file.h"
#include "paths.h"
#include "progress.h"
#include "qaw/host/module.h"
#include "qaw/render/code_page.h"
#include "qaw/render/convert.h"
#include "qaw/render/faces.h"

namespace qaw::tool {

// What every input of one batch is converted with.
struct Conversion {
    const host::Module &module;
    render::Format format;
    const render::CodePage &codePage;
    const render::Faces &faces;
    Sync sync;
    bool strict;
    Progress &progress;
    const Result<InputFile> *standardInput;  // the input "-", read beforehand
    bool salvage;
};

struct Converted {
    FileResult result;
    std::optional<OutputStamp> stamp;  // the output as put in place
};

// job's input into job's output; slot shows the worker's progress through it.
Converted convertOne(const Conversion &conversion, const Job &job, Progress::Slot &slot);

}  // namespace qaw::tool
