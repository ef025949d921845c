// What a file is: the judge's verdict on its bytes and on the module's read of them, which
// check and convert share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "outcome.h"
#include "qaw/filter.h"
#include "qaw/host/module.h"
#include "qaw/render/convert.h"
#include "qaw/render/warnings.h"
#include "qaw/salvage/verdict.h"
#include "qaw/salvage/weigh.h"

namespace qaw::tool {

struct Examination {
    Verdict verdict = Verdict::NotADocument;
    std::string reason;      // damaged or not a document: why
    std::string formatName;  // the name the module gave, when it opened the file
    std::uint64_t characters = 0;
    bool readToTheEnd = false;  // the module opened it and read it to its end
    // The read as salvage's weighing takes it (a whole replay's coverage; none when stopped).
    salvage::ReadEnd end = salvage::ReadEnd::Refused;
    salvage::Coverage coverage;
    std::vector<std::string> warnings;  // a document: what the module leaves out
};

enum class Reach : std::uint8_t {
    Whole,      // replays to the end, and the verdict is the judge's
    FirstText,  // stops at the end of the first paragraph with a character: characters only
};

// The read of an examination as salvage's weighing takes it; valid while found lives.
salvage::Yield yieldOf(const Examination &found);

// Replays the document in file, whose bytes are `bytes`, into a sink that counts characters.
Examination examine(const host::Module &module, HostFile &file, std::span<const std::uint8_t> bytes,
                    Reach reach);

// How the module's read ended, from a conversion's status (Failed, the host kit's own
// failure, has no reading: nullopt).
std::optional<salvage::ReadEnd> readEndOf(render::ConvertStatus status);

// The warnings' words, shared with the Python package.
using render::kNoTextWarningBytes;
using render::noTextWarning;
using render::replacedBytesWarning;

}  // namespace qaw::tool
