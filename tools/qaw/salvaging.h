// Salvage as the command uses it: the bytes of an input read whole for the judge and for
// salvage, the choice between what salvage recovers and what the module reads itself, and
// the figures that the report, check and standard error give of it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "examine.h"
#include "failure.h"
#include "json.h"
#include "qaw/host/module.h"
#include "qaw/salvage/salvage.h"
#include "qaw/salvage/weigh.h"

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

// What salvage makes of a damaged document, weighed against the module's own read of it.
struct SalvageChoice {
    salvage::Result salvaged;
    salvage::Weighing weighing;  // salvage's own, which every host shares
};
// own: the module's whole read of bytes.
SalvageChoice weighSalvage(const host::Module &module, std::span<const std::uint8_t> bytes,
                           const Examination &own);

// The figures as fields of a JSON line: "salvage" (the line for a person), the records and
// text bytes recovered and known, and what was supplied and dropped.
void salvageFields(JsonObject &object, const salvage::Report &report);

}  // namespace qaw::tool
