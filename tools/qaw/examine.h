// What a file is: the judge's verdict on its bytes and on the module's read of them, which
// check and convert share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "failure.h"
#include "outcome.h"
#include "qaw/filter.h"
#include "qaw/host/module.h"
#include "qaw/host/whole_read.h"
#include "qaw/render/convert.h"
#include "qaw/render/warnings.h"
#include "qaw/salvage/recorded_read.h"
#include "qaw/salvage/verdict.h"
#include "qaw/salvage/weigh.h"

namespace qaw::tool {

struct Examination {
    // The verdict; damaged, not a document or unreadable: why, and the record and offset the
    // reason names when it names them.
    Failure judged{Verdict::NotADocument, {}, std::nullopt, std::nullopt};
    std::string formatName;     // the name the module gave, when it opened the file
    bool readToTheEnd = false;  // the module opened it and read it to its end
    // The read as salvage's weighing takes it (unreadable: nothing said; stopped at the first
    // text: its characters, and no coverage the judge compares).
    salvage::RecordedRead read;
    std::vector<std::string> warnings;  // a document: what the module leaves out
};

// The module's read of the document in bytes, judged: to the end (host::Reach::Whole), the
// judge's verdict; to the first text, the characters alone.
Examination examine(const host::Module &module, std::span<const std::uint8_t> bytes,
                    host::Reach reach);

// How the module's read ended, from a conversion's result (the host kit's own failure, which
// is no reading, gives none).
std::optional<salvage::ReadEnd> readEndOf(const render::ConvertResult &result);

// The warnings' words, shared with the Python package.
using render::kNoTextWarningBytes;
using render::noTextWarning;
using render::replacedBytesWarning;

}  // namespace qaw::tool
