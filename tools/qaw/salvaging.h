// Salvage as the command uses it: the bytes of an input read whole for the judge and for
// salvage, the choice between what salvage recovers and what the module reads itself, and
// the figures that the report, check and standard error give of it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "failure.h"
#include "json.h"
#include "qaw/host/module.h"
#include "qaw/salvage/salvage.h"

namespace qaw::tool {

// The hint a refusal gives when --salvage was not asked for and salvage recovers more.
inline constexpr std::string_view kSalvageHint = " (--salvage recovers what it still holds)";

// A document's offsets are 32-bit, and its texts and index take at most about 1 GiB: a
// larger file is read whole by nothing.
inline constexpr std::uint64_t kWholeFileLimitBytes = std::uint64_t{2} << 30;

// Fails not-a-document, with the reason, when the file behind fd does not begin as a
// document, from its first bytes alone (so that no file is read whole to learn that).
Result<void> checkBeginning(int fd);

// The whole file behind fd, read from its start; unreadable when it cannot be (a read
// error, or a file over the limit).
Result<std::vector<std::uint8_t>> wholeFile(int fd);

// What salvage makes of a damaged document, weighed against the module's own read of it:
// the characters that read yields when it reaches the document's end, else nothing, since a
// read that fails is no output.
struct SalvageChoice {
    salvage::Result salvaged;
    std::uint64_t imageCharacters = 0;  // what the module reads of the image
    // The image reads to its end and yields more characters than the module's own read, or
    // salvage mended entries that the module's read follows wrongly.
    bool recoversMore = false;
};
SalvageChoice weighSalvage(const host::Module &module, std::span<const std::uint8_t> bytes,
                           std::optional<std::uint64_t> moduleCharacters);

// Whether the module opens the image and reads it to its end, and its characters.
std::optional<std::uint64_t> imageCharacters(const host::Module &module,
                                             const std::vector<std::uint8_t> &image);

// The figures as fields of a JSON line: "salvage" (the line for a person), the records and
// text bytes recovered and known, and what was supplied and dropped.
void salvageFields(JsonObject &object, const salvage::Report &report);

}  // namespace qaw::tool
