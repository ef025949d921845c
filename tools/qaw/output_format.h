// Which format qaw convert writes: --to's, or the one the output file's name says.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "qaw/render/convert.h"

namespace qaw::tool {

// Every name --to takes: each format's name and alias, in render's order.
std::vector<std::string> formatNamesAccepted();

// The formats' extensions, as --help lists them: ".txt .html .odt .jsonl".
std::string formatExtensions();

// `to` as given (unset when --to was left out); `output` the -o path, if any. Without --to,
// an output named .txt, .html, .odt or .jsonl gets that format and any other gets text. Fails
// (a refusal of convert) on an unknown --to or one that contradicts the output's name.
Planned<render::Format> chooseFormat(const std::optional<std::string> &to,
                                     const std::optional<std::filesystem::path> &output);

}  // namespace qaw::tool
