// Salvage as the command uses it: a damaged input read whole and rebuilt into a sound
// image, and the figures that the report, check and standard error give of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json.h"
#include "qaw/host/module.h"
#include "qaw/salvage/salvage.h"

namespace qaw::tool {

// The hint a refusal gives when --salvage was not asked for.
inline constexpr std::string_view kSalvageHint = " (--salvage recovers what it still holds)";

// The whole file behind fd, read from its start; nullopt with errno set when it cannot be.
std::optional<std::vector<std::uint8_t>> wholeFile(int fd);

// Salvage reads a file whole; a document is far smaller than this.
inline constexpr std::uint64_t kSalvageLimitBytes = std::uint64_t{64} << 20;

// Salvage of the file behind fd; a read error or a file over the limit becomes the refusal.
salvage::Result salvageFile(int fd);

// Whether salvage finds text in a document that the module reads as empty: then it is damaged.
bool salvageFindsText(int fd);

// Whether the module opens the image and reads it to its end.
bool imageReads(const host::Module &module, const std::vector<std::uint8_t> &image);

// The figures as fields of a JSON line: "salvage" (the line for a person), the records and
// text bytes recovered and known, and what was supplied and dropped.
void salvageFields(JsonObject &object, const salvage::Report &report);

}  // namespace qaw::tool
